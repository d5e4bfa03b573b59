/*
 * Tests one schedule line and the list of lines without a widget. Each test makes its own line,
 * edits it by field name or choice index, and compares what follows: check messages and marks,
 * block sets, record and block files. The lines lean on shared tables for configuration, options
 * and elements, and on the global lattice spacing in units. initTestCase therefore loads the
 * tables before the first test, init resets the spacing before each one, and a test that replaces
 * a table loads the old one again. The last tests put the same kind of lines into a schedule and
 * move them between its list and its cut buffer.
 */
#include "core/configfile.h"
#include "core/optiontables.h"
#include "core/units.h"
#include "elements/xraydatabase.h"
#include "schedule/schedule.h"
#include "schedule/scheduleline.h"

#include "linefields.h"
#include "testfiles.h"
#include "testfixtures.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace {

using testsupport::field;
using testsupport::loadElementTable;
using testsupport::setText;
using testsupport::writeFile;
using Field = ScheduleLine::Field;
using Mark = ScheduleLine::Mark;

// As the operator does it: new text, then leaving the field.
void type(ScheduleLine &line, const char *name, const QString &text)
{
    line.setText(field(name), text);
    // Leaving the field is what brings the check and its follow-up changes. Tests that want the
    // raw text to stay unchecked, such as an edge the element lacks, call setText alone.
    line.finishEditing(field(name));
}

// Gives one value more than the set has blocks: startEv(i) is the start of block i, and
// startEv(count) is the end of the last block. Two blocks thus give three energies, for instance
// 8679, 8939 and 9029.
QList<double> nodesEv(const BlockSet &set)
{
    QList<double> out;
    for (int i = 0; i <= set.count(); ++i)
        out << set.startEv(i);
    return out;
}

// A step line with user blocks at the given absolute positions (eV) and points.
void makeUserStepLine(ScheduleLine &line, const QList<double> &nodes, const QList<int> &points,
                      const QString &times)
{
    // The scan type has to come first, since currentBlocks() gives the quick or the step set
    // according to it. Called after the node texts, the switch would leave them in the quick set.
    line.setIndex(Field::ScanType, 1);
    // Index 2 is the user choice. With the standard choice the layout decides the nodes, and the
    // positions typed below would not be the line's own.
    line.setIndex(Field::BlockDefType, 2);
    // nodes must hold one entry more than points, because the end of the last block is a node too.
    // The count is set before any text so that every node written below exists.
    line.setBlocks(int(points.size()));
    BlockSet &set = line.currentBlocks();
    // The texts are plain numbers in eV, so the line must still have its first unit, eV, when this
    // runs. Callers choose another unit only afterwards, and the set then converts what it holds.
    for (int i = 0; i < nodes.size(); ++i)
        set.setStartPosText(i, QString::number(nodes.at(i), 'g', 10));
    for (int i = 0; i < points.size(); ++i)
        set.setPointsText(i, QString::number(points.at(i)));
    // Typed last and with the field left, so the check that follows sees the blocks complete.
    type(line, "MeasTimes", times);
}

// A block set as the block-file tests compare it: per node its energy (eV), per block the
// points and delta shown.
QString describe(const BlockSet &set, int count)
{
    // The caller passes the count it expects instead of set.count(), as the text is compared with
    // a fixed string. Two blocks give, for example, "8679 40 6.5 8939 300 0.3 9029": energy,
    // points and delta for each block, then the end energy. The delta is in the unit shown, so 8
    // eV reads 0.008 in keV.
    QStringList out;
    for (int i = 0; i <= count; ++i) {
        // Ten digits leave out rounding noise of the double but still show a node that moved by a
        // thousandth of an eV; the default of six digits would round 10079.5.
        out << QString::number(set.startEv(i), 'g', 10);
        if (i < count)
            out << set.pointsText(i) << set.deltaText(i);
    }
    return out.join(u' ');
}

} // namespace

// A schedule line without any widget: its values, the reactions that keep them consistent, its
// check, its record and its block files; and the schedule of lines with its cut buffer.
class tst_ScheduleLine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before all tests, and runs none of them if it fails.
    void initTestCase();
    // Runs before every test and every data row. The lattice spacing in units is global and
    // follows the crystal of the line edited last, so without this reset a test would start with
    // the crystal left by the one before.
    void init() { units.setD(3.1356); }

    void newLine();
    void checkValues_data();
    void checkValues();
    void editedEdgeIsCheckedBeforeTheBlocksFollow();
    void crystalFollowsTheEdge_data();
    void crystalFollowsTheEdge();
    void scanTypeSwitchKeepsValues();
    void measTime_data();
    void measTime();
    void requestedBlocks_data();
    void requestedBlocks();
    void choicesOutsideTheListAreIgnored();
    void changesAreSignalled();
    void record_data();
    void record();
    void recordBadCountIsLogged();
    void recordRoundTrip_data();
    void recordRoundTrip();
    void recordBadInput_data();
    void recordBadInput();
    void blockFileRoundTrip_data();
    void blockFileRoundTrip();
    void blockFileRead_data();
    void blockFileRead();
    void blockFileFailures();
    void blockFileOfNewLine();
    void blockCheck_data();
    void blockCheck();
    void standardLayoutsPassTheBlockCheck();
    void textsOutsideLatin1();
    void blockFileRunCheck_data();
    void blockFileRunCheck();
    void blockFileCountDiffersFromBlocks();
    void blockFileSavesTheBlocksShown();
    void anglesUseTheLinesOwnCrystal();
    void elementFollowsTheTable();
    void newLineFollowsWhatItIsMadeFrom();

    void scheduleListOperations();

private:
    // Holds every file the tests write and is removed with the test object. Tests share it, so
    // each uses file names of its own; rows that write the same name simply overwrite it.
    QTemporaryDir m_dir;
};

// A line keeps the record of its element between lookups; a table loaded anew replaces every
// record, and the line must look again.
void tst_ScheduleLine::elementFollowsTheTable()
{
    ScheduleLine line;
    // A new line lacks only the holder number. With it set, the element is the one thing left that
    // can make the checks below fail.
    line.setText(ScheduleLine::Field::HolderNo, u"1"_s);
    QCOMPARE(line.atomNumber(), 29);
    xrayDataBase.clear();
    // With no record to find, the atom number is 0. The line is still the same object, so this
    // shows that it did not go on using the record it had looked up before the table was cleared.
    QCOMPARE(line.atomNumber(), 0);
    // The messages are those of the last check, so the line has to be checked again after the
    // table changed, here and after the reload.
    line.checkValues();
    QVERIFY(line.errorMessages().contains(u"Target Element must be specified."_s));
    QVERIFY(loadElementTable());
    QCOMPARE(line.atomNumber(), 29);
    QCOMPARE(line.edgeEnergyEv(), 8979.0);
    line.checkValues();
    QVERIFY2(!line.hasErrors(), qPrintable(line.errorMessages().join(u'\n')));
}

// Every new line is made from the tables and the catalogue of that moment, whatever lines were
// made before under others.
void tst_ScheduleLine::newLineFollowsWhatItIsMadeFrom()
{
    // A failed QVERIFY or QCOMPARE returns from the function at once. The guard runs on that path
    // too, so the shared configuration, option tables and elements are back for the tests that
    // follow.
    const auto restore = qScopeGuard([] {
        config.clear();
        config.readFile(QStringLiteral(TOLVANE_SOURCE_DIR "/config.cfg"));
        buildOptionTables(config);
        loadElementTable();
    });
    // Compared before the tables are replaced, so that the same call giving A and B below proves
    // that new lines read the tables afresh.
    QCOMPARE(ScheduleLine().choiceTexts(ScheduleLine::Field::MeasDark),
             (QStringList{u"-"_s, u"Y"_s, u"N"_s}));

    ConfigFile other;
    const QString file = m_dir.filePath(u"two-darks.cfg"_s);
    QVERIFY(testsupport::writeFile(file, "DARK  A  AUTO\nDARK  B  BOTH\n"));
    QVERIFY(other.readFile(file));
    // This replaces the option tables all lines share, and from here to the end of the test new
    // lines are made from the two entries A and B.
    buildOptionTables(other);
    QCOMPARE(ScheduleLine().choiceTexts(ScheduleLine::Field::MeasDark),
             (QStringList{u"A"_s, u"B"_s}));

    QCOMPARE(ScheduleLine().atomNumber(), 29);
    xrayDataBase.clear();
    // The element table stays empty until the guard runs, so every line made further down also has
    // the element error. That is why only the first message, the one about the holder, is compared
    // there.
    const ScheduleLine withoutElements;
    QVERIFY(withoutElements.errorMessages().contains(u"Target Element must be specified."_s));

    QTranslator japanese;
    QVERIFY(japanese.load(u":/tolvane_ja_JP"_s));
    QVERIFY(QCoreApplication::installTranslator(&japanese));
    // The messages are put into words while the line is made, so the temporary line must be built
    // while the translator is installed. The list is a copy and can be compared after the
    // translator is gone.
    const QStringList errors = ScheduleLine().errorMessages();
    // Removed before the next line is made, as that one must give its first message in English
    // again.
    QCoreApplication::removeTranslator(&japanese);
    QCOMPARE(errors.value(0), u"ホルダー番号を指定してください。"_s);
    QCOMPARE(ScheduleLine().errorMessages().value(0), u"Holder No. must be specified."_s);
}

// Order matters: the option tables are built from the configuration, so the file has to be read
// before buildOptionTables, and both must be done before any line exists.
void tst_ScheduleLine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(loadElementTable());
    config.clear();
    QVERIFY(config.readFile(QStringLiteral(TOLVANE_SOURCE_DIR "/config.cfg")));
    buildOptionTables(config);
}

// Pins down what a line holds before anyone touches it. Other tests build on these values: Cu with
// edge K at 8979 eV, a quick scan of one block, and the holder number as the only error.
void tst_ScheduleLine::newLine()
{
    ScheduleLine line;
    QVERIFY(line.isExec());
    // The first check gave the empty edge the default one.
    QCOMPARE(line.targetCore(), u"K"_s);
    // The constructor has already run a check, since the message is there without a call to
    // checkValues.
    QCOMPARE(line.errorMessages(), QStringList{u"Holder No. must be specified."_s});
    QVERIFY(line.warningMessages().isEmpty());
    QCOMPARE(line.mark(Field::HolderNo), Mark::Error);
    QCOMPARE(line.mark(Field::TargetCore), Mark::Normal);
    // Quick scan: one block, the quick times, transmission forced.
    QCOMPARE(line.scanType(), 0);
    QCOMPARE(line.blocks(), 1);
    QCOMPARE(line.measTimes(), u"300"_s);
    QCOMPARE(line.measMode(), 0);
    QVERIFY(!line.isMeasModeEnabled());
    // The times and count of the step scan are kept beside the quick ones while the quick scan is
    // shown; a switch of scan type brings them out.
    QCOMPARE(line.stepTimes(), u"1,1,1,1"_s);
    QCOMPARE(line.stepCount(), 4);
    // Compares addresses, not contents: currentBlocks() must be the quick set itself, so that an
    // edit through either name reaches the same blocks.
    QCOMPARE(&line.currentBlocks(), &line.quickBlocks());
    QCOMPARE(line.quickBlocks().edgeEv(), 8979.0);
    QCOMPARE(line.choiceText(Field::MonoCrystal, 0), u"-"_s);
    QCOMPARE(line.choiceText(Field::BlockUnit, 3), u"deg"_s);
    QCOMPARE(line.currentText(Field::BlockDefType), u"standard"_s);
    // A record of one block has 22 fields: 18 about the line, then position, points and delta of
    // the block, then the end position. The delta is derived: from R-300 to R1100 are 1400 eV, and
    // 1400 / 4665 gives 0.300107.
    QCOMPARE(line.toStringList(), (QStringList{QString(),     u"S001"_s,        u"Cu Reference"_s,
                                               QString(),     u"Cu-0001.dat"_s, u"Cu"_s,
                                               u"K"_s,        u"-"_s,           u"-"_s,
                                               u"-"_s,        u"Quick"_s,       u"Trans"_s,
                                               u"standard"_s, u"XAFS"_s,        u"MyBlock.prm"_s,
                                               u"300"_s,      u"1"_s,           u"eV"_s,
                                               u"R-300"_s,    u"4665"_s,        u"0.300107"_s,
                                               u"R1100"_s}));
    QCOMPARE(ScheduleLine::fieldName(Field::BlockDefFile), u"BlockDefFile"_s);

    // Not checked yet, the record still names the element by its symbol and a lacking edge by
    // the default edge.
    setText(&line, "TargetElm", u"29"_s);
    setText(&line, "TargetCore", u"L9"_s);
    // The Rec constants count fields from 1 while the list counts from 0, hence the - 1 here and
    // in the other tests.
    QCOMPARE(line.toStringList().at(ScheduleLine::RecElement - 1), u"Cu"_s);
    QCOMPARE(line.toStringList().at(ScheduleLine::RecEdge - 1), u"K"_s);
}

// Each row starts from good values and spoils one or more of them. The last column is the edge the
// line must hold after the check, because the check itself replaces an edge it cannot use by K.
void tst_ScheduleLine::checkValues_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("edge");
    QTest::addColumn<QString>("dataFile");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("edgeAfter");

    // Message texts are compared letter for letter, and their order in the lists counts too. A
    // change of wording in the line has to be made here and in checkValues below.
    const QString holderMsg = u"Holder No. must be specified."_s;
    const QString elementMsg = u"Target Element must be specified."_s;
    const QString sampleMsg = u"Sample ID is not specified."_s;
    const QString edgeMsg = u"Target Edge is not specified."_s;
    const QString fileMsg = u"Data File Nmae is not specified."_s;
    const QStringList none;

    QTest::newRow("all fine") << u"12"_s << u"S001"_s << u"Cu"_s << u"K"_s << u"a.dat"_s << none
                              << none << u"K"_s;
    QTest::newRow("holder 0") << u"0"_s << u"S001"_s << u"Cu"_s << u"K"_s << u"a.dat"_s
                              << QStringList{holderMsg} << none << u"K"_s;
    QTest::newRow("holder negative") << u"-3"_s << u"S001"_s << u"Cu"_s << u"K"_s << u"a.dat"_s
                                     << QStringList{holderMsg} << none << u"K"_s;
    QTest::newRow("holder not a number") << u"abc"_s << u"S001"_s << u"Cu"_s << u"K"_s << u"a.dat"_s
                                         << QStringList{holderMsg} << none << u"K"_s;
    // The element may be given by its atomic number: 29 is Cu. A symbol has to be written with its
    // proper capitals, as the next row shows.
    QTest::newRow("element by number")
        << u"1"_s << u"S001"_s << u"29"_s << u"K"_s << u"a.dat"_s << none << none << u"K"_s;
    QTest::newRow("element lower case") << u"1"_s << u"S001"_s << u"cu"_s << u"K"_s << u"a.dat"_s
                                        << QStringList{elementMsg} << none << u"K"_s;
    // An unknown element does not bring a warning about the edge as long as the edge is K; the
    // element error alone is expected.
    QTest::newRow("element unknown number")
        << u"1"_s << u"S001"_s << u"120"_s << u"K"_s << u"a.dat"_s << QStringList{elementMsg}
        << none << u"K"_s;
    QTest::newRow("edge L3 stays")
        << u"1"_s << u"S001"_s << u"Cu"_s << u"L3"_s << u"a.dat"_s << none << none << u"L3"_s;
    QTest::newRow("edge lower case replaced")
        << u"1"_s << u"S001"_s << u"Cu"_s << u"l3"_s << u"a.dat"_s << none << QStringList{edgeMsg}
        << u"K"_s;
    QTest::newRow("edge number replaced") << u"1"_s << u"S001"_s << u"Cu"_s << u"3"_s << u"a.dat"_s
                                          << none << QStringList{edgeMsg} << u"K"_s;
    QTest::newRow("edge the element lacks replaced")
        << u"1"_s << u"S001"_s << u"He"_s << u"L3"_s << u"a.dat"_s << none << QStringList{edgeMsg}
        << u"K"_s;
    QTest::newRow("blank sample and file") << u"1"_s << u"  "_s << u"Cu"_s << u"K"_s << QString()
                                           << none << QStringList{sampleMsg, fileMsg} << u"K"_s;
    QTest::newRow("everything wrong, messages in order")
        << QString() << QString() << u"Xx"_s << u"M1"_s << u" "_s
        << QStringList{holderMsg, elementMsg} << QStringList{sampleMsg, edgeMsg, fileMsg} << u"K"_s;
}

// Sets the five texts without leaving a field, so that the one check called below meets them
// exactly as the row gives them, and then compares messages, marks and the edge that check puts
// in.
void tst_ScheduleLine::checkValues()
{
    QFETCH(QString, holder);
    QFETCH(QString, sample);
    QFETCH(QString, element);
    QFETCH(QString, edge);
    QFETCH(QString, dataFile);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, warnings);
    QFETCH(QString, edgeAfter);

    ScheduleLine line;
    setText(&line, "HolderNo", holder);
    setText(&line, "SampleId", sample);
    setText(&line, "TargetElm", element);
    setText(&line, "DataFile", dataFile);
    setText(&line, "TargetCore", edge);
    // Made after the texts are set, so it counts only the check called next.
    QSignalSpy checked(&line, &ScheduleLine::checked);

    // The check returns true only with neither errors nor warnings; a warning alone makes it false
    // although hasErrors() stays false.
    QCOMPARE(line.checkValues(), errors.isEmpty() && warnings.isEmpty());
    QCOMPARE(checked.size(), 1);
    QCOMPARE(line.errorMessages(), errors);
    QCOMPARE(line.warningMessages(), warnings);
    QCOMPARE(line.hasErrors(), !errors.isEmpty());
    QCOMPARE(line.hasWarnings(), !warnings.isEmpty());
    QCOMPARE(line.targetCore(), edgeAfter);
    QCOMPARE(line.errorText(), errors.isEmpty() ? u"No. Erros"_s : errors.join(u'\n'));
    QCOMPARE(line.warningText(), warnings.isEmpty() ? u"No. Warnings"_s : warnings.join(u'\n'));

    // Works out the mark from the row's own message lists, so the rows need not name marks. A
    // field whose message is expected must be marked with that severity, and one whose message is
    // not must be Normal.
    const auto expect = [](const QStringList &list, const QString &msg, Mark bad) {
        return list.contains(msg) ? bad : Mark::Normal;
    };
    QCOMPARE(line.mark(Field::HolderNo),
             expect(errors, u"Holder No. must be specified."_s, Mark::Error));
    QCOMPARE(line.mark(Field::TargetElm),
             expect(errors, u"Target Element must be specified."_s, Mark::Error));
    QCOMPARE(line.mark(Field::SampleId),
             expect(warnings, u"Sample ID is not specified."_s, Mark::Warning));
    QCOMPARE(line.mark(Field::TargetCore),
             expect(warnings, u"Target Edge is not specified."_s, Mark::Warning));
    QCOMPARE(line.mark(Field::DataFile),
             expect(warnings, u"Data File Nmae is not specified."_s, Mark::Warning));
    QCOMPARE(line.mark(Field::Comment), Mark::Normal);
    QCOMPARE(line.mark(Field::Blocks), Mark::Normal);
}

void tst_ScheduleLine::editedEdgeIsCheckedBeforeTheBlocksFollow()
{
    // He has no L3 edge: the check puts the default edge in before the block sets take the
    // edge energy, so they never follow a lacking edge (-1 keV).
    ScheduleLine line;
    type(line, "TargetElm", u"He"_s);
    type(line, "TargetCore", u"L3"_s);
    QCOMPARE(line.targetCore(), u"K"_s);
    QVERIFY(line.quickBlocks().edgeEv() > 0);
    // Both sets follow the edge, the hidden step set as well, or a later switch of scan type would
    // show blocks placed around the edge of another element.
    QCOMPARE(line.quickBlocks().edgeEv(), line.edgeEnergyEv());
    QCOMPARE(line.stepBlocks().edgeEv(), line.edgeEnergyEv());

    // A crystal follows the edge while the choice is automatic.
    type(line, "TargetElm", u"Ag"_s);
    // Automatic choice: the edge of Ag asks for the crystal with d 1.6375. A choice by hand, as on
    // the next line, overrides this at once, without an edit of the element.
    QCOMPARE(units.d, 1.6375);
    line.setIndex(Field::MonoCrystal, 1);
    QCOMPARE(units.d, 3.1356);
}

// Choice 0 is automatic, 1 is Si(111) and 2 is Si(311). Cu and Ag are used because the automatic
// choice differs for them, so each row tells a crystal that was kept from one that was picked
// anew.
void tst_ScheduleLine::crystalFollowsTheEdge_data()
{
    QTest::addColumn<QList<int>>("choices"); // MonoCrystal indexes chosen, in order
    QTest::addColumn<QString>("element");    // typed after them
    QTest::addColumn<double>("d");

    const double si111 = 3.1356;
    const double si311 = 1.6375;
    QTest::newRow("Cu K, automatic") << QList<int>{} << u"Cu"_s << si111;
    QTest::newRow("Mo K at the top of the first range") << QList<int>{} << u"Mo"_s << si111;
    QTest::newRow("Ag K above it") << QList<int>{} << u"Ag"_s << si311;
    QTest::newRow("chosen crystal stays for Cu") << QList<int>{2} << u"Cu"_s << si311;
    QTest::newRow("chosen crystal stays for Ag") << QList<int>{1} << u"Ag"_s << si111;
    QTest::newRow("back to automatic, Cu") << QList<int>{2, 0} << u"Cu"_s << si111;
    QTest::newRow("back to automatic, Ag") << QList<int>{1, 0} << u"Ag"_s << si311;
}

// The crystal is chosen before the element is typed, so that the edit of the element is what would
// change a crystal wrongly.
void tst_ScheduleLine::crystalFollowsTheEdge()
{
    QFETCH(QList<int>, choices);
    QFETCH(QString, element);
    QFETCH(double, d);
    ScheduleLine line;
    for (int idx : choices)
        line.setIndex(Field::MonoCrystal, idx);
    type(line, "TargetElm", element);
    QCOMPARE(units.d, d);
    // The line's own spacing and the global one agree here because this line is the only one and
    // was edited last; with two lines they can differ.
    QCOMPARE(line.latticeSpacing(), d);
    // For an empty list the index is -1, and value() then gives its default 0, the automatic
    // choice.
    QCOMPARE(line.monoCrystal(), choices.value(choices.size() - 1, 0));
}

// Goes from quick to step, back to quick and to step again. Times are kept for each scan type, and
// the block count and mode of the step scan must not leak into the quick scan.
void tst_ScheduleLine::scanTypeSwitchKeepsValues()
{
    ScheduleLine line;
    type(line, "MeasTimes", u"120"_s);
    line.setIndex(Field::ScanType, 1);
    QCOMPARE(line.measTimes(), u"1,1,1,1"_s);
    QCOMPARE(line.blocks(), 4);
    QVERIFY(line.isMeasModeEnabled());
    QCOMPARE(&line.currentBlocks(), &line.stepBlocks());

    line.setIndex(Field::MeasMode, 1);
    // Six differs from the step default of 4, so the count found after coming back can only be the
    // one set here.
    line.setBlocks(6);
    type(line, "MeasTimes", u"2, 3"_s);
    line.setIndex(Field::ScanType, 0);
    QCOMPARE(line.measTimes(), u"120"_s);
    QCOMPARE(line.blocks(), 1);
    // The quick scan forces transmission, index 0, although index 1 was chosen for the step scan.
    QCOMPARE(line.measMode(), 0);
    QVERIFY(!line.isMeasModeEnabled());

    // Both block sets take the count while it is changed here, so the step set has to be brought
    // back to its own six blocks on the switch.
    line.setBlocks(3); // the quick count is not kept: quick always starts with one block
    line.setIndex(Field::ScanType, 1);
    QCOMPARE(line.measTimes(), u"2, 3"_s);
    QCOMPARE(line.blocks(), 6);
    QCOMPARE(line.stepBlocks().count(), 6);
}

// Blocks count from 0. An index past the end takes the last entry, so in "1, 1, 5, 10" block 7
// gets 10, and a single number serves every block.
void tst_ScheduleLine::measTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("block");
    QTest::addColumn<double>("seconds");

    QTest::newRow("list, inside") << u"1, 1, 5, 10"_s << 2 << 5.0;
    QTest::newRow("list, last repeats") << u"1, 1, 5, 10"_s << 7 << 10.0;
    QTest::newRow("blanks only as separators") << u"2 4"_s << 1 << 4.0;
    QTest::newRow("single number for every block") << u"300"_s << 5 << 300.0;
    // No text and text that is no number both give 0 and not an error; it is the check of the
    // blocks that refuses such a time.
    QTest::newRow("empty text is zero") << QString() << 0 << 0.0;
    QTest::newRow("empty text is zero later too") << QString() << 3 << 0.0;
    QTest::newRow("not a number is zero") << u"x, 2"_s << 0 << 0.0;
    // An index below 0 takes the first entry, here 7, so it never reaches outside the list.
    QTest::newRow("negative block index") << u"7, 8"_s << -1 << 7.0;
}

void tst_ScheduleLine::measTime()
{
    QFETCH(QString, text);
    QFETCH(int, block);
    QFETCH(double, seconds);
    ScheduleLine line;
    // measTime reads the text as it stands; the field need not be left first.
    setText(&line, "MeasTimes", text);
    QCOMPARE(line.measTime(block), seconds);
}

// The allowed counts are 1 to 10. The rows take the last good value and the first bad ones on
// either side; a refused request leaves the 4 blocks of the step scan as they were, with no cut to
// the nearest limit.
void tst_ScheduleLine::requestedBlocks_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("blocks");

    QTest::newRow("ten") << 10 << 10;
    QTest::newRow("eleven ignored") << 11 << 4;
    QTest::newRow("zero ignored") << 0 << 4;
    QTest::newRow("negative ignored") << -1 << 4;
}

void tst_ScheduleLine::requestedBlocks()
{
    QFETCH(int, request);
    QFETCH(int, blocks);
    ScheduleLine line;
    line.setIndex(Field::ScanType, 1);
    line.requestBlocks(request);
    QCOMPARE(line.blocks(), blocks);
    QCOMPARE(line.stepBlocks().count(), blocks);
    // The set that is not shown takes the same count, so both can be compared with one number.
    QCOMPARE(line.quickBlocks().count(), blocks);
}

// A wrong index must do nothing at all: no change of value and no signal. Index 2 is the first
// past the two scan types and 4 the first past the four units.
void tst_ScheduleLine::choicesOutsideTheListAreIgnored()
{
    ScheduleLine line;
    QSignalSpy changed(&line, &ScheduleLine::fieldChanged);
    line.setIndex(Field::ScanType, 2);
    line.setIndex(Field::BlockUnit, 4);
    line.setIndex(Field::StdBlockType, -1);
    line.setIndex(Field::HolderNo, 0);     // not a choice
    line.setText(Field::ScanType, u"x"_s); // not a text
    QVERIFY(changed.isEmpty());
    QCOMPARE(line.scanType(), 0);
    QCOMPARE(line.choiceCount(Field::ScanType), 2);
    // A field without a list of choices has a count of 0, so every index is outside it.
    QCOMPARE(line.choiceCount(Field::HolderNo), 0);
}

// Views rely on these signals to redraw, so a real change must be told and a repeated value must
// stay silent.
void tst_ScheduleLine::changesAreSignalled()
{
    ScheduleLine line;
    QSignalSpy fields(&line, &ScheduleLine::fieldChanged);
    QSignalSpy blocks(&line, &ScheduleLine::blocksChanged);
    setText(&line, "HolderNo", u"4"_s);
    QCOMPARE(fields.size(), 1);
    QCOMPARE(fields.first().first().value<Field>(), Field::HolderNo);
    QVERIFY(blocks.isEmpty());
    setText(&line, "HolderNo", u"4"_s); // the same value is no change
    QCOMPARE(fields.size(), 1);

    fields.clear();
    line.setIndex(Field::BlockUnit, 1);
    QCOMPARE(fields.first().first().value<Field>(), Field::BlockUnit);
    QVERIFY(!blocks.isEmpty());
    // The argument names the set that changed: 0 for quick, 1 for step.
    QCOMPARE(blocks.first().first().toInt(), 0); // the quick set, shown
    // The unit changed and not the energy: 300 eV below the edge is now written as 0.3 keV below
    // it.
    QCOMPARE(line.quickBlocks().startPosText(0), u"R-0.3"_s);

    fields.clear();
    line.setExec(false);
    QCOMPARE(fields.size(), 1);
    QVERIFY(!line.isExec());
}

// A record is a list of texts: 18 fields for the line, then three for each block and one for the
// end. Each row gives what is read and what is written back. The two differ where the line uses
// its own spelling or derives a value again.
void tst_ScheduleLine::record_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QList<double>>("nodes"); // eV of the nodes read; empty: not compared

    // Only the first two fields are given. All that follows must be as in a new line, which is why
    // the expected record repeats its defaults.
    QTest::newRow("five fields keep the other defaults")
        << QStringList{u"5"_s, u"A1"_s}
        << QStringList{u"5"_s,        u"A1"_s,          u"Cu Reference"_s,
                       QString(),     u"Cu-0001.dat"_s, u"Cu"_s,
                       u"K"_s,        u"-"_s,           u"-"_s,
                       u"-"_s,        u"Quick"_s,       u"Trans"_s,
                       u"standard"_s, u"XAFS"_s,        u"MyBlock.prm"_s,
                       u"300"_s,      u"1"_s,           u"eV"_s,
                       u"R-300"_s,    u"4665"_s,        u"0.300107"_s,
                       u"R1100"_s}
        << QList<double>{8679, 10079};
    // The deltas are written as 0 and come back calculated: from 8.679 to 8.939 keV are 0.26, and
    // 0.26 / 40 is 0.0065; then 0.09 / 300 is 0.0003. Aliases come back in the line's own
    // spelling: 29 as Cu, YES as Y, S as Step.
    QTest::newRow("number and aliases, step with user blocks in keV")
        << QStringList{u"2"_s,    u"s"_s,      u"c"_s,    u"r"_s,     u"f.dat"_s,
                       u"29"_s,   u"K"_s,      u"YES"_s,  u"N"_s,     u"si311"_s,
                       u"S"_s,    u"F"_s,      u"user"_s, u"XANES"_s, u"b.prm"_s,
                       u"1, 2"_s, u"2"_s,      u"keV"_s,  u"8.679"_s, u"40"_s,
                       u"0"_s,    u"R-0.04"_s, u"300"_s,  u"0"_s,     u"R0.05"_s}
        << QStringList{u"2"_s,      u"s"_s,      u"c"_s,    u"r"_s,      u"f.dat"_s,
                       u"Cu"_s,     u"K"_s,      u"Y"_s,    u"N"_s,      u"Si311"_s,
                       u"Step"_s,   u"Fluo"_s,   u"user"_s, u"XANES"_s,  u"b.prm"_s,
                       u"1, 2"_s,   u"2"_s,      u"keV"_s,  u"8.679"_s,  u"40"_s,
                       u"0.0065"_s, u"R-0.04"_s, u"300"_s,  u"0.0003"_s, u"R0.05"_s}
        << QList<double>{8679, 8939, 9029};
    // With the standard choice the layout wins over the nodes in the record: 8000 with 7 points is
    // dropped for the three XANES blocks around the edge. The last delta is 450 eV / 45 = 10.
    QTest::newRow("standard layout replaces the written nodes")
        << QStringList{u"3"_s,     u"s"_s, u"c"_s, u"r"_s,    u"f.dat"_s, u"Cu"_s,       u"K"_s,
                       u"-"_s,     u"-"_s, u"-"_s, u"Step"_s, u"Trans"_s, u"standard"_s, u"XANES"_s,
                       u"b.prm"_s, u"1"_s, u"3"_s, u"eV"_s,   u"8000"_s,  u"7"_s,        u"0"_s}
        << QStringList{u"3"_s,        u"s"_s,     u"c"_s,     u"r"_s,    u"f.dat"_s, u"Cu"_s,
                       u"K"_s,        u"-"_s,     u"-"_s,     u"-"_s,    u"Step"_s,  u"Trans"_s,
                       u"standard"_s, u"XANES"_s, u"b.prm"_s, u"1"_s,    u"3"_s,     u"eV"_s,
                       u"R-300"_s,    u"40"_s,    u"6.5"_s,   u"R-40"_s, u"300"_s,   u"0.3"_s,
                       u"R50"_s,      u"45"_s,    u"10"_s,    u"R500"_s}
        << QList<double>{8679, 8939, 9029, 9479};
    // Written before the end node was stored: it keeps what a new line has.
    QTest::newRow("user blocks without the end node")
        << QStringList{u"4"_s,    u"s"_s,    u"c"_s,           u"r"_s,   u"f.dat"_s, u"Cu"_s,
                       u"K"_s,    u"-"_s,    u"-"_s,           u"-"_s,   u"Quick"_s, u"Trans"_s,
                       u"user"_s, u"XAFS"_s, u"MyBlock.prm"_s, u"300"_s, u"1"_s,     u"eV"_s,
                       u"8800"_s, u"4665"_s, u"0.3"_s}
        << QStringList{u"4"_s,    u"s"_s,    u"c"_s,           u"r"_s,    u"f.dat"_s, u"Cu"_s,
                       u"K"_s,    u"-"_s,    u"-"_s,           u"-"_s,    u"Quick"_s, u"Trans"_s,
                       u"user"_s, u"XAFS"_s, u"MyBlock.prm"_s, u"300"_s,  u"1"_s,     u"eV"_s,
                       u"8800"_s, u"4665"_s, u"0.274169"_s,    u"R1100"_s}
        << QList<double>{8800, 10079};
}

// Reads the row's record into a new line, writes it out again and compares the two, then checks
// the node energies behind the texts, which the texts alone do not show to full precision.
void tst_ScheduleLine::record()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, expected);
    QFETCH(QList<double>, nodes);
    ScheduleLine line;
    line.fromStringList(fields);
    QCOMPARE(line.toStringList(), expected);
    if (!nodes.isEmpty()) {
        const QList<double> got = nodesEv(line.currentBlocks());
        QCOMPARE(got.size(), nodes.size());
        // The energies come from texts through a unit, so 8.939 keV may miss 8939 eV by a rounding
        // error; a millionth of an eV is allowed.
        for (int i = 0; i < nodes.size(); ++i)
            QVERIFY2(qAbs(got.at(i) - nodes.at(i)) < 1e-6,
                     qPrintable(u"node %1: %2"_s.arg(i).arg(got.at(i), 0, 'g', 12)));
    }
    // And back again, unchanged.
    ScheduleLine copy;
    // copyFrom must carry over the nodes as well as the texts, and compared with the source line,
    // not the row, they have to be the same.
    copy.copyFrom(line);
    QCOMPARE(copy.toStringList(), expected);
    QCOMPARE(nodesEv(copy.currentBlocks()), nodesEv(line.currentBlocks()));
}

// The scan type stands before the block count in the record. Step has therefore already given the
// line its 4 blocks when the bad count "11" is met, and these are the blocks the message says are
// kept.
void tst_ScheduleLine::recordBadCountIsLogged()
{
    ScheduleLine line;
    line.setNumber(7); // the message names the line by its place in the schedule
    QSignalSpy log(&line, &ScheduleLine::log);
    line.fromStringList({u"9"_s, u"s"_s, u"c"_s, u"r"_s, u"f"_s, u"Cu"_s, u"K"_s, u"-"_s, u"-"_s,
                         u"-"_s, u"Step"_s, u"Trans"_s, u"user"_s, u"XAFS"_s, u"b"_s, u"1"_s,
                         u"11"_s, u"eV"_s});
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().at(0).toString(),
             u"Schedule line 7: block count \"11\" is outside 1 to 10; 4 blocks kept."_s);
    QCOMPARE(log.first().at(1).value<Severity>(), Severity::Error);
    QCOMPARE(line.blocks(), 4);
}

// The rows cover all four units, and with them positions shown as absolute values and relative to
// the edge. The unit decides how many digits of the energy survive in the text.
void tst_ScheduleLine::recordRoundTrip_data()
{
    QTest::addColumn<int>("scanType");
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("relative");

    QTest::newRow("quick standard, eV") << 0 << 0 << true;
    QTest::newRow("step user, eV absolute") << 1 << 0 << false;
    QTest::newRow("step user, keV relative") << 1 << 1 << true;
    QTest::newRow("step user, A absolute") << 1 << 2 << false;
    QTest::newRow("step user, deg relative") << 1 << 3 << true;
}

// A line edited field by field, its positions shown absolute or relative in any unit, comes
// back from its record.
void tst_ScheduleLine::recordRoundTrip()
{
    QFETCH(int, scanType);
    QFETCH(int, unit);
    QFETCH(bool, relative);

    ScheduleLine line;
    setText(&line, "HolderNo", u"3"_s);
    // A comma, quotes and a percent sign would break a record that joined or formatted its fields
    // carelessly.
    type(line, "Comment", u"Fe, \"oxidised\" 5%"_s);
    type(line, "TargetElm", u"26"_s);
    line.setIndex(Field::MeasDark, 2);
    line.setIndex(Field::MonoCrystal, 1);
    if (scanType == 1) {
        // Called while the unit is still eV, with four nodes for three blocks. The edge of Fe lies
        // between 7080 and 7150, so relative positions of both signs occur.
        makeUserStepLine(line, {6900, 7080, 7150, 7400}, {60, 140, 50}, u"1, 2, 4"_s);
        line.setIndex(Field::MeasMode, 1);
    }
    // Unit first, then relative or absolute: the texts written to the record are those shown after
    // both steps.
    line.setIndex(Field::BlockUnit, unit);
    relative ? line.toRel() : line.toAbs();

    const QStringList fields = line.toStringList();
    const int n = line.blocks();
    QCOMPARE(fields.size(), ScheduleLine::recNodePos(n));

    ScheduleLine back;
    QVERIFY(back.fromStringList(fields));
    const QStringList again = back.toStringList();
    QCOMPARE(again.size(), fields.size());
    for (int k = 0; k < fields.size(); ++k) {
        const int pos = k + 1;
        // From the first node on, fields come in threes: offset 0 is a position, 1 the points and
        // 2 the delta. Offsets 2, 5 and 8 are therefore the deltas of the three blocks.
        const bool delta =
            pos >= ScheduleLine::RecFirstNode && (pos - ScheduleLine::RecFirstNode) % 3 == 2;
        if (!delta) {
            QCOMPARE(again.at(k), fields.at(k));
        } else {
            // Positions shown in A or deg keep six digits, so the width of a block, and the
            // delta derived from it, can move in the last digits.
            const double d0 = fields.at(k).toDouble();
            // A node may move by about 0.02 eV when rounded. The narrowest block here is 70 eV
            // wide, so two such shifts change its delta by about 0.0006 of its value, inside the
            // 0.001 allowed.
            QVERIFY2(qAbs(again.at(k).toDouble() - d0) <= 1e-3 * qAbs(d0),
                     qPrintable(again.at(k) + u" vs "_s + fields.at(k)));
        }
    }
    QCOMPARE(back.comment(), u"Fe, \"oxidised\" 5%"_s);
    QCOMPARE(back.targetElm(), u"Fe"_s);
    const BlockSet &a = line.currentBlocks();
    const BlockSet &b = back.currentBlocks();
    QCOMPARE(b.count(), n);
    for (int i = 0; i <= n; ++i) {
        // Positions come back from the texts shown, 6 significant digits.
        QVERIFY2(qAbs(a.startEv(i) - b.startEv(i)) < 0.05,
                 qPrintable(u"node %1: %2 vs %3"_s.arg(i).arg(a.startEv(i)).arg(b.startEv(i))));
        if (i < n)
            QCOMPARE(b.points(i), a.points(i));
    }
    for (int i = 0; i < n; ++i)
        QCOMPARE(back.measTime(i), line.measTime(i));
}

// The head holds 16 fields, so the first one a row adds is the block count and the second the
// unit. Only a bad count is logged; bad positions, points and deltas are taken without a message.
void tst_ScheduleLine::recordBadInput_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("logged");

    const QStringList head{u"1"_s,    u"S"_s,    u"c"_s,     u"r"_s, u"f.dat"_s, u"Cu"_s,
                           u"K"_s,    u"-"_s,    u"-"_s,     u"-"_s, u"Step"_s,  u"Trans"_s,
                           u"User"_s, u"XAFS"_s, u"b.prm"_s, u"1"_s};
    QTest::newRow("block count too large") << head + QStringList{u"11"_s, u"eV"_s} << true;
    QTest::newRow("block count negative") << head + QStringList{u"-4"_s, u"eV"_s} << true;
    QTest::newRow("block count huge") << head + QStringList{u"99999999999"_s, u"eV"_s} << true;
    QStringList nan = head + QStringList{u"2"_s, u"eV"_s};
    // Two blocks need 2 * 3 + 1 = 7 node fields, so every one of them is nan.
    for (int i = 0; i < 7; ++i)
        nan << u"nan"_s;
    QTest::newRow("NaN positions, points, deltas") << nan << false;
    QStringList many = head + QStringList{u"10"_s, u"deg"_s};
    // Ten blocks use 31 node fields. The thousands that follow must be left alone and not turn up
    // in the record written.
    for (int i = 0; i < 5000; ++i)
        many << QString::number(i * 1e300);
    QTest::newRow("thousands of huge fields") << many << false;
    QTest::newRow("binary garbage") << QStringList{QString::fromLatin1("\x01\xff\x7f"),
                                                   QString(QChar(0)),
                                                   u"\uFFFD"_s,
                                                   u"R"_s,
                                                   u"R"_s,
                                                   u"R"_s,
                                                   u"R"_s,
                                                   u"\n"_s}
                                    << false;
    QTest::newRow("relative texts without number")
        << head + QStringList{u"1"_s, u"keV"_s, u"R"_s, u"r"_s, u"R-"_s, u"R+"_s} << false;
}

// Whatever a record holds, the line keeps a block count it can show and writes a whole record.
void tst_ScheduleLine::recordBadInput()
{
    QFETCH(QStringList, fields);
    QFETCH(bool, logged);
    ScheduleLine line;
    QSignalSpy log(&line, &ScheduleLine::log);
    line.fromStringList(fields);
    QCOMPARE(!log.isEmpty(), logged);
    // The message has to quote the text of the record and not a converted number, as the huge
    // count does not fit an int.
    if (logged)
        QVERIFY(log.first().first().toString().contains(fields.at(ScheduleLine::RecBlocks - 1)));
    const int n = line.blocks();
    QVERIFY(n >= 1 && n <= ScheduleLine::maxBlocks);
    QCOMPARE(line.currentBlocks().count(), n);
    // The number of fields depends on the block count alone, never on how many were read.
    QCOMPARE(line.toStringList().size(), ScheduleLine::recNodePos(n));
}

void tst_ScheduleLine::blockFileRoundTrip_data()
{
    QTest::addColumn<int>("shownType"); // the scan type shown while saving and reading
    QTest::addColumn<int>("unit");

    QTest::newRow("step shown, eV") << 1 << 0;
    QTest::newRow("step shown, keV") << 1 << 1;
    QTest::newRow("quick shown, eV") << 0 << 0;
}

// Saves a line, reads the file into a new one and compares both scan types. The file carries both
// sets, whichever is shown, and the unit.
void tst_ScheduleLine::blockFileRoundTrip()
{
    QFETCH(int, shownType);
    QFETCH(int, unit);

    ScheduleLine line;
    makeUserStepLine(line, {8600, 8900, 9000, 9300}, {30, 200, 60}, u"2, 3, 5"_s);
    if (shownType == 0) {
        // Switches to quick after the step set is filled, so that both sets differ from a new
        // line's and a set that was not saved would be noticed.
        line.setIndex(Field::ScanType, 0);
        line.quickBlocks().setStartPosText(0, u"8700"_s);
        line.quickBlocks().setPointsText(0, u"1000"_s);
        type(line, "MeasTimes", u"240"_s);
    }
    line.setIndex(Field::BlockUnit, unit);
    const QString path =
        m_dir.filePath(u"round-%1.prm"_s.arg(QString::fromUtf8(QTest::currentDataTag())));
    QSignalSpy log(&line, &ScheduleLine::log);
    QVERIFY(line.saveBlockFile(path));
    QVERIFY2(log.isEmpty(), qPrintable(log.value(0).value(0).toString()));

    ScheduleLine fresh;
    fresh.setIndex(Field::ScanType, shownType);
    const int blocksBefore = fresh.blocks();
    const QString timesBefore = fresh.measTimes();
    QVERIFY(fresh.loadBlockFile(path));
    QCOMPARE(fresh.blockUnit(), unit);
    // Reading keeps Blocks and MeasTimes of the type shown: the file's count and times of that
    // type are kept for its next switch. The other type shows them at once.
    for (int type : {shownType, 1 - shownType}) {
        const bool shown = type == shownType;
        line.setIndex(Field::ScanType, type);
        if (shown) {
            QCOMPARE(fresh.blocks(), blocksBefore);
            QCOMPARE(fresh.measTimes(), timesBefore);
        }
        const QString keptTimes = type == 0 ? fresh.quickTimes() : fresh.stepTimes();
        if (type == 1)
            QCOMPARE(keptTimes, u"2, 3, 5, 0"_s); // the end node's time too, as read
        fresh.setIndex(Field::ScanType, type);
        const BlockSet &a = line.currentBlocks();
        const BlockSet &b = fresh.currentBlocks();
        const int n = line.blocks();
        if (!shown)
            QCOMPARE(fresh.blocks(), n);
        // The set has the file's count even where Blocks still has the old one; the two numbers
        // may differ after reading.
        QCOMPARE(b.count(), n);
        for (int i = 0; i <= n; ++i) {
            QVERIFY(qAbs(a.startEv(i) - b.startEv(i)) < 1e-6);
            if (i < n) {
                // The points as the line held them in keV (the chain re-settles them at the
                // unit change).
                QCOMPARE(b.points(i), a.points(i));
                QCOMPARE(BlockFile::timeAt(keptTimes, i), line.measTime(i));
                if (!shown)
                    QCOMPARE(fresh.measTime(i), line.measTime(i));
            }
        }
    }
    // And for a run, by the name in BlockDefFile.
    setText(&fresh, "BlockDefFile", path);
    // This path refuses a file with fewer blocks than Blocks asks for. The loop has left fresh on
    // the other scan type, where Blocks already is the file's count.
    QVERIFY(fresh.loadBlockDefFile());
    QVERIFY(fresh.blockFileError().isEmpty());
}

// In these files a line SB or QB holds position, points and time of a step or quick node. The last
// node has 0 points and time 0, and that 0 stays in the times kept: "1, 2, 0" for two blocks.
void tst_ScheduleLine::blockFileRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("logs");
    QTest::addColumn<int>("unit");
    // Each set as kept for its scan type: its count, then per node its energy (eV) and per
    // block the points and delta shown; empty: not compared. Then the times kept.
    QTest::addColumn<int>("quickCount");
    QTest::addColumn<QString>("quick");
    QTest::addColumn<QString>("quickTimes");
    QTest::addColumn<int>("stepCount");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("stepTimes");

    const QString newQuick = u"8679 4665 0.300107 10079"_s;
    QTest::newRow("step blocks, relative")
        << "SN 2\nSB R-300 40 1\nSB R-40 300 2\nSB R+50 0 0\n"_ba << 0 << 0 << 1 << newQuick
        << u"300"_s << 2 << u"8679 40 6.5 8939 300 0.3 9029"_s << u"1, 2, 0"_s;
    // U 1 makes the unit keV while the positions are written in eV: 8700 to 9500 with 100 points
    // is 8 eV a step, shown as 0.008. The step set is not in the file and keeps its 4 blocks.
    QTest::newRow("unit line, quick blocks")
        << "U 1\nQN 1\nQB 8700 100 5\nQB 9500 0 0\n"_ba << 0 << 1 << 1 << u"8700 100 0.008 9500"_s
        << u"5, 0"_s << 4 << QString() << u"1,1,1,1"_s;
    // Five SB lines without an SN line make four blocks, the fifth line being the end. Deltas
    // follow from the nodes, as in 450 eV / 30 = 15.
    QTest::newRow("no counts: the nodes give them")
        << "# no counts\n\nSB R-300 40 1\nSB R-40 300 2\nSB R+50 30 3\nSB R+500 10 4\n"
           "SB R+600 0 0\n"_ba
        << 0 << 0 << 1 << newQuick << u"300"_s << 4
        << u"8679 40 6.5 8939 300 0.3 9029 30 15 9479 10 10 9579"_s << u"1, 2, 3, 4, 0"_s;
    // Bad counts do not stop the reading; each gives one message. The quick count ends at 1 and
    // the step count at 10, the limits of what a line can show.
    QTest::newRow("counts out of range, each logged")
        << "QN 0\nSN 250\nSB R-300 40 1\n"_ba << 2 << 0 << 1 << QString() << u"300"_s << 10
        << QString() << QString();
}

// The operator reads a block-definition file into a new line, the quick scan shown: Blocks and
// MeasTimes stay, the file's counts and times are kept for each scan type.
void tst_ScheduleLine::blockFileRead()
{
    QFETCH(QByteArray, content);
    QFETCH(int, logs);
    QFETCH(int, unit);
    QFETCH(int, quickCount);
    QFETCH(QString, quick);
    QFETCH(QString, quickTimes);
    QFETCH(int, stepCount);
    QFETCH(QString, step);
    QFETCH(QString, stepTimes);

    const QString path = m_dir.filePath(u"read.prm"_s);
    QVERIFY(writeFile(path, content));
    ScheduleLine line;
    QSignalSpy log(&line, &ScheduleLine::log);
    QVERIFY(line.loadBlockFile(path));
    QCOMPARE(log.size(), logs);
    QCOMPARE(line.blockUnit(), unit);
    QCOMPARE(line.blocks(), 1);
    QCOMPARE(line.measTimes(), u"300"_s);
    QCOMPARE(line.measTime(0), 300.0);
    QCOMPARE(line.quickCount(), quickCount);
    QCOMPARE(line.stepCount(), stepCount);
    if (!quick.isEmpty())
        QCOMPARE(describe(line.quickBlocks(), quickCount), quick);
    if (!step.isEmpty())
        QCOMPARE(describe(line.stepBlocks(), stepCount), step);
    QCOMPARE(line.quickTimes(), quickTimes);
    if (!stepTimes.isEmpty())
        QCOMPARE(line.stepTimes(), stepTimes);

    const QString keptStepTimes = line.stepTimes();
    // The switch is where the kept values come out. They are compared with what the line itself
    // kept, since some rows leave the times open.
    line.setIndex(Field::ScanType, 1);
    QCOMPARE(line.blocks(), stepCount);
    QCOMPARE(line.measTimes(), keptStepTimes);
}

// The number of log messages is followed through the whole test: every failed load or save adds
// exactly one, so a failure that is silent or told twice is caught at the next count.
void tst_ScheduleLine::blockFileFailures()
{
    ScheduleLine line;
    QSignalSpy log(&line, &ScheduleLine::log);
    QVERIFY(!line.loadBlockFile(m_dir.filePath(u"missing.prm"_s)));
    QVERIFY(!line.blockFileError().isEmpty());
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().at(1).value<Severity>(), Severity::Error);

    const QString data = m_dir.filePath(u"scan.dat"_s);
    QVERIFY(writeFile(data, "  9809     KEK-PF BL-9C\n"));
    QVERIFY(!line.loadBlockFile(data));
    QCOMPARE(line.blockFileError(),
             u"%1 is a 9809 data file; no blocks are read from it."_s.arg(data));
    QCOMPARE(line.toStringList(), ScheduleLine().toStringList()); // nothing was taken from it
    QCOMPARE(log.size(), 2);

    // Nor for a run, from the name in BlockDefFile.
    setText(&line, "BlockDefFile", data);
    // Only the file name typed above may differ from a new line. The same list is used again after
    // the empty file.
    QStringList expected = ScheduleLine().toStringList();
    expected[ScheduleLine::RecBlockDefFile - 1] = data;
    QVERIFY(!line.loadBlockDefFile());
    QVERIFY(line.blockFileError().contains(u"9809"_s));
    QCOMPARE(line.toStringList(), expected);
    QCOMPARE(log.size(), 3);

    // A file that cannot be written is said so, and not made.
    const QString unwritable = m_dir.filePath(u"none/such.prm"_s);
    QVERIFY(!line.saveBlockFile(unwritable));
    QCOMPARE(log.size(), 4);
    QVERIFY(log.last().at(0).toString().contains(unwritable));
    QVERIFY(!QFileInfo::exists(unwritable));

    // An empty file is readable and holds nothing: counts and times stay. Garbage too.
    const QString empty = m_dir.filePath(u"empty.prm"_s);
    QVERIFY(writeFile(empty, ""));
    QVERIFY(line.loadBlockFile(empty));
    QCOMPARE(line.toStringList(), expected);
    static const char garbage[] = "\x00\xff\xfeQB\x01 R 9e999 nan\nSN -7\nSB";
    // The length is passed because the text starts with a zero byte, at which a constructor
    // working on a C string would stop. The - 1 leaves out the closing zero of the literal.
    QVERIFY(writeFile(empty, QByteArray(garbage, sizeof garbage - 1)));
    QVERIFY(line.loadBlockFile(empty));
}

// A new line's blocks as a file: the name gets its suffix; the blocks shown, then both sets.
void tst_ScheduleLine::blockFileOfNewLine()
{
    ScheduleLine line;
    const QString chosen = m_dir.filePath(u"blocks"_s);
    QVERIFY(line.saveBlockFile(chosen));
    const QStringList lines = QString::fromUtf8(testsupport::readFile(chosen + u".prm"_s))
                                  .split(u'\n', Qt::SkipEmptyParts);
    // Here each node line also has its index after the letters, then position, points and time.
    // Positions are absolute in the unit given by U, whatever the line shows: R-300 is written as
    // 8679. Files without the index are read as well, as the rows of blockFileRead show.
    const QStringList expected{u"N 1"_s,
                               u"U 0"_s,
                               u"B 0 8679 4665 300"_s,
                               u"B 1 10079 0 0"_s,
                               u"QN 1"_s,
                               u"QB 0 8679 4665 300"_s,
                               u"QB 1 10079 0 0"_s,
                               u"SN 4"_s,
                               u"SB 0 8679 40 1"_s,
                               u"SB 1 8939 300 1"_s,
                               u"SB 2 9029 180 1"_s,
                               u"SB 3 9479 100 1"_s,
                               u"SB 4 10079 0 0"_s};
    QCOMPARE(lines, expected);
}

// Follows one list through all operations by holder number, so each comparison builds on the state
// before it. Operations are not independent; inserting a step changes what later lines expect.
void tst_ScheduleLine::scheduleListOperations()
{
    Schedule schedule;
    QSignalSpy changed(&schedule, &Schedule::changed);
    QSignalSpy edited(&schedule, &Schedule::lineEdited);
    const auto holders = [&schedule](const QList<ScheduleLine *> &lines) {
        QStringList out;
        for (const ScheduleLine *l : lines)
            out << l->holderNo();
        return out;
    };
    // insertNew returns the line it made. Each holder number set is one edit, so three lines give
    // three lineEdited signals.
    for (int i = 1; i <= 3; ++i)
        setText(schedule.insertNew(schedule.size()), "HolderNo", QString::number(i));
    QCOMPARE(holders(schedule.lines()), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    QCOMPARE(edited.size(), 3);

    setText(schedule.insertNew(0), "HolderNo", u"0"_s);
    // The target is the place after the move: 0, 1, 2, 3 becomes 1, 2, 3, 0.
    schedule.move(0, 3);
    QCOMPARE(holders(schedule.lines()), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"0"_s}));

    schedule.copyToCutBuffer(1); // a copy, the line stays
    schedule.cut(0);
    QCOMPARE(holders(schedule.lines()), (QStringList{u"2"_s, u"3"_s, u"0"_s}));
    QCOMPARE(holders(schedule.cutBuffer()), (QStringList{u"2"_s, u"1"_s}));
    // The copy must be another object, or an edit in the list would change the buffer too.
    QVERIFY(schedule.cutBuffer().first() != schedule.at(0));

    QVERIFY(schedule.bringBack(1)); // the last one cut comes back first
    QCOMPARE(holders(schedule.lines()), (QStringList{u"2"_s, u"1"_s, u"3"_s, u"0"_s}));
    // Cuts from the end of the list to its start, so the first line lies last in the buffer and is
    // the one bringBack returns.
    schedule.cutAll();
    QVERIFY(schedule.lines().isEmpty());
    QVERIFY(schedule.bringBack(0));
    QCOMPARE(holders(schedule.lines()), (QStringList{u"2"_s})); // the first line, cut last
    schedule.cut(7);                                            // no such line
    // The list has one line, so both this target and the row above are out of range, and the size
    // must stay 1.
    schedule.move(0, 5);
    QCOMPARE(schedule.size(), 1);
    QVERIFY(changed.size() >= 8);

    // Lines in either list are the schedule's; they tell it of their edits.
    edited.clear();
    setText(schedule.cutBuffer().first(), "SampleId", u"x"_s);
    QCOMPARE(edited.size(), 1);
    QCOMPARE(edited.first().first().value<ScheduleLine *>(), schedule.cutBuffer().first());
}

namespace {

// A step line with user blocks: nodes 8779, 8959, 9029 eV, points 20 and 60, times 1.
void makeUserStepLine(ScheduleLine &line)
{
    // Unlike the longer helper of this name, this one sets the holder number as well, so the line
    // has no error until a test spoils a block.
    line.setText(Field::HolderNo, u"1"_s);
    line.setIndex(Field::ScanType, 1);
    line.setIndex(Field::BlockDefType, 2);
    line.setBlocks(2);
    BlockSet &set = line.currentBlocks();
    const QStringList nodes{u"8779"_s, u"8959"_s, u"9029"_s};
    for (int i = 0; i < 3; ++i)
        set.setStartPosText(i, nodes.at(i));
    set.setPointsText(0, u"20"_s);
    set.setPointsText(1, u"60"_s);
    type(line, "MeasTimes", u"1"_s);
}

} // namespace

// Messages count blocks from 1, while the marks count nodes from 0, so "start 2" is the end of
// block 2. A node between two blocks ends one and starts the next, but a bad text in it is
// reported once.
void tst_ScheduleLine::blockCheck_data()
{
    QTest::addColumn<QStringList>("positions"); // nodes 0 .. 2 as typed, unit eV
    QTest::addColumn<QStringList>("points");
    QTest::addColumn<QString>("times");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("marked"); // "start 1", "points 0", "times"

    const QStringList good{u"8779"_s, u"8959"_s, u"9029"_s};
    const QStringList points{u"20"_s, u"60"_s};
    QTest::newRow("good blocks") << good << points << u"1, 2"_s << QStringList{} << QStringList{};
    QTest::newRow("end at 0 eV") << QStringList{u"8779"_s, u"8959"_s, u"0"_s} << points << u"1"_s
                                 << QStringList{u"Block 2: end \"0\" gives no positive energy."_s}
                                 << QStringList{u"start 2"_s};
    QTest::newRow("empty end position")
        << QStringList{u"8779"_s, u"8959"_s, QString()} << points << u"1"_s
        << QStringList{u"Block 2: end \"\" is not a number."_s} << QStringList{u"start 2"_s};
    QTest::newRow("negative start")
        << QStringList{u"-100"_s, u"8959"_s, u"9029"_s} << points << u"1"_s
        << QStringList{u"Block 1: start \"-100\" gives no positive energy."_s}
        << QStringList{u"start 0"_s};
    // Node 1 is the end of block 1 and the start of block 2; the message names it as a start, the
    // role in which it has a row of its own.
    QTest::newRow("decimal comma")
        << QStringList{u"8779"_s, u"8959,0"_s, u"9029"_s} << points << u"1"_s
        << QStringList{u"Block 2: start \"8959,0\" is not a number."_s}
        << QStringList{u"start 1"_s};
    // The two texts are both valid numbers and the fault lies between them. The later node, the
    // end of block 1, is the one marked.
    QTest::newRow("start equal to end")
        << QStringList{u"8779"_s, u"8779"_s, u"9029"_s} << points << u"1"_s
        << QStringList{u"Block 1: start and end are the same (8779)."_s}
        << QStringList{u"start 1"_s};
    QTest::newRow("no points")
        << good << QStringList{u"0"_s, u"60"_s} << u"1"_s
        << QStringList{u"Block 1: points \"0\" must be a whole number from 1 to 100000."_s}
        << QStringList{u"points 0"_s};
    QTest::newRow("missing time") << good << points << QString()
                                  << QStringList{u"Block 1: no measurement time is given."_s}
                                  << QStringList{u"times"_s};
    QTest::newRow("time that is no number, said once")
        << good << points << u"1, x"_s
        << QStringList{u"Block 2: time \"x\" must be a number of seconds above 0 and at most "
                       "2592000."_s}
        << QStringList{u"times"_s};
}

// Blocks that cannot run are errors of the line, named by block, with the field marked; so the
// run refuses to start.
void tst_ScheduleLine::blockCheck()
{
    QFETCH(QStringList, positions);
    QFETCH(QStringList, points);
    QFETCH(QString, times);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, marked);

    ScheduleLine line;
    makeUserStepLine(line);
    // Makes sure the starting line is good, as any error found later must come from the row.
    QVERIFY2(!line.hasErrors(), qPrintable(line.errorText()));
    BlockSet &set = line.currentBlocks();
    for (int i = 0; i < positions.size(); ++i)
        set.setStartPosText(i, positions.at(i));
    for (int i = 0; i < points.size(); ++i) // as typed, no delta chain
        set.setTypedText(i, BlockSet::Column::Points, points.at(i));
    // Leaving this field runs the check, so the messages can be compared at once with no wait.
    type(line, "MeasTimes", times);

    QCOMPARE(line.errorMessages(), errors);
    QCOMPARE(line.hasErrors(), !errors.isEmpty());
    for (int i = 0; i <= 2; ++i) {
        QCOMPARE(line.blockCellInError(1, i, BlockSet::Column::StartPos),
                 marked.contains(u"start %1"_s.arg(i)));
        QCOMPARE(line.blockCellInError(1, i, BlockSet::Column::Points),
                 marked.contains(u"points %1"_s.arg(i)));
    }
    QCOMPARE(line.mark(Field::MeasTimes), marked.contains(u"times"_s) ? Mark::Error : Mark::Normal);

    // Mended, the errors go; an edit of a block alone is checked once the edit has settled.
    for (int i = 0; i < 3; ++i)
        set.setStartPosText(i, QString::number(8779 + 100 * i));
    set.setPointsText(0, u"10"_s);
    set.setPointsText(1, u"10"_s);
    line.setText(Field::MeasTimes, u"1"_s);
    // No field is left and no check called here. The check comes through the event loop, which the
    // TRY form keeps running until the errors are gone or its time is up.
    QTRY_VERIFY2(!line.hasErrors(), qPrintable(line.errorText()));
    QVERIFY(!line.blockCellInError(1, 0, BlockSet::Column::StartPos));
}

// Tries the 2 * 2 * 3 * 4 = 48 combinations in plain loops, so the message has to say which one
// failed. Choice 1 of the block definition is left out because it takes its blocks from a file.
void tst_ScheduleLine::standardLayoutsPassTheBlockCheck()
{
    for (int scan : {0, 1}) {
        for (int def : {0, 2}) {
            for (int std = 0; std < 3; ++std) {
                for (int unit = 0; unit < 4; ++unit) {
                    ScheduleLine line;
                    line.setText(Field::HolderNo, u"1"_s);
                    line.setIndex(Field::ScanType, scan);
                    line.setIndex(Field::BlockDefType, def);
                    line.setIndex(Field::StdBlockType, std);
                    // A layout may have fewer blocks than Blocks holds, as XANES has 3 against 4.
                    // The count is brought to that of the set, or the check would compare the two.
                    line.setBlocks(line.currentBlocks().count());
                    line.setIndex(Field::BlockUnit, unit);
                    line.checkValues();
                    QVERIFY2(!line.hasErrors(),
                             qPrintable(u"scan %1 def %2 std %3 unit %4: %5"_s.arg(scan)
                                            .arg(def)
                                            .arg(std)
                                            .arg(unit)
                                            .arg(line.errorText())));
                }
            }
        }
    }
}

// The wire carries Latin-1: a file name beyond it would give the data file another name.
void tst_ScheduleLine::textsOutsideLatin1()
{
    ScheduleLine line;
    line.setText(Field::HolderNo, u"1"_s);
    type(line, "DataFile", u"Cu-café.dat"_s); // Latin-1: fine
    type(line, "Comment", u"Cu foil, 5 µm"_s);
    QVERIFY2(line.checkValues(), qPrintable(line.errorText() + line.warningText()));

    line.setText(Field::DataFile, u"銅-0001.dat"_s);
    line.setText(Field::Comment, u"銅箔 5 µm"_s);
    // Only this last edit leaves its field, so a single check meets all three texts.
    type(line, "SampleId", u"試料1"_s);
    QCOMPARE(line.errorMessages(),
             QStringList{u"File Name holds characters the node cannot receive (it takes Latin-1 "
                         "only): the data file would be saved under another name."_s});
    // The file name is an error because it decides where the data go; comment and sample only lose
    // characters, so they are warnings and the line can still run.
    QCOMPARE(line.mark(Field::DataFile), Mark::Error);
    QCOMPARE(line.warningMessages(),
             (QStringList{u"Comment holds characters the node cannot receive (it takes Latin-1 "
                          "only): they arrive as \"?\"."_s,
                          u"Sample ID holds characters the node cannot receive (it takes "
                          "Latin-1 only): they would arrive as \"?\"."_s}));
    QCOMPARE(line.mark(Field::Comment), Mark::Warning);
    QCOMPARE(line.mark(Field::SampleId), Mark::Warning);
}

// The line asks for 3 blocks, so a file needs 4 nodes. Each row gives the one problem reported
// first, without the path, which the test adds.
void tst_ScheduleLine::blockFileRunCheck_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem"); // empty: the file can run

    QTest::newRow("three good blocks")
        << "SN 3\nSB R-300 40 1\nSB R-40 300 1\nSB R+50 45 1\nSB R+500 0 0\n"_ba << QString();
    QTest::newRow("empty file") << QByteArray() << u"SB lines give 0 nodes; 3 blocks need 4."_s;
    QTest::newRow("garbage") << "\x01\x02 zzz\n#@!\nSB\n"_ba
                             << u"SB lines give 0 nodes; 3 blocks need 4."_s;
    // Two faults are in this file, the count and the lack of nodes; the count is reported. Reading
    // by the operator is milder: there a count out of range is only logged.
    QTest::newRow("count the file does not fill")
        << "SN 1000000\nSB R-300 40 1\nSB R-40 300 1\n"_ba
        << u"SN 1000000 is not a block count of 1 to 10."_s;
    QTest::newRow("fewer nodes than the count") << "SN 3\nSB R-300 40 1\nSB R-40 300 1\n"_ba
                                                << u"SB lines give 2 nodes; 3 blocks need 4."_s;
    QTest::newRow("fewer blocks than Blocks")
        << "SN 2\nSB R-300 40 1\nSB R-40 300 1\nSB R+50 0 0\n"_ba
        << u"Blocks asks for 3 blocks; the file gives 2."_s;
    // nan and inf do convert to numbers, so the test for a number alone would let them pass; they
    // are refused as energies.
    QTest::newRow("NaN position")
        << "SN 3\nSB nan 40 1\nSB R-40 300 1\nSB R+50 45 1\nSB R+500 0 0\n"_ba
        << u"Block 1: start \"nan\" gives no positive energy."_s;
    QTest::newRow("infinite position")
        << "SN 3\nSB R-300 40 1\nSB R-40 300 1\nSB R+50 45 1\nSB inf 0 0\n"_ba
        << u"Block 3: end \"inf\" gives no positive energy."_s;
    QTest::newRow("negative energy")
        << "SN 3\nSB -8679 40 1\nSB R-40 300 1\nSB R+50 45 1\nSB R+500 0 0\n"_ba
        << u"Block 1: start \"-8679\" gives no positive energy."_s;
    QTest::newRow("absurd points")
        << "SN 3\nSB R-300 40 1\nSB R-40 99999999 1\nSB R+50 45 1\nSB R+500 0 0\n"_ba
        << u"Block 2: points \"99999999\" must be a whole number from 1 to 100000."_s;
    QTest::newRow("absurd energy")
        << "SN 3\nSB R-300 40 1\nSB R-40 300 1\nSB R+50 45 1\nSB 9e9 0 0\n"_ba
        << u"Block 3: end \"9e9\" is above 500000 eV."_s;
}

// What Check and a run find in a block-definition file, before anything is loaded.
void tst_ScheduleLine::blockFileRunCheck()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);

    const QString path = m_dir.filePath(u"run-check.prm"_s);
    QVERIFY(writeFile(path, content));
    ScheduleLine line;
    line.setIndex(Field::ScanType, 1);
    line.setIndex(Field::BlockDefType, 1);
    line.setBlocks(3);
    type(line, "MeasTimes", u"1"_s);
    type(line, "BlockDefFile", path);
    // Taken before the check, to show that neither it nor a refused load changes the line.
    const QStringList before = line.toStringList();

    const QString found = line.blockDefFileProblem();
    QCOMPARE(found, problem.isEmpty() ? QString() : path + u": "_s + problem);
    QCOMPARE(line.toStringList(), before); // the check loads nothing
    // The load makes the same decision as the check: it succeeds exactly where no problem was
    // found, and its error text is the same.
    QCOMPARE(line.loadBlockDefFile(), problem.isEmpty());
    if (!problem.isEmpty()) {
        QCOMPARE(line.blockFileError(), found);
        QCOMPARE(line.toStringList(), before);
    }
}

// Reading a file keeps Blocks and MeasTimes; the check says which blocks of the file run.
void tst_ScheduleLine::blockFileCountDiffersFromBlocks()
{
    const QString path = m_dir.filePath(u"three.prm"_s);
    QVERIFY(writeFile(path, "SN 3\nSB R-300 40 1\nSB R-40 300 2\nSB R+50 45 4\nSB R+500 0 0\n"));
    ScheduleLine line;
    line.setText(Field::HolderNo, u"1"_s);
    line.setIndex(Field::ScanType, 1);
    line.setIndex(Field::BlockDefType, 1);
    // Blocks is one fewer than the file's three, which is allowed with a warning; one more, as
    // tried at the end, is an error.
    line.setBlocks(2);
    type(line, "MeasTimes", u"3, 6"_s);
    type(line, "BlockDefFile", path);
    QVERIFY(line.loadBlockDefFile());
    QCOMPARE(line.blocks(), 2);
    QCOMPARE(line.measTimes(), u"3, 6"_s);
    QCOMPARE(line.stepTimes(), u"1, 2, 4, 0"_s);
    // The run takes the time typed, 6, and not the 2 the file gives for this block; the file's
    // times are only kept.
    QCOMPARE(line.measTime(1), 6.0);
    QVERIFY(!line.hasErrors());
    QCOMPARE(line.warningMessages(),
             QStringList{path + u" gives 3 blocks, Blocks is 2: blocks 1 to 2 of the file run."_s});

    // Changing the count brings the check by itself, so the message is there without a call.
    line.setBlocks(4);
    QCOMPARE(line.errorMessages(),
             QStringList{path + u" gives 3 blocks, but Blocks asks for 4."_s});
}

// A XANES layout (3 blocks) shown while Blocks holds 4: the file gets the 3 blocks shown.
void tst_ScheduleLine::blockFileSavesTheBlocksShown()
{
    ScheduleLine line;
    line.setIndex(Field::ScanType, 1);
    QCOMPARE(line.blocks(), 4);
    line.setIndex(Field::StdBlockType, 1);
    QCOMPARE(line.stepBlocks().count(), 3);
    const QString path = m_dir.filePath(u"xanes.prm"_s);
    QVERIFY(line.saveBlockFile(path));
    const QStringList lines =
        QString::fromUtf8(testsupport::readFile(path)).split(u'\n', Qt::SkipEmptyParts);
    // The ^ matters for both patterns: without it the search for "B " would also find the QB and
    // SB lines.
    QCOMPARE(lines.filter(QRegularExpression(u"^SB "_s)).size(), 4); // 3 blocks and the end node
    QVERIFY(lines.contains(u"SN 3"_s));
    QVERIFY(lines.contains(u"N 3"_s));
    QCOMPARE(lines.filter(QRegularExpression(u"^B "_s)).size(), 4);
}

// A line in degrees keeps converting with its own crystal when another line chooses another.
void tst_ScheduleLine::anglesUseTheLinesOwnCrystal()
{
    ScheduleLine si311;
    si311.setIndex(Field::MonoCrystal, 2); // Si(311), d 1.6375
    si311.setIndex(Field::BlockUnit, 3);
    const QString shown = si311.quickBlocks().startPosText(0);
    // Kept to compare with after the other line has made its own choice of crystal.
    const double angle = si311.quickBlocks().startInUnit(0);
    QCOMPARE(si311.latticeSpacing(), 1.6375);

    ScheduleLine si111;
    si111.setIndex(Field::MonoCrystal, 1); // Si(111), d 3.1356
    si111.setIndex(Field::BlockUnit, 3);
    QCOMPARE(si111.latticeSpacing(), 3.1356);
    // By Bragg's law 8679 eV is at about 25.9 degrees for d 1.6375 and about 13.2 degrees for d
    // 3.1356, so a conversion with the wrong crystal is far outside the 1 asked for.
    QVERIFY(qAbs(si111.quickBlocks().startInUnit(0) - angle) > 1);

    si311.toAbs(); // redisplays every node
    QCOMPARE(si311.quickBlocks().startInUnit(0), angle);
    QCOMPARE(si311.quickBlocks().startEv(0), 8679.0);
    // Typed back in degrees, the angle gives the same energy on its own crystal.
    si311.quickBlocks().editStartPos(0, QString::number(angle, 'g', 12));
    QVERIFY(qAbs(si311.quickBlocks().startEv(0) - 8679.0) < 1e-6);
    QVERIFY(!shown.isEmpty());

    // Its record reads back into a line whose last crystal choice was elsewhere.
    ScheduleLine copy;
    copy.setIndex(Field::MonoCrystal, 1);
    copy.fromStringList(si311.toStringList());
    QCOMPARE(copy.latticeSpacing(), 1.6375);
    QVERIFY(qAbs(copy.quickBlocks().startEv(0) - 8679.0) < 0.05);
}

// Runs the class with a QCoreApplication: no display is needed, but the event loop and translators
// used above are there. The moc file is included because the class with Q_OBJECT is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(tst_ScheduleLine)
#include "tst_scheduleline.moc"

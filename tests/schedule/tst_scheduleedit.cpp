#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/configfile.h"
#include "core/optiontables.h"
#include "core/units.h"
#include "elements/xraydatabase.h"
#include "schedule/blockfile.h"
#include "schedule/blockset.h"
#include "schedule/oneblock.h"
#include "schedule/oneblocks.h"
#include "schedule/scheduleedit.h"
#include "widgets/fileselectdialog.h"

#include "testfiles.h"
#include "testfixtures.h"
#include "widgetlookup.h"

using namespace Qt::StringLiterals;

namespace {

using testsupport::child;
using testsupport::loadElementTable;
using testsupport::writeFile;

const QString normalStyle = u"background-color: rgb(240, 240, 240);"_s;
const QString warningStyle = u"background-color: rgb(255, 251, 135);"_s;
const QString errorStyle = u"background-color: rgb(255, 175, 175);"_s;
const QString alertButton = u"background-color: rgb(255, 192, 192);"_s;

const char beamlineConfig[] = R"(Crystal Si111 3.13553 4000 20000 Si(111)
Crystal Si311 1.63742 7000 40000 Si(311)
DARK -
DARK Y YES
DARK N NO
TUNE -
TUNE Y
TUNE N
SCAN_TYPE Quick Q
SCAN_TYPE Step S
MEAS_MODE Trans T
MEAS_MODE Fluo F
BLK_SETUP Std. S
BLK_SETUP File F
BLK_SETUP User U
STD_TYPE XAFS
STD_TYPE XANES
STD_TYPE EXAFS
)";

QLineEdit *edit(const ScheduleEdit &line, const char *name)
{
    return child<QLineEdit>(&line, name);
}

QComboBox *combo(const ScheduleEdit &line, const char *name)
{
    return child<QComboBox>(&line, name);
}

// As the operator does it: new text, then leaving the field.
void type(QLineEdit *e, const QString &text)
{
    e->setText(text);
    emit e->editingFinished();
}

// A step line with user-defined blocks at the given absolute positions (eV) and points.
void makeUserStepLine(ScheduleEdit &line, const QList<double> &nodesEv, const QList<int> &points,
                      const QString &times)
{
    combo(line, "ScanType")->setCurrentIndex(1);
    combo(line, "BlockDefType")->setCurrentIndex(2);
    child<QSpinBox>(&line, "Blocks")->setValue(int(points.size()));
    OneBlocks *set = line.currentBlocks();
    for (int i = 0; i < nodesEv.size(); ++i)
        set->row(i)->setStartPosText(QString::number(nodesEv.at(i), 'g', 10));
    for (int i = 0; i < points.size(); ++i)
        set->row(i)->setPointsText(QString::number(points.at(i)));
    type(edit(line, "MeasTimes"), times);
}

} // namespace

class tst_ScheduleEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void newLine();
    void checkValues_data();
    void checkValues();
    void crystalSelection();
    void scanTypeSwitchRestoresKeptValues();
    void measTime_data();
    void measTime();
    void requestedBlocks_data();
    void requestedBlocks();
    void blockDefTypeFrames_data();
    void blockDefTypeFrames();
    void emptyConfigurationIsSafe();
    void rowsMadeWhenShown();

    void recordOfNewLine();
    void recordRoundTrip_data();
    void recordRoundTrip();
    void shortRecordKeepsDefaults();
    void recordPositionInKeV();
    void recordWithoutEndNode();
    void recordBadInput_data();
    void recordBadInput();

    void blockFieldsInErrorAreRed();
    void blockFileRoundTrip_data();
    void blockFileRoundTrip();
    void blockFileReadShape();
    void blockFileUnitLine();
    void blockFileWithoutCounts();
    void blockFileCountOutOfRange();
    void blockFile9809LoadsNothing();
    void blockFileFailures();
    void blockFileSaveAddsSuffix();
    void blockFileDialog();

    void wheelOverUnfocusedFields_data();
    void wheelOverUnfocusedFields();

private:
    QTemporaryDir m_dir;
};

void tst_ScheduleEdit::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(loadElementTable());
    const QString cfg = m_dir.filePath(u"beamline.cfg"_s);
    QVERIFY(writeFile(cfg, beamlineConfig));
    config.clear();
    QVERIFY(config.readFile(cfg));
    buildOptionTables(config);
    QCOMPARE(monoCrystals.size(), 2);
}

void tst_ScheduleEdit::init()
{
    units.setD(3.13553);
}

void tst_ScheduleEdit::newLine()
{
    ScheduleEdit line;
    QCOMPARE(line.objectName(), u"ScheduleEdit"_s);
    QCOMPARE(child<QPushButton>(&line, "InsertUp")->text(), u"In.U."_s);
    QCOMPARE(child<QPushButton>(&line, "Copy")->text(), u"Copy"_s);
    QCOMPARE(child<QPushButton>(&line, "Cut")->text(), u"Cut"_s);
    QCOMPARE(child<QPushButton>(&line, "InsertDown")->text(), u"In.D."_s);
    QVERIFY(child<QCheckBox>(&line, "Exec")->isChecked());

    // The first check, while the combo boxes are filled, gave the empty edge the default one.
    QVERIFY(line.hasErrors());
    QCOMPARE(line.errorMessages(), QStringList{u"Holder No. must be specified."_s});
    QCOMPARE(edit(line, "HolderNo")->styleSheet(), errorStyle);
    QCOMPARE(edit(line, "TargetCore")->text(), u"K"_s);
    QCOMPARE(child<QPushButton>(&line, "Errors")->styleSheet(), alertButton);

    // Quick scan: one block, the quick times, transmission forced.
    QCOMPARE(edit(line, "MeasTimes")->text(), u"300"_s);
    QCOMPARE(child<QSpinBox>(&line, "Blocks")->value(), 1);
    QCOMPARE(combo(line, "MeasMode")->currentIndex(), 0);
    QVERIFY(!combo(line, "MeasMode")->isEnabled());
    QCOMPARE(line.currentBlocks(), line.quickBlocks());
    QCOMPARE(line.quickBlocks()->edgeEv(), 8979.0);
    QCOMPARE(combo(line, "MonoCrystal")->itemText(0), u"-"_s);
    QCOMPARE(combo(line, "MonoCrystal")->itemText(2), u"Si311"_s);
    QCOMPARE(combo(line, "BlockUnit")->itemText(3), u"deg"_s);

    QSignalSpy cut(&line, &ScheduleEdit::cut);
    child<QPushButton>(&line, "Cut")->click();
    QCOMPARE(cut.size(), 1);
}

void tst_ScheduleEdit::checkValues_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("edge");
    QTest::addColumn<QString>("dataFile");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("edgeAfter");

    const QString holderMsg = u"Holder No. must be specified."_s;
    const QString elementMsg = u"Target Element must be specified."_s;
    const QString sampleMsg = u"Sample ID is not specified."_s;
    const QString edgeMsg = u"Target Edge is not specified."_s;
    const QString fileMsg = u"Data File Nmae is not specified."_s;

    QTest::newRow("all fine") << "12"
                              << "S001"
                              << "Cu"
                              << "K"
                              << "a.dat" << QStringList() << QStringList() << "K";
    QTest::newRow("holder 0") << "0"
                              << "S001"
                              << "Cu"
                              << "K"
                              << "a.dat" << QStringList{holderMsg} << QStringList() << "K";
    QTest::newRow("holder negative") << "-3"
                                     << "S001"
                                     << "Cu"
                                     << "K"
                                     << "a.dat" << QStringList{holderMsg} << QStringList() << "K";
    QTest::newRow("holder not a number")
        << "abc"
        << "S001"
        << "Cu"
        << "K"
        << "a.dat" << QStringList{holderMsg} << QStringList() << "K";
    QTest::newRow("element by number") << "1"
                                       << "S001"
                                       << "29"
                                       << "K"
                                       << "a.dat" << QStringList() << QStringList() << "K";
    QTest::newRow("element lower case")
        << "1"
        << "S001"
        << "cu"
        << "K"
        << "a.dat" << QStringList{elementMsg} << QStringList() << "K";
    QTest::newRow("element unknown number")
        << "1"
        << "S001"
        << "120"
        << "K"
        << "a.dat" << QStringList{elementMsg} << QStringList() << "K";
    QTest::newRow("edge L3 stays") << "1"
                                   << "S001"
                                   << "Cu"
                                   << "L3"
                                   << "a.dat" << QStringList() << QStringList() << "L3";
    QTest::newRow("edge lower case replaced")
        << "1"
        << "S001"
        << "Cu"
        << "l3"
        << "a.dat" << QStringList() << QStringList{edgeMsg} << "K";
    QTest::newRow("edge number replaced")
        << "1"
        << "S001"
        << "Cu"
        << "3"
        << "a.dat" << QStringList() << QStringList{edgeMsg} << "K";
    QTest::newRow("edge the element lacks replaced")
        << "1"
        << "S001"
        << "He"
        << "L3"
        << "a.dat" << QStringList() << QStringList{edgeMsg} << "K";
    QTest::newRow("blank sample and file")
        << "1"
        << "  "
        << "Cu"
        << "K"
        << "" << QStringList() << QStringList{sampleMsg, fileMsg} << "K";
    QTest::newRow("everything wrong, messages in order")
        << ""
        << ""
        << "Xx"
        << "M1"
        << " " << QStringList{holderMsg, elementMsg} << QStringList{sampleMsg, edgeMsg, fileMsg}
        << "K";
}

void tst_ScheduleEdit::checkValues()
{
    QFETCH(QString, holder);
    QFETCH(QString, sample);
    QFETCH(QString, element);
    QFETCH(QString, edge);
    QFETCH(QString, dataFile);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, warnings);
    QFETCH(QString, edgeAfter);

    ScheduleEdit line;
    edit(line, "HolderNo")->setText(holder);
    edit(line, "SampleId")->setText(sample);
    edit(line, "TargetElm")->setText(element);
    edit(line, "DataFile")->setText(dataFile);
    edit(line, "TargetCore")->setText(edge);

    QCOMPARE(line.checkValues(), errors.isEmpty() && warnings.isEmpty());
    QCOMPARE(line.errorMessages(), errors);
    QCOMPARE(line.warningMessages(), warnings);
    QCOMPARE(line.hasErrors(), !errors.isEmpty());
    QCOMPARE(line.hasWarnings(), !warnings.isEmpty());
    QCOMPARE(edit(line, "TargetCore")->text(), edgeAfter);

    const auto expectMark = [](const QStringList &list, const QString &msg, const QString &bad) {
        return list.contains(msg) ? bad : normalStyle;
    };
    QCOMPARE(edit(line, "HolderNo")->styleSheet(),
             expectMark(errors, u"Holder No. must be specified."_s, errorStyle));
    QCOMPARE(edit(line, "TargetElm")->styleSheet(),
             expectMark(errors, u"Target Element must be specified."_s, errorStyle));
    QCOMPARE(edit(line, "SampleId")->styleSheet(),
             expectMark(warnings, u"Sample ID is not specified."_s, warningStyle));
    QCOMPARE(edit(line, "TargetCore")->styleSheet(),
             expectMark(warnings, u"Target Edge is not specified."_s, warningStyle));
    QCOMPARE(edit(line, "DataFile")->styleSheet(),
             expectMark(warnings, u"Data File Nmae is not specified."_s, warningStyle));
    QCOMPARE(edit(line, "Comment")->styleSheet(), normalStyle);
    QCOMPARE(child<QSpinBox>(&line, "Blocks")->styleSheet(), normalStyle);

    // "E." and "W." open boxes with the lists of the last check, however late they are made.
    child<QPushButton>(&line, "Errors")->click();
    child<QPushButton>(&line, "Warns")->click();
    QVERIFY(child<QMessageBox>(&line, "ErrorBox")->isVisible());
    QVERIFY(!child<QMessageBox>(&line, "ErrorBox")->isModal());
    QCOMPARE(child<QMessageBox>(&line, "ErrorBox")->text(),
             errors.isEmpty() ? u"No. Erros"_s : errors.join(u'\n'));
    QCOMPARE(child<QMessageBox>(&line, "WarningBox")->text(),
             warnings.isEmpty() ? u"No. Warnings"_s : warnings.join(u'\n'));
    QCOMPARE(child<QPushButton>(&line, "Errors")->styleSheet(),
             errors.isEmpty() ? QString() : alertButton);
    QCOMPARE(child<QPushButton>(&line, "Warns")->styleSheet(),
             warnings.isEmpty() ? QString() : alertButton);
    // An open box follows the next check.
    edit(line, "HolderNo")->clear();
    line.checkValues();
    QCOMPARE(child<QMessageBox>(&line, "ErrorBox")->text(), line.errorMessages().join(u'\n'));
    QCOMPARE(line.errorMessages().value(0), u"Holder No. must be specified."_s);
    edit(line, "HolderNo")->setText(holder);
    line.checkValues();

    // Typed by the operator: the check runs before newTargetSelected(), so the block sets
    // follow the edge that survived the check, never a lacking one (-1 keV).
    type(edit(line, "TargetCore"), edge);
    QCOMPARE(edit(line, "TargetCore")->text(), edgeAfter);
    if (errors.isEmpty()) {
        QVERIFY(line.quickBlocks()->edgeEv() > 0);
        QCOMPARE(line.quickBlocks()->edgeEv(), line.line()->edgeEnergyEv());
    }
}

void tst_ScheduleEdit::crystalSelection()
{
    ScheduleEdit line;
    combo(line, "MonoCrystal")->setCurrentIndex(2);
    QCOMPARE(units.d, 1.63742);
    // Back to automatic: Cu K at 8979 eV is in the range of the first crystal.
    combo(line, "MonoCrystal")->setCurrentIndex(0);
    QCOMPARE(units.d, 3.13553);
    // Mo K at exactly 20000 eV is still the first crystal's; Ag K (25514 eV) is above it.
    type(edit(line, "TargetElm"), u"Mo"_s);
    QCOMPARE(units.d, 3.13553);
    type(edit(line, "TargetElm"), u"Ag"_s);
    QCOMPARE(units.d, 1.63742);
    QCOMPARE(combo(line, "MonoCrystal")->currentIndex(), 0);
}

void tst_ScheduleEdit::scanTypeSwitchRestoresKeptValues()
{
    ScheduleEdit line;
    QComboBox *scanType = combo(line, "ScanType");
    QLineEdit *times = edit(line, "MeasTimes");
    QSpinBox *blocks = child<QSpinBox>(&line, "Blocks");

    type(times, u"120"_s);
    scanType->setCurrentIndex(1);
    QCOMPARE(times->text(), u"1,1,1,1"_s);
    QCOMPARE(blocks->value(), 4);
    QVERIFY(combo(line, "MeasMode")->isEnabled());
    QVERIFY(line.stepBlocks()->isVisibleTo(&line));
    QVERIFY(!line.quickBlocks()->isVisibleTo(&line));

    combo(line, "MeasMode")->setCurrentIndex(1);
    blocks->setValue(6);
    type(times, u"2, 3"_s);
    scanType->setCurrentIndex(0);
    QCOMPARE(times->text(), u"120"_s);
    QCOMPARE(blocks->value(), 1);
    QCOMPARE(combo(line, "MeasMode")->currentIndex(), 0);
    QVERIFY(!combo(line, "MeasMode")->isEnabled());
    QVERIFY(line.quickBlocks()->isVisibleTo(&line));

    blocks->setValue(3); // the quick count is not kept: quick always starts with one block
    scanType->setCurrentIndex(1);
    QCOMPARE(times->text(), u"2, 3"_s);
    QCOMPARE(blocks->value(), 6);
    scanType->setCurrentIndex(0);
    QCOMPARE(blocks->value(), 1);
}

void tst_ScheduleEdit::measTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("block");
    QTest::addColumn<double>("seconds");

    QTest::newRow("list, inside") << "1, 1, 5, 10" << 2 << 5.0;
    QTest::newRow("list, last repeats") << "1, 1, 5, 10" << 7 << 10.0;
    QTest::newRow("blanks only as separators") << "2 4" << 1 << 4.0;
    QTest::newRow("single number for every block") << "300" << 5 << 300.0;
    QTest::newRow("empty text is zero") << "" << 0 << 0.0;
    QTest::newRow("empty text is zero later too") << "" << 3 << 0.0;
    QTest::newRow("not a number is zero") << "x, 2" << 0 << 0.0;
    QTest::newRow("negative block index") << "7, 8" << -1 << 7.0;
}

void tst_ScheduleEdit::measTime()
{
    QFETCH(QString, text);
    QFETCH(int, block);
    QFETCH(double, seconds);
    ScheduleEdit line;
    edit(line, "MeasTimes")->setText(text);
    QCOMPARE(line.line()->measTime(block), seconds);
}

void tst_ScheduleEdit::requestedBlocks_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("blocks");

    QTest::newRow("ten") << 10 << 10;
    QTest::newRow("eleven ignored") << 11 << 4;
    QTest::newRow("zero ignored") << 0 << 4;
    QTest::newRow("negative ignored") << -1 << 4;
}

void tst_ScheduleEdit::requestedBlocks()
{
    QFETCH(int, request);
    QFETCH(int, blocks);
    ScheduleEdit line;
    combo(line, "ScanType")->setCurrentIndex(1);
    line.line()->requestBlocks(request);
    QCOMPARE(child<QSpinBox>(&line, "Blocks")->value(), blocks);
    OneBlocks *set = line.stepBlocks();
    QCOMPARE(set->count(), blocks);
    QVERIFY(set->row(blocks)->isVisibleTo(set));
    QVERIFY(!set->row(blocks)->pointsEdit()->isEnabled());
}

void tst_ScheduleEdit::blockDefTypeFrames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("stdEnabled");
    QTest::addColumn<bool>("fileShown");
    QTest::addColumn<bool>("userEnabled");

    QTest::newRow("standard set") << 0 << true << false << false;
    QTest::newRow("definition file") << 1 << false << true << false;
    QTest::newRow("user blocks") << 2 << true << false << true;
}

void tst_ScheduleEdit::blockDefTypeFrames()
{
    QFETCH(int, type);
    QFETCH(bool, stdEnabled);
    QFETCH(bool, fileShown);
    QFETCH(bool, userEnabled);
    ScheduleEdit line;
    combo(line, "BlockDefType")->setCurrentIndex(2);
    combo(line, "BlockDefType")->setCurrentIndex(type);
    QCOMPARE(child<QFrame>(&line, "BlockDefStdFrame")->isEnabled(), stdEnabled);
    QCOMPARE(child<QFrame>(&line, "BlockDefFileFrame")->isVisibleTo(&line), fileShown);
    QCOMPARE(child<QFrame>(&line, "BlockDefUserFrame")->isEnabled(), userEnabled);
}

void tst_ScheduleEdit::emptyConfigurationIsSafe()
{
    ConfigFile empty;
    buildOptionTables(empty);
    units.setD(2.5);
    {
        ScheduleEdit line;
        QCOMPARE(units.d, 2.5); // no crystal to take a spacing from
        QCOMPARE(combo(line, "MonoCrystal")->count(), 1);
        QCOMPARE(combo(line, "StdBlockType")->count(), 0);
        type(edit(line, "TargetElm"), u"Fe"_s);
        edit(line, "HolderNo")->setText(u"1"_s);
        QVERIFY(line.checkValues());
        const QStringList fields = line.toStringList();
        ScheduleEdit copy;
        QVERIFY(copy.fromStringList(fields));
        QCOMPARE(copy.toStringList(), fields);
    }
    buildOptionTables(config);
}

// ---- schedule-file records

// Only the node rows on display have widgets; the step set, hidden behind the quick scan, gets
// its rows when it is shown, with the standard layout it was given meanwhile.
void tst_ScheduleEdit::rowsMadeWhenShown()
{
    ScheduleEdit line;
    QCOMPARE(line.quickBlocks()->findChildren<OneBlock *>().size(), 2);
    QVERIFY(line.stepBlocks()->findChildren<OneBlock *>().isEmpty());

    combo(line, "ScanType")->setCurrentIndex(1);
    OneBlocks *step = line.stepBlocks();
    const QList<OneBlock *> made = step->findChildren<OneBlock *>();
    QCOMPARE(made.size(), 5);
    QStringList nodes;
    QList<int> points;
    for (int i = 0; i <= 4; ++i) {
        QVERIFY(made.contains(step->row(i)));
        QVERIFY(step->row(i)->isVisibleTo(&line));
        nodes << step->row(i)->startPosText();
        if (i < 4)
            points << step->row(i)->points();
    }
    QCOMPARE(nodes, (QStringList{u"R-300"_s, u"R-40"_s, u"R50"_s, u"R500"_s, u"R1100"_s}));
    QCOMPARE(points, (QList<int>{40, 300, 180, 100}));
    QVERIFY(!step->row(4)->pointsEdit()->isEnabled());
}

void tst_ScheduleEdit::recordOfNewLine()
{
    ScheduleEdit line;
    edit(line, "HolderNo")->setText(u"1"_s);
    const QStringList expected{u"1"_s,     u"S001"_s,        u"Cu Reference"_s,
                               QString(),  u"Cu-0001.dat"_s, u"Cu"_s,
                               u"K"_s,     u"-"_s,           u"-"_s,
                               u"-"_s,     u"Quick"_s,       u"Trans"_s,
                               u"Std."_s,  u"XAFS"_s,        u"MyBlock.prm"_s,
                               u"300"_s,   u"1"_s,           u"eV"_s,
                               u"R-300"_s, u"4665"_s,        u"0.300107"_s,
                               u"R1100"_s};
    QCOMPARE(line.toStringList(), expected);

    // "29" is written as the symbol; a lacking edge as the default edge.
    edit(line, "TargetElm")->setText(u"29"_s);
    edit(line, "TargetCore")->setText(u"L9"_s);
    QCOMPARE(line.toStringList().at(5), u"Cu"_s);
    QCOMPARE(line.toStringList().at(6), u"K"_s);
}

void tst_ScheduleEdit::recordRoundTrip_data()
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

void tst_ScheduleEdit::recordRoundTrip()
{
    QFETCH(int, scanType);
    QFETCH(int, unit);
    QFETCH(bool, relative);

    ScheduleEdit line;
    edit(line, "HolderNo")->setText(u"3"_s);
    type(edit(line, "Comment"), u"Fe, \"oxidised\" 5%"_s);
    type(edit(line, "TargetElm"), u"26"_s);
    combo(line, "MeasDark")->setCurrentIndex(2);
    combo(line, "MonoCrystal")->setCurrentIndex(1);
    if (scanType == 1) {
        makeUserStepLine(line, {6900, 7080, 7150, 7400}, {60, 140, 50}, u"1, 2, 4"_s);
        combo(line, "MeasMode")->setCurrentIndex(1);
    }
    combo(line, "BlockUnit")->setCurrentIndex(unit);
    relative ? line.line()->toRel() : line.line()->toAbs();

    const QStringList fields = line.toStringList();
    const int n = child<QSpinBox>(&line, "Blocks")->value();
    QCOMPARE(fields.size(), 18 + 3 * n + 1);

    ScheduleEdit back;
    QVERIFY(back.fromStringList(fields));
    const QStringList again = back.toStringList();
    QCOMPARE(again.size(), fields.size());
    for (int k = 0; k < fields.size(); ++k) {
        const bool delta = k >= 18 && (k - 18) % 3 == 2;
        if (!delta) {
            QCOMPARE(again.at(k), fields.at(k));
        } else {
            // Positions shown in A or deg keep six digits, so the width of a block, and the
            // delta derived from it, can move in the last digits.
            const double d0 = fields.at(k).toDouble();
            QVERIFY2(qAbs(again.at(k).toDouble() - d0) <= 1e-3 * qAbs(d0),
                     qPrintable(again.at(k) + u" vs "_s + fields.at(k)));
        }
    }
    QCOMPARE(edit(back, "Comment")->text(), u"Fe, \"oxidised\" 5%"_s);
    QCOMPARE(edit(back, "TargetElm")->text(), u"Fe"_s);
    const OneBlocks *a = line.currentBlocks();
    const OneBlocks *b = back.currentBlocks();
    QCOMPARE(b->count(), n);
    for (int i = 0; i <= n; ++i) {
        // Positions come back from the texts shown, 6 significant digits.
        QVERIFY2(
            qAbs(a->row(i)->startEv() - b->row(i)->startEv()) < 0.05,
            qPrintable(
                u"node %1: %2 vs %3"_s.arg(i).arg(a->row(i)->startEv()).arg(b->row(i)->startEv())));
        if (i < n)
            QCOMPARE(b->row(i)->points(), a->row(i)->points());
    }
    for (int i = 0; i < n; ++i)
        QCOMPARE(back.line()->measTime(i), line.line()->measTime(i));
}

void tst_ScheduleEdit::shortRecordKeepsDefaults()
{
    ScheduleEdit fresh;
    ScheduleEdit line;
    QVERIFY(line.fromStringList({u"5"_s, u"A1"_s}));
    QStringList expected = fresh.toStringList();
    expected[0] = u"5"_s;
    expected[1] = u"A1"_s;
    QCOMPARE(line.toStringList(), expected);
    QVERIFY(!line.hasErrors());
}

void tst_ScheduleEdit::recordPositionInKeV()
{
    ScheduleEdit line;
    QStringList f = line.toStringList();
    f[0] = u"1"_s;
    f[10] = u"S"_s;    // step scan, by alias
    f[12] = u"user"_s; // user blocks, by alias in any case
    f[16] = u"2"_s;
    f[17] = u"keV"_s;
    f = f.mid(0, 18) +
        QStringList{u"8.679"_s, u"40"_s, u"0"_s, u"R-0.04"_s, u"300"_s, u"0"_s, u"R0.05"_s};
    line.fromStringList(f);
    const OneBlocks *set = line.stepBlocks();
    QCOMPARE(line.currentBlocks(), set);
    QCOMPARE(set->count(), 2);
    QCOMPARE(set->row(0)->startEv(), 8679.0);
    QVERIFY(qAbs(set->row(1)->startEv() - 8939) < 1e-6);
    QVERIFY(qAbs(set->row(2)->startEv() - 9029) < 1e-6);
    QCOMPARE(set->row(0)->points(), 40);
    QCOMPARE(set->row(1)->points(), 300);
    QCOMPARE(set->row(0)->deltaText(), u"0.0065"_s);
}

void tst_ScheduleEdit::recordWithoutEndNode()
{
    // Files written before the end node was stored: the end node keeps what a new line has.
    ScheduleEdit line;
    QStringList f = line.toStringList();
    f[12] = u"User"_s;
    f[18] = u"8800"_s;
    f.removeLast();
    QCOMPARE(f.size(), 21);
    line.fromStringList(f);
    QCOMPARE(line.quickBlocks()->row(0)->startEv(), 8800.0);
    QCOMPARE(line.quickBlocks()->row(1)->startEv(), 8979.0 + 1100);
    QCOMPARE(line.quickBlocks()->row(0)->points(), 4665);
}

void tst_ScheduleEdit::recordBadInput_data()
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
    for (int i = 0; i < 7; ++i)
        nan << u"nan"_s;
    QTest::newRow("NaN positions, points, deltas") << nan << false;
    QStringList many = head + QStringList{u"10"_s, u"deg"_s};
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

void tst_ScheduleEdit::recordBadInput()
{
    QFETCH(QStringList, fields);
    QFETCH(bool, logged);
    ScheduleEdit line;
    QSignalSpy log(&line, &ScheduleEdit::log);
    line.fromStringList(fields);
    QCOMPARE(!log.isEmpty(), logged);
    if (logged)
        QVERIFY(log.first().first().toString().contains(fields.at(16)));
    const int n = child<QSpinBox>(&line, "Blocks")->value();
    QVERIFY(n >= 1 && n <= 10);
    QCOMPARE(line.toStringList().size(), 18 + 3 * n + 1);
}

// ---- block-definition files

// The block check's errors are shown where they are: the position or points field turns red.
void tst_ScheduleEdit::blockFieldsInErrorAreRed()
{
    ScheduleEdit line;
    combo(line, "ScanType")->setCurrentIndex(1);
    combo(line, "BlockDefType")->setCurrentIndex(2);
    OneBlocks *view = line.currentBlocks();
    BlockSet &set = line.line()->currentBlocks();
    set.setStartPosText(1, u"8959,0"_s);
    set.setTypedText(2, BlockSet::Column::Points, u"0"_s);
    line.line()->checkValues();
    QCOMPARE(view->row(1)->startPosEdit()->styleSheet(), errorStyle);
    QCOMPARE(view->row(2)->pointsEdit()->styleSheet(), errorStyle);
    QCOMPARE(view->row(0)->startPosEdit()->styleSheet(), QString());

    set.setStartPosText(1, u"8959"_s);
    set.setPointsText(2, u"30"_s);
    line.line()->checkValues();
    QCOMPARE(view->row(1)->startPosEdit()->styleSheet(), QString());
    QCOMPARE(view->row(2)->pointsEdit()->styleSheet(), QString());
}

void tst_ScheduleEdit::blockFileRoundTrip_data()
{
    QTest::addColumn<int>("shownType");
    QTest::addColumn<int>("unit");

    QTest::newRow("step shown, eV") << 1 << 0;
    QTest::newRow("step shown, keV") << 1 << 1;
    QTest::newRow("quick shown, eV") << 0 << 0;
}

void tst_ScheduleEdit::blockFileRoundTrip()
{
    QFETCH(int, shownType);
    QFETCH(int, unit);

    ScheduleEdit line;
    makeUserStepLine(line, {8600, 8900, 9000, 9300}, {30, 200, 60}, u"2, 3, 5"_s);
    if (shownType == 0) {
        combo(line, "ScanType")->setCurrentIndex(0);
        line.quickBlocks()->row(0)->setStartPosText(u"8700"_s);
        line.quickBlocks()->row(0)->setPointsText(u"1000"_s);
        type(edit(line, "MeasTimes"), u"240"_s);
    }
    combo(line, "BlockUnit")->setCurrentIndex(unit);
    const QString path =
        m_dir.filePath(u"round-%1.prm"_s.arg(QString::fromUtf8(QTest::currentDataTag())));

    line.saveBlockDefFile();
    QSignalSpy log(&line, &ScheduleEdit::log);
    line.blockFileSelected(path);
    QVERIFY2(log.isEmpty(), qPrintable(log.value(0).value(0).toString()));
    QVERIFY(QFileInfo::exists(path));

    ScheduleEdit fresh;
    combo(fresh, "ScanType")->setCurrentIndex(shownType);
    fresh.selectBlockDefFile();
    fresh.blockFileSelected(path);
    QCOMPARE(edit(fresh, "BlockDefFile")->text(), path);
    QCOMPARE(combo(fresh, "BlockUnit")->currentIndex(), unit);
    // Reading keeps the Blocks box and MeasTimes of the type shown: the file's count and times
    // of that type are kept for its next switch. The other type shows them at once.
    const int blocksBefore = child<QSpinBox>(&fresh, "Blocks")->value();
    const QString timesBefore = edit(fresh, "MeasTimes")->text();
    for (int type : {shownType, 1 - shownType}) {
        combo(line, "ScanType")->setCurrentIndex(type);
        const bool shown = type == shownType;
        if (shown) {
            QCOMPARE(child<QSpinBox>(&fresh, "Blocks")->value(), blocksBefore);
            QCOMPARE(edit(fresh, "MeasTimes")->text(), timesBefore);
        }
        const QString keptTimes =
            type == 0 ? fresh.line()->quickTimes() : fresh.line()->stepTimes();
        combo(fresh, "ScanType")->setCurrentIndex(type);
        const OneBlocks *a = line.currentBlocks();
        const OneBlocks *b = fresh.currentBlocks();
        const int n = child<QSpinBox>(&line, "Blocks")->value();
        if (!shown)
            QCOMPARE(child<QSpinBox>(&fresh, "Blocks")->value(), n);
        QCOMPARE(b->count(), n);
        for (int i = 0; i <= n; ++i) {
            QVERIFY(qAbs(a->row(i)->startEv() - b->row(i)->startEv()) < 1e-6);
            if (i < n) {
                QCOMPARE(b->row(i)->points(), a->row(i)->points());
                QCOMPARE(BlockFile::timeAt(keptTimes, i), line.line()->measTime(i));
                if (!shown)
                    QCOMPARE(fresh.line()->measTime(i), line.line()->measTime(i));
            }
        }
    }
    QVERIFY(fresh.line()->loadBlockDefFile());
    QVERIFY(fresh.line()->blockFileError().isEmpty());
}

void tst_ScheduleEdit::blockFileReadShape()
{
    const QString path = m_dir.filePath(u"read-shape.prm"_s);
    QVERIFY(writeFile(path, "SN 2\nSB R-300 40 1\nSB R-40 300 2\nSB R+50 0 0\n"));
    ScheduleEdit line;
    QVERIFY(line.line()->loadBlockFile(path));
    QCOMPARE(line.line()->stepCount(), 2);
    QCOMPARE(line.line()->stepTimes(), u"1, 2, 0"_s);
    const OneBlocks *set = line.stepBlocks();
    QCOMPARE(set->row(0)->startEv(), 8679.0);
    QCOMPARE(set->row(1)->startEv(), 8939.0);
    QCOMPARE(set->row(2)->startEv(), 9029.0);
    QCOMPARE(set->row(0)->points(), 40);
    QCOMPARE(set->row(1)->points(), 300);
    // The quick set had no lines: its count and times stay.
    QCOMPARE(line.line()->quickCount(), 1);
    QCOMPARE(edit(line, "MeasTimes")->text(), u"300"_s);
    combo(line, "ScanType")->setCurrentIndex(1);
    QCOMPARE(child<QSpinBox>(&line, "Blocks")->value(), 2);
    QCOMPARE(edit(line, "MeasTimes")->text(), u"1, 2, 0"_s);
}

void tst_ScheduleEdit::blockFileUnitLine()
{
    const QString path = m_dir.filePath(u"unit.prm"_s);
    QVERIFY(writeFile(path, "U 1\nQN 1\nQB 8700 100 5\nQB 9500 0 0\n"));
    ScheduleEdit line;
    QVERIFY(line.line()->loadBlockFile(path));
    QCOMPARE(combo(line, "BlockUnit")->currentText(), u"keV"_s);
    QCOMPARE(line.quickBlocks()->row(0)->startEv(), 8700.0);
    QCOMPARE(line.quickBlocks()->row(1)->startEv(), 9500.0);
    QCOMPARE(line.quickBlocks()->row(0)->deltaText(), u"0.008"_s);
    // The quick scan is shown: the file's times are kept for it, MeasTimes stays.
    QCOMPARE(line.line()->quickTimes(), u"5, 0"_s);
    QCOMPARE(edit(line, "MeasTimes")->text(), u"300"_s);
    QCOMPARE(line.line()->measTime(0), 300.0);
}

void tst_ScheduleEdit::blockFileWithoutCounts()
{
    const QString path = m_dir.filePath(u"no-counts.prm"_s);
    QVERIFY(writeFile(path, "# no counts\n\nSB R-300 40 1\nSB R-40 300 2\nSB R+50 30 3\n"
                            "SB R+500 10 4\nSB R+600 0 0\n"));
    ScheduleEdit line;
    QVERIFY(line.line()->loadBlockFile(path));
    QCOMPARE(line.line()->quickCount(), 1);
    QCOMPARE(line.line()->stepCount(), 4);
    QCOMPARE(line.stepBlocks()->row(4)->startEv(), 8979.0 + 600);
}

void tst_ScheduleEdit::blockFileCountOutOfRange()
{
    const QString path = m_dir.filePath(u"count.prm"_s);
    QVERIFY(writeFile(path, "QN 0\nSN 250\nSB R-300 40 1\n"));
    ScheduleEdit line;
    QSignalSpy log(&line, &ScheduleEdit::log);
    QVERIFY(line.line()->loadBlockFile(path));
    QCOMPARE(log.size(), 2);
    QCOMPARE(line.line()->quickCount(), 1);
    QCOMPARE(line.line()->stepCount(), 10);
    combo(line, "ScanType")->setCurrentIndex(1);
    QCOMPARE(child<QSpinBox>(&line, "Blocks")->value(), 10);
}

void tst_ScheduleEdit::blockFile9809LoadsNothing()
{
    const QString path = m_dir.filePath(u"scan.dat"_s);
    QVERIFY(writeFile(path, "  9809     KEK-PF   BL9A\nQN 1\nQB R-100 10 1\nQB R100 0 0\n"));
    ScheduleEdit line;
    const QStringList before = line.toStringList();
    QSignalSpy log(&line, &ScheduleEdit::log);

    line.selectBlockDefFile();
    line.blockFileSelected(path);
    QCOMPARE(edit(line, "BlockDefFile")->text(), path);
    QStringList expected = before;
    expected[14] = path;
    QCOMPARE(line.toStringList(), expected);

    // At run time the executor is told that no blocks came from the file.
    QVERIFY(!line.line()->loadBlockDefFile());
    QVERIFY(line.line()->blockFileError().contains(u"9809"_s));
    QCOMPARE(line.toStringList(), expected);
    QCOMPARE(log.size(), 2);
}

void tst_ScheduleEdit::blockFileFailures()
{
    ScheduleEdit line;
    const QStringList before = line.toStringList();
    QSignalSpy log(&line, &ScheduleEdit::log);

    const QString missing = m_dir.filePath(u"none/such.prm"_s);
    edit(line, "BlockDefFile")->setText(missing);
    QVERIFY(!line.line()->loadBlockDefFile());
    QVERIFY(line.line()->blockFileError().contains(missing));
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.at(0).at(1).value<QColor>(), QColor(Qt::red));

    QVERIFY(!line.line()->saveBlockFile(missing));
    QCOMPARE(log.size(), 2);
    QVERIFY(log.at(1).at(0).toString().contains(missing));
    QVERIFY(!QFileInfo::exists(missing));

    QStringList expected = before;
    expected[14] = missing;
    QCOMPARE(line.toStringList(), expected);

    // An empty file is readable and holds nothing: counts and times stay.
    const QString empty = m_dir.filePath(u"empty.prm"_s);
    QVERIFY(writeFile(empty, ""));
    QVERIFY(line.line()->loadBlockFile(empty));
    expected[14] = missing;
    QCOMPARE(line.toStringList(), expected);

    static const char garbage[] = "\x00\xff\xfeQB\x01 R 9e999 nan\nSN -7\nSB";
    QVERIFY(writeFile(empty, QByteArray(garbage, sizeof garbage - 1)));
    QVERIFY(line.line()->loadBlockFile(empty));
}

void tst_ScheduleEdit::blockFileSaveAddsSuffix()
{
    ScheduleEdit line;
    const QString chosen = m_dir.filePath(u"blocks"_s);
    line.saveBlockDefFile();
    line.blockFileSelected(chosen);
    QCOMPARE(edit(line, "BlockDefFile")->text(), chosen);
    QFile f(chosen + u".prm"_s);
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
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

void tst_ScheduleEdit::blockFileDialog()
{
    ScheduleEdit line;
    edit(line, "BlockDefFile")->setText(u"typed-later.prm"_s);
    child<QPushButton>(&line, "BlockDefFileSave")->click();
    FileSelectDialog *dialog = line.blockFileDialog();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->parentWidget(), static_cast<QWidget *>(&line));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
    QCOMPARE(dialog->nameFilters(),
             (QStringList{u"Block Def (*.prm)"_s, u"9809 (*.dat)"_s, u"any (*, *.*)"_s}));
    // No ROOT_DIR in this configuration: the home folder. The name preselected is the one the
    // line was made with, whenever the dialog is first opened.
    QCOMPARE(dialog->directory().absolutePath(), QDir::home().absolutePath());
    QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), u"MyBlock.prm"_s);

    const QString path = m_dir.filePath(u"from-dialog.prm"_s);
    emit dialog->fileSelected(path);
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(edit(line, "BlockDefFile")->text(), path);

    child<QPushButton>(&line, "BlockDefFileSelect")->click();
    QCOMPARE(line.blockFileDialog(), dialog);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    dialog->hide();
}

void tst_ScheduleEdit::wheelOverUnfocusedFields_data()
{
    QTest::addColumn<QString>("field");
    for (const char *name : {"MeasDark", "Tuning", "MonoCrystal", "ScanType", "MeasMode",
                             "BlockDefType", "StdBlockType", "BlockUnit", "Blocks"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Scrolling a list of lines over a box moves the list and leaves the line as it was; the box
// takes the wheel once the operator has clicked into it.
void tst_ScheduleEdit::wheelOverUnfocusedFields()
{
    QFETCH(QString, field);
    QScrollArea area;
    auto *place = new QWidget;
    auto *layout = new QVBoxLayout(place);
    auto *line = new ScheduleEdit;
    layout->addWidget(line);
    layout->addSpacing(2000);
    area.setWidget(place);
    area.setWidgetResizable(true);
    area.resize(2200, 300);
    // Every box enabled, so that only the wheel rule can keep a value.
    combo(*line, "ScanType")->setCurrentIndex(1);
    combo(*line, "BlockDefType")->setCurrentIndex(2);
    area.show();
    area.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&area));
    const QString before = line->toStringList().join(u'|');

    auto *w = line->findChild<QWidget *>(field);
    QVERIFY(w);
    QVERIFY(w->isEnabled());
    area.ensureWidgetVisible(w);
    QScrollBar *bar = area.verticalScrollBar();
    const int top = bar->value();
    const QPointF centre(w->width() / 2.0, w->height() / 2.0);
    const auto notch = [&](int angle) {
        QWheelEvent e(centre, w->mapToGlobal(centre), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    };
    notch(-120);
    QVERIFY(bar->value() > top);
    QCOMPARE(line->toStringList().join(u'|'), before);

    area.ensureWidgetVisible(w);
    const int scrolled = bar->value();
    w->setFocus();
    QVERIFY(w->hasFocus());
    notch(-120);
    if (line->toStringList().join(u'|') == before)
        notch(120); // the box was at its last item
    QCOMPARE(bar->value(), scrolled);
    QVERIFY(line->toStringList().join(u'|') != before);
}

QTEST_MAIN(tst_ScheduleEdit)
#include "tst_scheduleedit.moc"

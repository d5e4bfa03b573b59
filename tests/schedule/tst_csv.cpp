/*
 * Qt Test cases for reading and writing schedule files as comma-separated text, from splitting a
 * single line up to whole files on disk. Tests build ScheduleLine objects or raw bytes, pass them
 * through Csv, and compare the field texts, the block energies and the messages sent by the log
 * signal. Helpers set fields by name as an operator would, and Lines deletes what was read. The
 * element and option tables must be loaded first, which initTestCase does, and the test files
 * share one temporary directory.
 */
#include "core/configfile.h"
#include "core/csvrecords.h"
#include "core/optiontables.h"
#include "core/units.h"
#include "elements/xraydatabase.h"
#include "schedule/blockset.h"
#include "schedule/csv.h"
#include "schedule/scheduleline.h"

#include "testfiles.h"
#include "testfixtures.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using testsupport::loadElementTable;
using testsupport::readFile;
using testsupport::writeFile;

// 1-based field positions of a record
enum Field {
    // Tests subtract 1 to index a string list, so fields[Element - 1] is item 5 of the record.
    HolderNo = 1,
    SampleId,
    Comment,
    RefSample,
    DataFile,
    Element,
    Edge,
    MeasDark,
    Tuning,
    Crystal,
    ScanType,
    MeasMode,
    BlockDefType,
    StdType,
    BlockDefFile,
    MeasTimes,
    Blocks,
    Unit,
    // Position 19, so mid(0, FirstNode - 1) cuts out the 18 fixed fields. From here each block
    // takes three fields (start, points, delta), and one last field holds the end node: three
    // blocks need 3 * 3 + 1 = 10.
    FirstNode
};

// Owns the lines a test reads, which come without parent.
struct Lines
{
    // readCsv appends to this list. A failing QVERIFY or QCOMPARE returns from the test early, and
    // the destructor still frees the lines then.
    QList<ScheduleLine *> list;
    ~Lines() { qDeleteAll(list); }
};

// The lines saved to a file and read back; *logged counts what the two said.
void saveAndLoad(const QList<ScheduleLine *> &lines, const QString &file, Lines *read, int *logged)
{
    // QVERIFY here leaves only this helper, not the calling test. *logged then keeps the caller's
    // starting value of -1, so the caller's comparison with 0 stops the test.
    Csv csv;
    QSignalSpy spy(&csv, &Csv::log);
    QVERIFY(csv.writeCsv(file, lines));
    QVERIFY(csv.readCsv(file, read->list));
    *logged = int(spy.count());
}

ScheduleLine::Field fieldOf(const char *name)
{
    ScheduleLine::Field f{};
    // A mistyped field name ends the whole test program, so a test can't go on with the
    // value-initialized field.
    if (!ScheduleLine::fieldNamed(QLatin1String(name), &f))
        qFatal("no field %s", name);
    return f;
}

// As the operator does it: new text, then leaving the field.
void type(ScheduleLine *line, const char *name, const QString &text)
{
    line->setText(fieldOf(name), text);
    line->finishEditing(fieldOf(name));
}

void choose(ScheduleLine *line, const char *name, int index)
{
    // The index is the position in the field's list of choices, not the text that is saved.
    line->setIndex(fieldOf(name), index);
}

QString text(ScheduleLine *line, const char *name)
{
    return line->text(fieldOf(name));
}

QString csvRecord(const QStringList &fields)
{
    Csv csv;
    QString out;
    QTextStream s(&out);
    csv.writeCsvLine(s, fields);
    // QTextStream buffers its output, so without the flush the returned string could lack some or
    // all of the record.
    s.flush();
    return out;
}
} // namespace

// Qt Test runs the private slots in the order declared, initTestCase first, and calls each test
// once per row of the slot with the same name plus _data. The tests share m_dir and use fixed file
// names, so a later row finds the files an earlier row left behind.
class tst_Csv : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // If a check in this slot fails, Qt Test skips the remaining tests, so none of them runs
        // with missing tables.
        QVERIFY(loadElementTable());
        QVERIFY(config.readFile(QStringLiteral(TOLVANE_SOURCE_DIR "/config.cfg")));
        // Needs the configuration read above. Tests take labels such as the scan type from these
        // tables, so the records they build match what the reader accepts.
        buildOptionTables(config);
        QVERIFY(m_dir.isValid());
    }

    void readCsvLine_data();
    void readCsvLine();
    void writeCsvLineQuotes();
    void roundTripKeepsLines_data();
    void roundTripKeepsLines();
    void separatorsInTextsComeBack_data();
    void separatorsInTextsComeBack();
    void shortRecordKeepsDefaults();
    void commentLinesAndBlankLinesAreSkipped();
    void holderBeginningWithHashIsAnError();
    void toolFilesLoadAsThePlainFile_data();
    void toolFilesLoadAsThePlainFile();
    void refusedFilesLoadNothing_data();
    void refusedFilesLoadNothing();
    void unclosedQuoteNamesItsLine();
    void pointsWrittenAsDecimals_data();
    void pointsWrittenAsDecimals();
    void fieldTooLongIsAnError();
    void unknownElementIsAnErrorAfterLoading();
    void stepRecordRestoresBlocks_data();
    void stepRecordRestoresBlocks();
    void keVPositionRestoresEv();
    void emptyFileAndEmptySchedule();
    void readingAppends();
    void appendKeepsWhatWasThere();
    void failedSaveKeepsOldFileAndLogs_data();
    void failedSaveKeepsOldFileAndLogs();
    void failedLoadLogsAndAddsNothing();
    void hostileFilesLoad_data();
    void hostileFilesLoad();

private:
    // Only joins the names and creates nothing, which lets tests ask for paths that do not exist.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
};

void tst_Csv::readCsvLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");

    // QString compares null and empty as equal, so this row does not settle which of the two the
    // reader returns for the gap.
    QTest::newRow("empty field kept") << u"a,,b"_s << QStringList{u"a"_s, QString(), u"b"_s};
    // Two fields, not three: a comma at the very end opens no further field, whereas the gap
    // between two commas in the row above counts as one.
    QTest::newRow("trailing comma adds nothing") << u"a,b,"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("empty line has no field") << QString() << QStringList{};
    QTest::newRow("quoted comma") << u"\"x, y\",z"_s << QStringList{u"x, y"_s, u"z"_s};
    // Without the C++ escapes the line is "say ""hi""",1. The outer quotes go, and each inner pair
    // becomes one quote.
    QTest::newRow("doubled quotes")
        << u"\"say \"\"hi\"\"\",1"_s << QStringList{u"say \"hi\""_s, u"1"_s};
    QTest::newRow("blanks are kept") << u" a , b"_s << QStringList{u" a "_s, u" b"_s};
}

void tst_Csv::readCsvLine()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    Csv csv;
    QCOMPARE(csv.readCsvLine(line), fields);
}

void tst_Csv::writeCsvLineQuotes()
{
    // Only a field holding a comma or a quote gets quoted here: d"e becomes "d""e", and the null
    // string leaves nothing between its two commas.
    QCOMPARE(csvRecord({u"a"_s, u"b,c"_s, u"d\"e"_s, QString(), u"f"_s}),
             u"a,\"b,c\",\"d\"\"e\",,f\n"_s);
    // A record without fields is still written as a line of its own.
    QCOMPARE(csvRecord({}), u"\n"_s);
}

void tst_Csv::roundTripKeepsLines_data()
{
    QTest::addColumn<int>("scanType");
    QTest::addColumn<int>("unit");
    // Two scan types times four units give eight rows, named after the unit table.
    for (int scan : {0, 1})
        for (int u = 0; u < 4; ++u)
            QTest::addRow("%s in %s", scan ? "step" : "quick", qPrintable(unitTable[u].name))
                << scan << u;
}

// A line with every field changed, user blocks and a moved end node comes back the same.
void tst_Csv::roundTripKeepsLines()
{
    QFETCH(int, scanType);
    QFETCH(int, unit);

    auto *line = new ScheduleLine;
    Lines written;
    // The list now owns both lines. The second stays untouched, so the round trip also covers a
    // line made of defaults.
    written.list << line << new ScheduleLine;
    type(line, "HolderNo", u"7"_s);
    type(line, "SampleId", u"S 42"_s);
    type(line, "Comment", u"Cu, \"foil\" 5 um"_s);
    type(line, "RefSample", u"ref,1"_s);
    // Atomic number 29 is copper, whose K edge at 8979 eV is the reference for the relative
    // position typed below.
    type(line, "TargetElm", u"29"_s);
    type(line, "TargetCore", u"K"_s);
    choose(line, "MeasDark", 1);
    choose(line, "Tuning", 2);
    choose(line, "MonoCrystal", 1);
    choose(line, "ScanType", scanType);
    if (scanType == 1)
        choose(line, "MeasMode", 1);
    choose(line, "BlockDefType", 2);
    choose(line, "StdBlockType", 1);
    line->setBlocks(scanType == 1 ? 3 : 2);
    type(line, "MeasTimes", u"2, 4"_s);
    // Fetched after the scan type is chosen, because currentBlocks() follows that choice: for a
    // step scan it is the set stepBlocks() returns.
    BlockSet *set = &line->currentBlocks();
    // n blocks have n + 1 nodes, numbered from 0, so index n is the end node.
    const int n = set->count();
    set->setStartPosText(n, u"R+700"_s); // end node off the standard layout
    set->setPointsText(0, u"123"_s);
    // Changed only after the offset is typed, so R+700 means 8979 + 700 = 9679 eV in every row,
    // whatever unit the file is written in.
    choose(line, "BlockUnit", unit);

    Lines read;
    // A value the spy can't report, so a helper that stopped early is not mistaken for a silent
    // save and load.
    int logged = -1;
    saveAndLoad(written.list, path(u"trip.csv"_s), &read, &logged);
    QCOMPARE(logged, 0);
    QCOMPARE(read.list.size(), 2);

    for (int k = 0; k < 2; ++k) {
        ScheduleLine *a = written.list.at(k);
        ScheduleLine *b = read.list.at(k);
        const QStringList fa = a->toStringList();
        const QStringList fb = b->toStringList();
        QCOMPARE(fb.size(), fa.size());
        // The 18 fixed fields must match as text in each unit. The node fields are compared one by
        // one below, because some units round them.
        QCOMPARE(fb.mid(0, FirstNode - 1), fa.mid(0, FirstNode - 1));
        const BlockSet *sa = &a->currentBlocks();
        const BlockSet *sb = &b->currentBlocks();
        QCOMPARE(sb->count(), sa->count());
        // Runs up to and including count(), since the end node has a position but no points.
        for (int i = 0; i <= sa->count(); ++i) {
            // The tolerance leaves room for positions saved with 6 digits. Near 9 keV a wavelength
            // is about 1.38 A, and rounding it by at most 0.000005 A shifts the energy by roughly
            // 0.03 eV.
            QVERIFY2(qAbs(sb->startEv(i) - sa->startEv(i)) < 0.05,
                     qPrintable(u"line %1 node %2: %3 vs %4"_s.arg(k)
                                    .arg(i)
                                    .arg(sb->startEv(i))
                                    .arg(sa->startEv(i))));
            QCOMPARE(sb->startPosText(i), sa->startPosText(i));
            // Positions as shown carry 6 digits; in A and deg the truncating points/delta
            // chain may then settle one point lower.
            if (i < sa->count())
                QVERIFY2(qAbs(sb->points(i) - sa->points(i)) <= (unit < 2 ? 0 : 1),
                         qPrintable(u"line %1 block %2: %3 points vs %4"_s.arg(k)
                                        .arg(i)
                                        .arg(sb->points(i))
                                        .arg(sa->points(i))));
        }
        if (unit < 2) // positions exact: every text comes back
            QCOMPARE(fb, fa);
    }
    QCOMPARE(text(read.list.first(), "Comment"), u"Cu, \"foil\" 5 um"_s);
    // Checks the end node against a fixed number, since the loop above only shows that both lines
    // agree with each other.
    QVERIFY(qAbs(read.list.first()->currentBlocks().startEv(n) - (8979.0 + 700)) < 0.05);
}

void tst_Csv::separatorsInTextsComeBack_data()
{
    QTest::addColumn<QString>("text");
    // The text goes into two fields, so the record holds 2 * 41 = 82 semicolons, or 2 * 30 = 60
    // tabs in the next row. A reader that guesses the separator by counting characters must not be
    // misled by them.
    QTest::newRow("semicolons") << QString(40, u';') + u"4;2"_s;
    QTest::newRow("tabs") << u"a\tb"_s.repeated(30);
}

// A file this program saved loads again, however many of another separator its texts hold.
void tst_Csv::separatorsInTextsComeBack()
{
    QFETCH(QString, text);
    Lines written;
    auto *line = new ScheduleLine;
    written.list << line;
    type(line, "HolderNo", u"1"_s);
    type(line, "SampleId", text);
    type(line, "Comment", text);

    Lines read;
    int logged = -1;
    saveAndLoad(written.list, path(u"separators.csv"_s), &read, &logged);
    QCOMPARE(logged, 0);
    QCOMPARE(read.list.size(), 1);
    QCOMPARE(read.list.first()->toStringList(), line->toStringList());
}

void tst_Csv::shortRecordKeepsDefaults()
{
    const QString file = path(u"short.csv"_s);
    QVERIFY(writeFile(file, "5,A1\n"));
    Csv csv;
    Lines read;
    QVERIFY(csv.readCsv(file, read.list));
    QCOMPARE(read.list.size(), 1);

    ScheduleLine fresh;
    const QStringList want = fresh.toStringList();
    const QStringList got = read.list.first()->toStringList();
    QCOMPARE(got.value(0), u"5"_s);
    QCOMPARE(got.value(1), u"A1"_s);
    // Everything after the two fields given must equal a fresh line: fields missing from a record
    // keep their defaults instead of being cleared.
    QCOMPARE(got.mid(2), want.mid(2));
    QVERIFY(!read.list.first()->hasErrors());
}

void tst_Csv::commentLinesAndBlankLinesAreSkipped()
{
    const QString file = path(u"comment.csv"_s);
    // Four text lines but one record: the first and last begin with #, the second is blank. A #
    // alone in the first field is enough to make a comment.
    QVERIFY(writeFile(file, "#HolderNo,SampleId\n\n3,B2\n#,4\n"));
    Csv csv;
    Lines read;
    QVERIFY(csv.readCsv(file, read.list));
    QCOMPARE(read.list.size(), 1);
    QCOMPARE(text(read.list.first(), "HolderNo"), u"3"_s);
}

// A holder such as "#3" cannot be stored: every CSV reader takes the record for a comment once
// it is unquoted. The line says so, and so does the save.
void tst_Csv::holderBeginningWithHashIsAnError()
{
    Lines lines;
    lines.list << new ScheduleLine << new ScheduleLine;
    type(lines.list.at(0), "HolderNo", u"#3"_s);
    type(lines.list.at(1), "HolderNo", u"4"_s);
    QVERIFY(lines.list.at(0)->hasErrors());
    // value(0) gives an empty string for an empty list, so a missing message fails the comparison
    // instead of asserting inside QList.
    QCOMPARE(lines.list.at(0)->errorMessages().value(0),
             u"Holder No. must not begin with \"#\": the schedule file would read the line as a "
             "comment."_s);

    const QString file = path(u"hash.csv"_s);
    Csv csv;
    QSignalSpy logged(&csv, &Csv::log);
    QVERIFY(csv.writeCsv(file, lines.list));
    QCOMPARE(logged.count(), 1);
    QVERIFY(logged.first().at(0).toString().startsWith(u"Line 1:"_s));

    Lines read;
    QVERIFY(csv.readCsv(file, read.list));
    QCOMPARE(read.list.size(), 1);
    QCOMPARE(text(read.list.at(0), "HolderNo"), u"4"_s);
}

void tst_Csv::unknownElementIsAnErrorAfterLoading()
{
    ScheduleLine fresh;
    QStringList fields = fresh.toStringList();
    fields[HolderNo - 1] = u"1"_s;
    fields[Element - 1] = u"Xx"_s;
    const QString file = path(u"xx.csv"_s);
    QVERIFY(writeFile(file, csvRecord(fields).toUtf8()));

    Csv csv;
    Lines read;
    // An unknown element does not make the load fail. The line is added with its element empty,
    // and the error shows up on the line itself.
    QVERIFY(csv.readCsv(file, read.list));
    QCOMPARE(read.list.size(), 1);
    ScheduleLine *line = read.list.first();
    QCOMPARE(text(line, "TargetElm"), QString());
    QVERIFY(line->hasErrors());
    QVERIFY(line->errorMessages().contains(u"Target Element must be specified."_s));
}

void tst_Csv::stepRecordRestoresBlocks_data()
{
    QTest::addColumn<bool>("withEndNode");
    QTest::newRow("with end-node field") << true;
    QTest::newRow("without end-node field") << false;
}

void tst_Csv::stepRecordRestoresBlocks()
{
    QFETCH(bool, withEndNode);

    ScheduleLine fresh;
    // Labels are taken from the option tables rather than spelled out, so the record uses the
    // wording the reader looks up.
    const QString step = scanTypeChoices.labels.value(1);
    const QString user = blockSetupChoices.labels.value(2);
    // Drops the node fields of the default line, so the ones appended below start at position 19.
    QStringList fields = fresh.toStringList().mid(0, FirstNode - 1);
    fields[HolderNo - 1] = u"2"_s;
    fields[ScanType - 1] = step;
    fields[BlockDefType - 1] = user;
    // Contains commas, so csvRecord() quotes it, and it must come back as one field.
    fields[MeasTimes - 1] = u"1,2,3"_s;
    fields[Blocks - 1] = u"3"_s;
    // Three blocks of start, points and delta. The first two agree with their nodes: R-40 is 8979
    // - 40 = 8939, (8939 - 8679) / 40 = 6.5 and (9029 - 8939) / 300 = 0.3. The third delta of 10
    // does not fit 45 points, which shows below which value wins.
    fields << u"8679"_s << u"40"_s << u"6.5"_s << u"R-40"_s << u"300"_s << u"0.3"_s << u"9029"_s
           << u"45"_s << u"10"_s;
    if (withEndNode)
        fields << u"9579"_s;

    const QString file = path(u"step.csv"_s);
    QVERIFY(writeFile(file, csvRecord(fields).toUtf8()));
    Csv csv;
    Lines read;
    QVERIFY(csv.readCsv(file, read.list));
    QCOMPARE(read.list.size(), 1);
    ScheduleLine *line = read.list.first();

    BlockSet *set = &line->currentBlocks();
    // Compares addresses: the values must land in the step set itself, not in a set for another
    // scan type.
    QCOMPARE(set, &line->stepBlocks());
    QCOMPARE(set->count(), 3);
    QCOMPARE(line->blocks(), 3);
    QCOMPARE(set->startEv(0), 8679.0);
    QCOMPARE(set->startEv(1), 8939.0);
    QVERIFY(set->isRelative(1));
    QCOMPARE(set->startEv(2), 9029.0);
    // Without the last field, the end node stays where a fresh step set has it.
    const double end = withEndNode ? 9579.0 : fresh.stepBlocks().startEv(3);
    QCOMPARE(set->startEv(3), end);
    QCOMPARE(set->points(0), 40);
    QCOMPARE(set->points(1), 300);
    QCOMPARE(set->points(2), 45);
    // Positions and points take precedence over the stored delta. With the end at 9579 this is 550
    // / 45 = 12.2222, not the 10 in the file.
    QCOMPARE(set->deltaText(2), QString::number((end - 9029) / 45, 'g', 6));
    QCOMPARE(text(line, "MeasTimes"), u"1,2,3"_s);
}

void tst_Csv::keVPositionRestoresEv()
{
    ScheduleLine fresh;
    QStringList fields = fresh.toStringList().mid(0, FirstNode - 1);
    fields[BlockDefType - 1] = blockSetupChoices.labels.value(2);
    fields[Blocks - 1] = u"1"_s;
    fields[Unit - 1] = u"keV"_s;
    // The numbers agree with each other: (10.079 - 8.679) / 100 = 0.014 keV, so the delta text
    // must survive unchanged.
    fields << u"8.679"_s << u"100"_s << u"0.014"_s << u"10.079"_s;

    const QString file = path(u"kev.csv"_s);
    QVERIFY(writeFile(file, csvRecord(fields).toUtf8()));
    Csv csv;
    Lines read;
    QVERIFY(csv.readCsv(file, read.list));
    QCOMPARE(read.list.size(), 1);
    const BlockSet *set = &read.list.first()->currentBlocks();
    QCOMPARE(set->unit(), 1);
    // QCOMPARE compares doubles with a small relative tolerance, so rounding in the step from
    // 8.679 keV to 8679 eV does no harm.
    QCOMPARE(set->startEv(0), 8679.0);
    QCOMPARE(set->startEv(1), 10079.0);
    QCOMPARE(set->points(0), 100);
    QCOMPARE(set->deltaText(0), u"0.014"_s);
}

void tst_Csv::emptyFileAndEmptySchedule()
{
    const QString file = path(u"empty.csv"_s);
    // Old content shows that saving an empty schedule empties the file rather than leaving it
    // alone.
    QVERIFY(writeFile(file, "previous content\n"));
    Csv csv;
    QVERIFY(csv.writeCsv(file, QList<ScheduleLine *>()));
    QCOMPARE(readFile(file), QByteArray());

    Lines read;
    QVERIFY(csv.readCsv(file, read.list));
    QVERIFY(read.list.isEmpty());
}

void tst_Csv::readingAppends()
{
    const QString file = path(u"two.csv"_s);
    QVERIFY(writeFile(file, "1,A\n2,B\n"));
    Csv csv;
    Lines read;
    read.list << new ScheduleLine;
    // The pointer is kept to show that the line already in the list stays the same object in first
    // place, with the two new ones behind it.
    ScheduleLine *kept = read.list.first();
    QVERIFY(csv.readCsv(file, read.list));
    QCOMPARE(read.list.size(), 3);
    QCOMPARE(read.list.first(), kept);
    QCOMPARE(text(read.list.at(2), "SampleId"), u"B"_s);
}

void tst_Csv::appendKeepsWhatWasThere()
{
    const QString file = path(u"append.csv"_s);
    QVERIFY(writeFile(file, "1,first")); // no line end at the end
    // The append has to end this line first; otherwise the new record would run on from "first"
    // and the file would hold one record instead of two.
    Lines lines;
    lines.list << new ScheduleLine;
    type(lines.list.first(), "HolderNo", u"2"_s);
    Csv csv;
    QVERIFY(csv.appendCsv(file, lines.list));
    // Appending to a file that does not exist creates it.
    QVERIFY(csv.appendCsv(path(u"new-by-append.csv"_s), lines.list));

    Lines read;
    QVERIFY(csv.readCsv(file, read.list));
    QCOMPARE(read.list.size(), 2);
    QCOMPARE(text(read.list.at(0), "SampleId"), u"first"_s);
    QCOMPARE(read.list.at(1)->toStringList(), lines.list.first()->toStringList());
    // Reads into the same list, so the one record here brings the two lines already read to three.
    QVERIFY(csv.readCsv(path(u"new-by-append.csv"_s), read.list));
    QCOMPARE(read.list.size(), 3);
}

void tst_Csv::failedSaveKeepsOldFileAndLogs_data()
{
    QTest::addColumn<bool>("append");
    QTest::newRow("write") << false;
    QTest::newRow("append") << true;
}

void tst_Csv::failedSaveKeepsOldFileAndLogs()
{
    QFETCH(bool, append);
    Lines lines;
    lines.list << new ScheduleLine;
    Csv csv;
    QSignalSpy logged(&csv, &Csv::log);

    const QString missing = path(u"no-such-dir/s.csv"_s);
    // The directory is missing, so neither way of saving can create the file, and neither may
    // create the directory.
    QVERIFY(!(append ? csv.appendCsv(missing, lines.list) : csv.writeCsv(missing, lines.list)));
    QCOMPARE(logged.count(), 1);
    QVERIFY2(logged.first().at(0).toString().contains(missing),
             qPrintable(logged.first().at(0).toString()));
    QCOMPARE(logged.first().at(1).value<Severity>(), Severity::Error);
    QVERIFY(!QFile::exists(missing));

    // The target is taken by a directory: nothing replaces it.
    const QString taken = path(u"taken.csv"_s);
    // The result is ignored on purpose of the second row: the directory is left over from the
    // first row, so mkdir returns false there.
    QDir(m_dir.path()).mkdir(u"taken.csv"_s);
    QVERIFY(!(append ? csv.appendCsv(taken, lines.list) : csv.writeCsv(taken, lines.list)));
    QCOMPARE(logged.count(), 2);
    QVERIFY(QFileInfo(taken).isDir());
}

void tst_Csv::failedLoadLogsAndAddsNothing()
{
    Csv csv;
    QSignalSpy logged(&csv, &Csv::log);
    Lines read;
    read.list << new ScheduleLine;
    const QString missing = path(u"missing.csv"_s);
    QVERIFY(!csv.readCsv(missing, read.list));
    QCOMPARE(read.list.size(), 1);
    QCOMPARE(logged.count(), 1);
    QVERIFY(logged.first().at(0).toString().contains(missing));

    QVERIFY(!csv.readCsv(m_dir.path(), read.list)); // a directory
    QCOMPARE(read.list.size(), 1);
    QCOMPARE(logged.count(), 2);

    // A device has no end to read to: refused at once, not read until memory runs out.
    QVERIFY(!csv.readCsv(u"/dev/zero"_s, read.list));
    QCOMPARE(read.list.size(), 1);
    QCOMPARE(logged.count(), 3);
    // The wording tells this refusal apart from a plain failure to open the path.
    QVERIFY(logged.last().at(0).toString().contains(u"not a regular file"_s));
}

void tst_Csv::hostileFilesLoad_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("records");

    QByteArray garbage(8 * 1024, '\0');
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator rng(5101);
    for (char &c : garbage)
        c = char(rng.bounded(256));
    // A record count of -1 means that the load may succeed or fail; only the later checks apply.
    QTest::newRow("binary garbage") << garbage << -1;

    // The 18 fixed fields announce 10 blocks, which take 3 * 10 + 1 = 31 node fields. The 5000
    // numbers go far beyond that.
    QByteArray wide("1,S,c,r,f,Cu,K,-,-,-,Step,Trans,user,XAFS,b.prm,1,10,eV");
    for (int i = 0; i < 5000; ++i)
        wide += "," + QByteArray::number(8000 + i);
    QTest::newRow("thousands of fields") << wide + "\n" << 1;

    // 1e999 is beyond the range of a double, 99999999999 beyond a 32-bit int, while 2147483647 is
    // the largest such int and 1e-320 is a denormal double.
    QTest::newRow("huge numbers")
        << "1e999,S,c,r,f,Cu,K,-,-,-,Step,Trans,user,XAFS,b.prm,1e999,99999999999,eV,"
           "1e308,2147483647,1e-320,-1e308,99999999999,1e308\n"_ba
        << 1;
    // Non-finite values appear both as absolute positions and after the R of a relative one.
    QTest::newRow("NaN and infinities")
        << "1,S,c,r,f,Cu,K,-,-,-,Quick,Trans,user,XAFS,b.prm,nan,1,deg,nan,nan,nan,inf\n"
           "2,S,c,r,f,Cu,K,-,-,-,Step,Trans,user,XAFS,b.prm,inf,2,A,Rnan,5,inf,R-inf,0,nan,0\n"_ba
        << 2;
    // -2147483648 is the smallest 32-bit int; its negation does not fit the type.
    QTest::newRow("negative counts")
        << "1,S,c,r,f,Cu,K,-,-,-,Step,Trans,user,XAFS,b.prm,-1,-5,keV,1,-40,-1,2\n"
           "2,S,c,r,f,Cu,K,-,-,-,Step,Trans,user,XAFS,b.prm,1,-2147483648,eV\n"_ba
        << 2;
    QTest::newRow("count above the spin box")
        << "1,S,c,r,f,Cu,K,-,-,-,Step,Trans,user,XAFS,b.prm,1,11,eV,1,2,3,4,5,6\n"_ba << 1;
    QTest::newRow("unknown edge and unit")
        << "1,S,c,r,f,He,L3,-,-,Si999,Scan?,x,y,z,b.prm,1,1,furlong,1,2,3\n"_ba << 1;
    QTest::newRow("unterminated quote") << "1,\"S,c,r\n\"\"\"\n"_ba << -1;
}

void tst_Csv::hostileFilesLoad()
{
    QFETCH(QByteArray, content);
    QFETCH(int, records);

    const QString file = path(u"hostile.csv"_s);
    QVERIFY(writeFile(file, content));
    Csv csv;
    Lines read;
    // Garbage may be refused as text of no known encoding; what loads is checked below.
    const bool loaded = csv.readCsv(file, read.list);
    if (records >= 0) {
        QVERIFY(loaded);
        QCOMPARE(read.list.size(), records);
    }
    QCOMPARE(readFile(file), content); // a load never rewrites the file
    for (ScheduleLine *line : std::as_const(read.list)) {
        // Called for its effect on odd values: checking a line must cope with whatever the load
        // left in it.
        line->checkValues();
        const BlockSet *set = &line->currentBlocks();
        // However large or negative the count in the file, the set must end up with between 1 and
        // maxBlocks() blocks, since loops over the nodes rely on it.
        QVERIFY(set->count() >= 1 && set->count() <= set->maxBlocks());
        const QStringList fields = line->toStringList();
        QVERIFY(fields.size() >= FirstNode - 1);
    }
    // What was read can be written again.
    QVERIFY(csv.writeCsv(path(u"hostile-out.csv"_s), read.list));
}

namespace {

// A line as the comparisons see it: fields 1 to 18 as texts, then per node of the blocks its
// energy and the points and delta shown (positions as typed may differ: "8959.0", "8959").
QStringList comparable(ScheduleLine *line)
{
    QStringList out = line->toStringList().mid(0, FirstNode - 1);
    const BlockSet *set = &line->currentBlocks();
    for (int i = 0; i <= set->count(); ++i) {
        out << QString::number(set->startEv(i), 'g', 12);
        // The end node adds only its energy, so a line with three blocks gives 18 + 3 * 3 + 1 = 28
        // texts.
        if (i < set->count())
            out << set->pointsText(i) << set->deltaText(i);
    }
    return out;
}

QString fixture(const QString &name)
{
    // QFINDTESTDATA returns an empty string when the file is not found, which callers have to
    // check.
    return QFINDTESTDATA(u"data/spreadsheets/"_s + name);
}

} // namespace

void tst_Csv::toolFilesLoadAsThePlainFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("notices"); // what the log must say, in order

    const QString empty = u": 1 empty records skipped."_s;
    // Where both notices are expected, this one comes first: the encoding is settled before
    // records are counted.
    const QString sjis = u"is not UTF-8 text; it is read as Shift-JIS (CP932)."_s;
    QTest::newRow("LibreOffice, rows padded") << u"libreoffice.csv"_s << QStringList{empty};
    QTest::newRow("LibreOffice, text cells quoted")
        << u"libreoffice-quote-all.csv"_s << QStringList{empty};
    QTest::newRow("LibreOffice, Shift-JIS")
        << u"libreoffice-sjis.csv"_s << QStringList{sjis, empty};
    QTest::newRow("Python csv, QUOTE_ALL and CRLF") << u"python-quote-all.csv"_s << QStringList{};
    QTest::newRow("Python csv, CR line ends") << u"python-cr.csv"_s << QStringList{};
    QTest::newRow("Python csv, CP932 with LF") << u"python-cp932-lf.csv"_s << QStringList{sjis};
    QTest::newRow("Python csv, CP932 with CRLF") << u"python-cp932-crlf.csv"_s << QStringList{sjis};
    QTest::newRow("pandas, header and integer columns with gaps")
        << u"pandas-gaps.csv"_s
        << QStringList{u", line 1: the header row (field names) is skipped."_s};
}

// Files as spreadsheets and scripts write them hold the schedule of plain.csv: every line loads
// as that file's does, and saving them writes what saving plain.csv writes.
void tst_Csv::toolFilesLoadAsThePlainFile()
{
    QFETCH(QString, file);
    QFETCH(QStringList, notices);

    Csv csv;
    Lines plain;
    QVERIFY(csv.readCsv(fixture(u"plain.csv"_s), plain.list));
    QCOMPARE(plain.list.size(), 4);

    const QString source = fixture(file);
    QVERIFY(!source.isEmpty());
    const QByteArray before = readFile(source);
    // Created after plain.csv is loaded, so only messages about the tool's file are counted.
    QSignalSpy logged(&csv, &Csv::log);
    Lines read;
    QVERIFY(csv.readCsv(source, read.list));
    QCOMPARE(readFile(source), before);
    QStringList said;
    for (const QList<QVariant> &args : std::as_const(logged))
        said << args.at(0).toString();
    // Must come before the loop, which indexes both lists by the same number.
    QCOMPARE(said.size(), notices.size());
    for (int i = 0; i < notices.size(); ++i)
        QVERIFY2(said.at(i).contains(notices.at(i)), qPrintable(said.at(i)));

    QCOMPARE(read.list.size(), plain.list.size());
    for (int k = 0; k < plain.list.size(); ++k) {
        QCOMPARE(comparable(read.list.at(k)), comparable(plain.list.at(k)));
        QCOMPARE(read.list.at(k)->hasErrors(), plain.list.at(k)->hasErrors());
    }

    // Saved, it is the plain schedule, in UTF-8.
    QVERIFY(csv.writeCsv(path(u"from-tool.csv"_s), read.list));
    QVERIFY(csv.writeCsv(path(u"from-plain.csv"_s), plain.list));
    Lines again;
    QVERIFY(csv.readCsv(path(u"from-tool.csv"_s), again.list));
    QCOMPARE(again.list.size(), plain.list.size());
    for (int k = 0; k < plain.list.size(); ++k)
        QCOMPARE(comparable(again.list.at(k)), comparable(plain.list.at(k)));
    QCOMPARE(QString::fromUtf8(readFile(path(u"from-tool.csv"_s))).size() > 0, true);
    // Looks for the UTF-8 bytes of the Japanese text, so a file read as Shift-JIS must be saved in
    // UTF-8 too.
    QVERIFY(readFile(path(u"from-tool.csv"_s)).contains(u"ゼオライト"_s.toUtf8()));
}

void tst_Csv::refusedFilesLoadNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content"); // when there is no fixture file
    QTest::addColumn<QString>("message");

    QTest::newRow("LibreOffice, semicolons")
        << u"libreoffice-semicolon.csv"_s << QByteArray()
        << u"its fields are separated by semicolons (;), not by commas; nothing is loaded."_s;
    QTest::newRow("LibreOffice, tabs")
        << u"libreoffice-tab.csv"_s << QByteArray()
        << u"its fields are separated by tabs, not by commas; nothing is loaded."_s;
    QTest::newRow("Latin-1 bytes") << QString() << "1,ok\n2,caf\xE9\n3,x\n"_ba
                                   << u"line 2 is neither UTF-8 nor Shift-JIS (CP932) text"_s;
}

void tst_Csv::refusedFilesLoadNothing()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    QString source = file.isEmpty() ? QString() : fixture(file);
    // A fixture that is not found also ends up here, with empty content. An empty file loads
    // without error, so the test then fails at the refusal check.
    if (source.isEmpty()) {
        source = path(u"refused.csv"_s);
        QVERIFY(writeFile(source, content));
    }
    const QByteArray before = readFile(source);
    Csv csv;
    QSignalSpy logged(&csv, &Csv::log);
    Lines read;
    read.list << new ScheduleLine;
    QVERIFY(!csv.readCsv(source, read.list));
    // The line put in beforehand is still the only one: a refused file leaves no partial result,
    // even when its first lines were readable.
    QCOMPARE(read.list.size(), 1);
    QCOMPARE(logged.count(), 1);
    QVERIFY2(logged.first().at(0).toString().contains(message),
             qPrintable(logged.first().at(0).toString()));
    QCOMPARE(logged.first().at(1).value<Severity>(), Severity::Error);
    QCOMPARE(readFile(source), before);
}

void tst_Csv::unclosedQuoteNamesItsLine()
{
    const QString file = path(u"unclosed.csv"_s);
    QVERIFY(writeFile(file, "1,A\n2,\"never closed,x\n3,C\n"));
    Csv csv;
    QSignalSpy logged(&csv, &Csv::log);
    Lines read;
    QVERIFY(csv.readCsv(file, read.list));
    QCOMPARE(read.list.size(), 2);
    QCOMPARE(text(read.list.at(1), "SampleId"), u"C"_s);
    QCOMPARE(logged.count(), 1);
    QCOMPARE(logged.first().at(0).toString(),
             file + u", line 2: a quote opened here is never closed; this record is not loaded."_s);
}

void tst_Csv::pointsWrittenAsDecimals_data()
{
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("expected");

    // 260 eV wide with delta 6.6: points taken from the delta settle at 36 (each derived
    // value is re-derived, truncating 39, 38, ... until the texts stop changing).
    QTest::newRow("integer") << u"40"_s << u"1"_s << 40;
    QTest::newRow("integral decimal") << u"40.0"_s << u"1.0"_s << 40;
    QTest::newRow("exponent") << u"4.0E+01"_s << u"1e0"_s << 40;
    QTest::newRow("not integral: from the delta as before") << u"40.5"_s << u"1"_s << 36;
}

void tst_Csv::pointsWrittenAsDecimals()
{
    QFETCH(QString, points);
    QFETCH(QString, count);
    QFETCH(int, expected);

    const QString file = path(u"decimals.csv"_s);
    // The stored delta of 6.6 deliberately differs from 260 / 40 = 6.5, so the resulting points
    // show whether the points field or the delta was used. Passing both values to one arg() call
    // fills %1 and %2 in a single pass.
    QVERIFY(writeFile(file, u"1,S,c,,f.dat,Cu,K,-,-,-,Step,Trans,user,XAFS,b.prm,1,%1,eV,8679,%2,"
                            "6.6,8939\n"_s.arg(count, points)
                                .toUtf8()));
    Csv csv;
    Lines read;
    QVERIFY(csv.readCsv(file, read.list));
    QCOMPARE(read.list.size(), 1);
    const BlockSet *set = &read.list.first()->currentBlocks();
    QCOMPARE(set->count(), 1);
    QCOMPARE(set->points(0), expected);
}

void tst_Csv::fieldTooLongIsAnError()
{
    const QString file = path(u"long.csv"_s);
    // Ten characters over the limit, so the field is cut while the record still loads.
    const QString comment(CsvRecords::maxFieldLength + 10, u'x');
    QVERIFY(writeFile(file, u"1,S,%1,,f.dat,Cu,K\n"_s.arg(comment).toUtf8()));
    Csv csv;
    Lines read;
    QVERIFY(csv.readCsv(file, read.list));
    QCOMPARE(read.list.size(), 1);
    ScheduleLine *line = read.list.first();
    QVERIFY(line->hasErrors());
    // Compares the whole list, so the cut must be the line's only error.
    QCOMPARE(line->errorMessages(),
             QStringList{u"Field 3 of the schedule file is longer than 32767 characters and was "
                         "cut."_s});
    // Typing new text replaces the cut value, and the error has to go with it; otherwise the line
    // would stay marked as faulty.
    type(line, "Comment", u"short"_s);
    QVERIFY(!line->hasErrors());
}

// Runs with a QCoreApplication, so no display is needed. The include below brings in the moc
// output, which a Q_OBJECT class defined in a .cpp file needs in order to link.
QTEST_GUILESS_MAIN(tst_Csv)
#include "tst_csv.moc"

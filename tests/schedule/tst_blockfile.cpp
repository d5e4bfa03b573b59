/*
 * Puts text through BlockFile::read and block sets through BlockFile::write, mostly by way of
 * files in one temporary directory, and also checks the time lookup and the 9809 test. A read
 * yields two separate parts, quick and step, which are compared with an expected record. For
 * writing, block sets are filled from standard layouts and turned into rows; the round trip then
 * loads the file into fresh sets. The element table is loaded once at the start, while the global
 * spacing behind the deg conversions is set again before each test and data row.
 */
#include "core/units.h"
#include "elements/xraydatabase.h"
#include "schedule/blockfile.h"
#include "schedule/blockset.h"
#include "schedule/stdblocks.h"

#include "testfiles.h"
#include "testfixtures.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using testsupport::loadElementTable;
using testsupport::readFile;
using testsupport::writeFile;

constexpr double cuK = 8979; // eV

std::unique_ptr<BlockSet> makeSet(int unit = 0)
{
    auto set = std::make_unique<BlockSet>(10);
    set->setEdge(cuK);
    set->setUnit(unit);
    return set;
}

void loadLayout(BlockSet &set, const StdLayout &layout)
{
    // The point list is left empty, so the points follow from the deltas: 260 eV at 6.5 gives the
    // 40 points seen in the written file.
    set.setBlocks(layout.blocks, layout.nodes, {}, layout.deltas);
}

// Positions compare as numbers where both are numbers ("8679" and "8679.000000001").
bool samePositions(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        bool okA = false, okB = false;
        const double x = a.at(i).toDouble(&okA), y = b.at(i).toDouble(&okB);
        // The tolerance follows b, the expected text; at 8679 it is about 0.0087 eV. If either
        // side is not a number, as with R-300, the texts must match exactly, including the case of
        // the R.
        if (okA && okB ? qAbs(x - y) > 1e-6 * qMax(1.0, qAbs(y)) : a.at(i) != b.at(i))
            return false;
    }
    return true;
}

// Mirrors one half of a read result. The defaults describe a set the file says nothing about: no
// count and three empty lists.
struct Expected
{
    Expected(bool withCount = false, int blockCount = 0, const QStringList &startList = {},
             const QList<int> &pointList = {}, const QStringList &timeList = {})
        : hasCount(withCount)
        , count(blockCount)
        , starts(startList)
        , points(pointList)
        , times(timeList)
    {
    }
    bool hasCount;
    int count;
    QStringList starts;
    QList<int> points;
    QStringList times;
};

// A failed check returns from this helper only, so read() still goes on to compare the step part
// and can report both mismatches.
void compareSet(const BlockFile::SetData &got, const Expected &want)
{
    QCOMPARE(got.hasCount, want.hasCount);
    if (want.hasCount)
        QCOMPARE(got.count, want.count);
    QVERIFY2(samePositions(got.starts, want.starts), qPrintable(got.starts.join(u' ')));
    QCOMPARE(got.points, want.points);
    QCOMPARE(got.times, want.times);
}
} // namespace

// Lets QTest keep Expected in a data column. It stands outside the anonymous namespace because the
// macro specialises a global Qt template.
Q_DECLARE_METATYPE(Expected)

class tst_BlockFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(loadElementTable());
        QVERIFY(m_dir.isValid());
    }
    // Runs before each test and data row. The spacing is shared global state; with 3.13553 the
    // copper edge lies at 12.7202 deg.
    void init() { units.d = 3.13553; }

    void read_data();
    void read();
    void readFailsWithReason_data();
    void readFailsWithReason();
    void writeGivesTheKnownLayout();
    void writeAddsSuffixOnlyWhenMissing();
    void writeFailsWithReason();
    void roundTripKeepsBlocks_data();
    void roundTripKeepsBlocks();
    void timeAt_data();
    void timeAt();
    void check9809_data();
    void check9809();
    void hostileFilesLoad_data();
    void hostileFilesLoad();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void tst_BlockFile::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("unit"); // -1: no valid "U" line
    QTest::addColumn<Expected>("quick");
    QTest::addColumn<Expected>("step");
    QTest::addColumn<int>("messages");

    // Read shape: keyword, position, points, time. SN 2 goes with three node lines, as the last
    // one only marks the end of the second block and carries zeros.
    QTest::newRow("read shape, relative eV")
        << "SN 2\nSB R-300 40 1\nSB R-40 300 2\nSB R+50 0 0\n"_ba << -1 << Expected{}
        << Expected{true,
                    2,
                    {u"R-300"_s, u"R-40"_s, u"R+50"_s},
                    {40, 300, 0},
                    {u"1"_s, u"2"_s, u"0"_s}}
        << 0;
    // U 1 means keV, yet 8679 comes back unscaled, because only lines with an index take their
    // position in the file's unit. The lower-case r is passed on as typed.
    QTest::newRow("read shape stays eV under U 1")
        << "U 1\nQN 1\nQB 8679 4665 300\nQB r+1100 0 0\n"_ba << 1
        << Expected{true, 1, {u"8679"_s, u"r+1100"_s}, {4665, 0}, {u"300"_s, u"0"_s}} << Expected{}
        << 0;
    // In the written shape an index stands between keyword and position. The N and B lines hold
    // the shown blocks and leave no trace in quick or step.
    QTest::newRow("written shape in eV skips the index")
        << "N 1\nU 0\nB 0 8679 4665 300\nB 1 10079 0 0\nQN 1\nQB 0 8679 4665 300\n"
           "QB 1 10079 0 0\nSN 2\nSB 0 8679 40 1\nSB 1 8939 300 2\nSB 2 9029 0 0\n"_ba
        << 0 << Expected{true, 1, {u"8679"_s, u"10079"_s}, {4665, 0}, {u"300"_s, u"0"_s}}
        << Expected{true,
                    2,
                    {u"8679"_s, u"8939"_s, u"9029"_s},
                    {40, 300, 0},
                    {u"1"_s, u"2"_s, u"0"_s}}
        << 0;
    QTest::newRow("written shape in keV converted by the U line")
        << "N 1\nU 1\nQN 1\nQB 0 8.679 4665 300\nQB 1 10.079 0 0\n"_ba << 1
        << Expected{true, 1, {u"8679"_s, u"10079"_s}, {4665, 0}, {u"300"_s, u"0"_s}} << Expected{}
        << 0;
    // Energy is hc over wavelength, so 1.38082 comes out near 8979 eV and the shorter 1.2 at about
    // 10332 eV.
    QTest::newRow("written shape in A")
        << "U 2\nSN 1\nSB 0 1.38082 10 1\nSB 1 1.2 0 0\n"_ba << 2 << Expected{}
        << Expected{true,
                    1,
                    {QString::number(units.hcKev / 1.38082 * 1000, 'g', 17),
                     QString::number(units.hcKev / 1.2 * 1000, 'g', 17)},
                    {10, 0},
                    {u"1"_s, u"0"_s}}
        << 0;
    // Each list takes only the items that are present and is not padded, so two nodes can go with
    // one point count and no time.
    QTest::newRow("short lines give what they have")
        << "QB R-300\nQB R+500 7\n"_ba << -1
        << Expected{false, 0, {u"R-300"_s, u"R+500"_s}, {7}, {}} << Expected{} << 0;
    QTest::newRow("no QN or SN keeps the counts")
        << "QB R-300 10 1\nQB R+500 0 0\n"_ba << -1
        << Expected{false, 0, {u"R-300"_s, u"R+500"_s}, {10, 0}, {u"1"_s, u"0"_s}} << Expected{}
        << 0;
    QTest::newRow("QN without value is 1")
        << "QN\n"_ba << -1 << Expected{true, 1} << Expected{} << 0;
    QTest::newRow("counts outside 1 to 10 are clamped")
        << "QN 25\nSN -3\n"_ba << -1 << Expected{true, 10} << Expected{true, 1} << 2;
    QTest::newRow("count that is no number")
        << "SN four\n"_ba << -1 << Expected{} << Expected{true, 1} << 1;
    // U 9 counts as no unit at all: hasUnit stays false, and the message is the only sign of the
    // bad line.
    QTest::newRow("unit that is no unit")
        << "U 9\nQN 2\n"_ba << -1 << Expected{true, 2} << Expected{} << 1;
    QTest::newRow("keywords are case-sensitive, others ignored")
        << "# comment\n\nqb R-300 1 1\nN 3\nB 0 1 2 3\nXX 1\n  SN   3  \n"_ba << -1 << Expected{}
        << Expected{true, 3} << 0;
    QTest::newRow("empty file") << QByteArray() << -1 << Expected{} << Expected{} << 0;
    // A fifth item does not make a line of the read shape the written one: its second item is
    // a position, not the index of the node.
    QTest::newRow("read shape with a fifth item")
        << "SN 1\nSB R-300 40 1 first\nSB 9029 0 0 end\n"_ba << -1 << Expected{}
        << Expected{true, 1, {u"R-300"_s, u"9029"_s}, {40, 0}, {u"1"_s, u"0"_s}} << 0;
    // The shape is decided line by line. The first QB line would need index 0, so its 5 is taken
    // as a position, 8679 as points and 40 as time. The second has the matching index 1, so 9.029
    // is a position in keV and becomes 9029.
    QTest::newRow("written shape whose index does not count the nodes")
        << "U 1\nQN 1\nQB 5 8679 40 1\nQB 1 9.029 0 0\n"_ba << 1
        << Expected{true,
                    1,
                    {u"5"_s, QString::number(9029.0, 'g', 17)},
                    {8679, 0},
                    {u"40"_s, u"0"_s}}
        << Expected{} << 0;
}

void tst_BlockFile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(int, unit);
    QFETCH(Expected, quick);
    QFETCH(Expected, step);
    QFETCH(int, messages);

    const QString file = path(u"read.prm"_s);
    QVERIFY(writeFile(file, content));
    const BlockFile::ReadResult r = BlockFile::read(file);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.hasUnit, unit >= 0);
    if (unit >= 0)
        QCOMPARE(r.unit, unit);
    compareSet(r.quick, quick);
    compareSet(r.step, step);
    QCOMPARE(r.messages.size(), messages);
}

void tst_BlockFile::readFailsWithReason_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("missing file") << path(u"nothing-here.prm"_s);
    QTest::newRow("missing directory") << path(u"no/such/dir.prm"_s);
    QTest::newRow("a directory") << m_dir.path();
    // Reading until the end would not return here, so the reader has to give up on such a file by
    // itself.
    QTest::newRow("a device without end") << u"/dev/zero"_s;
}

void tst_BlockFile::readFailsWithReason()
{
    QFETCH(QString, file);
    const BlockFile::ReadResult r = BlockFile::read(file);
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(file), qPrintable(r.error));
    // An unreadable file has its own answer, so a caller can tell it from a readable one that is
    // not 9809.
    QCOMPARE(BlockFile::check9809(file), BlockFile::Kind9809::Unreadable);
}

void tst_BlockFile::writeGivesTheKnownLayout()
{
    auto quick = makeSet();
    auto step = makeSet();
    loadLayout(*quick, StdBlocks::quick(0));
    loadLayout(*step, StdBlocks::step(0));

    // The three parts are independent: shown fills the B lines, quick the QB lines and step the SB
    // lines, each with its own count. Here shown repeats the quick part.
    BlockFile::Content c;
    c.shownBlocks = 1;
    c.unit = 0;
    c.shown = BlockFile::rowsOf(*quick, u"300"_s);
    c.quickCount = 1;
    c.quick = BlockFile::rowsOf(*quick, u"300"_s);
    c.stepCount = 4;
    c.step = BlockFile::rowsOf(*step, u"1,1,1,1"_s);

    const BlockFile::WriteResult r = BlockFile::write(path(u"known.prm"_s), c);
    QVERIFY2(r.ok, qPrintable(r.error));
    // Nodes run from 0 up to and including the count, so 4 step blocks give five SB lines. The end
    // node starts no block and carries zeros.
    QCOMPARE(readFile(r.fileName),
             "N 1\nU 0\nB 0 8679 4665 300\nB 1 10079 0 0\nQN 1\nQB 0 8679 4665 300\n"
             "QB 1 10079 0 0\nSN 4\nSB 0 8679 40 1\nSB 1 8939 300 1\nSB 2 9029 180 1\n"
             "SB 3 9479 100 1\nSB 4 10079 0 0\n"_ba);

    // Display units are written as shown, an unreachable angle as -1.
    c.unit = 3;
    // Two nodes and one block. At 1000 eV the wavelength is about 12.4 Å, more than twice the
    // spacing, 6.27, so Bragg's law has no angle for it, while 8979 eV gives 12.72 deg. The end
    // node has no points or time and gets zeros.
    c.shown = {3, {1000, cuK}, {5}, {2}};
    QVERIFY(BlockFile::write(path(u"deg.prm"_s), c).ok);
    const QByteArray deg = readFile(path(u"deg.prm"_s));
    QVERIFY2(deg.contains("\nB 0 -1 5 2\nB 1 12.72019219 0 0\n"), deg.constData());
}

void tst_BlockFile::writeAddsSuffixOnlyWhenMissing()
{
    BlockFile::Content c;
    const BlockFile::WriteResult plain = BlockFile::write(path(u"blocks"_s), c);
    QVERIFY(plain.ok);
    QCOMPARE(plain.fileName, QDir(m_dir.path()).absoluteFilePath(u"blocks.prm"_s));
    QVERIFY(QFile::exists(plain.fileName));
    QVERIFY(!QFile::exists(path(u"blocks"_s)));

    const BlockFile::WriteResult own = BlockFile::write(path(u"mine.txt"_s), c);
    QVERIFY(own.ok);
    QCOMPARE(own.fileName, path(u"mine.txt"_s));
}

void tst_BlockFile::writeFailsWithReason()
{
    BlockFile::Content c;
    // The writer does not create missing directories, so a path below absent has to fail.
    const QString missing = path(u"absent/blocks.prm"_s);
    const BlockFile::WriteResult r = BlockFile::write(missing, c);
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(missing), qPrintable(r.error));

    // A failed write leaves what was there.
    QDir(m_dir.path()).mkdir(u"taken.prm"_s);
    QVERIFY(!BlockFile::write(path(u"taken.prm"_s), c).ok);
    QVERIFY(QFileInfo(path(u"taken.prm"_s)).isDir());
}

void tst_BlockFile::roundTripKeepsBlocks_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<int>("type");
    for (int u = 0; u < 4; ++u) {
        for (int type : {0, 1}) {
            QTest::addRow("%s type %d relative", qPrintable(unitTable[u].name), type)
                << u << true << type;
            QTest::addRow("%s type %d absolute", qPrintable(unitTable[u].name), type)
                << u << false << type;
        }
    }
}

// Saving a line's blocks and loading the file into fresh sets of the same edge and unit gives
// the same nodes, points and times.
void tst_BlockFile::roundTripKeepsBlocks()
{
    QFETCH(int, unit);
    QFETCH(bool, relative);
    QFETCH(int, type);

    auto quick = makeSet();
    auto step = makeSet();
    loadLayout(*quick, StdBlocks::quick(type));
    loadLayout(*step, StdBlocks::step(type));
    // The layouts are loaded in eV first and switched afterwards, so the points compared later are
    // those that settled in the unit under test.
    for (BlockSet *set : {quick.get(), step.get()}) {
        set->setUnit(unit);
        set->setRelative(relative);
    }
    // Three numbers for the four step blocks of type 0, so the last block has to take the 5 as
    // well.
    const QString stepTimes = u"1, 2, 5"_s;

    BlockFile::Content c;
    c.shownBlocks = step->count();
    c.unit = unit;
    c.shown = BlockFile::rowsOf(*step, stepTimes);
    c.quickCount = quick->count();
    c.quick = BlockFile::rowsOf(*quick, u"300"_s);
    c.stepCount = step->count();
    c.step = BlockFile::rowsOf(*step, stepTimes);
    const BlockFile::WriteResult w = BlockFile::write(path(u"trip"_s), c);
    QVERIFY2(w.ok, qPrintable(w.error));

    const BlockFile::ReadResult r = BlockFile::read(w.fileName);
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(r.hasUnit);
    QCOMPARE(r.unit, unit);

    // The file keeps about ten significant digits, as in 12.72019219 deg. One step in the last
    // digit there is roughly 7e-6 eV, well inside this limit.
    const double tolerance = 1e-4; // eV
    const struct
    {
        BlockSet *original;
        BlockFile::SetData data;
        QString times;
    } sets[] = {{quick.get(), r.quick, u"300"_s}, {step.get(), r.step, stepTimes}};
    for (const auto &s : sets) {
        auto fresh = makeSet(unit);
        QVERIFY(s.data.hasCount);
        // The starts are eV texts whatever the unit of the set, and the deltas are left empty so
        // that the points from the file decide.
        fresh->setBlocks(s.data.count, s.data.starts, s.data.points, {});
        QCOMPARE(fresh->count(), s.original->count());
        // The end node at index count is compared too, since it fixes the width of the last block.
        for (int i = 0; i <= fresh->count(); ++i) {
            const double want = s.original->startEv(i);
            const double got = fresh->startEv(i);
            QVERIFY2(
                qAbs(got - want) < tolerance,
                qPrintable(u"node %1: %2 instead of %3"_s.arg(i).arg(got, 0, 'g', 12).arg(want)));
        }
        for (int i = 0; i < fresh->count(); ++i) {
            // Loading goes through eV and back (setBlocks), and points settled in A or deg are
            // not always settled in eV: the truncating chain may take a few off, so points
            // are only compared where eV is exact.
            if (unit < 2)
                QCOMPARE(fresh->points(i), s.original->points(i));
            // Times are compared by lookup and not as text, because the file spells out a time for
            // each node, with a 0 for the end node that i does not reach.
            QCOMPARE(BlockFile::timeAt(s.data.times.join(u", "_s), i),
                     BlockFile::timeAt(s.times, i));
        }
    }
}

void tst_BlockFile::timeAt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("block");
    QTest::addColumn<double>("seconds");

    QTest::newRow("listed block") << u"1, 1, 5, 10"_s << 2 << 5.0;
    QTest::newRow("last number covers further blocks") << u"1, 1, 5, 10"_s << 7 << 10.0;
    QTest::newRow("blanks without commas") << u" 2  3 "_s << 1 << 3.0;
    QTest::newRow("one number for all") << u"300"_s << 4 << 300.0;
    QTest::newRow("empty text is 0") << u""_s << 0 << 0.0;
    QTest::newRow("commas only is 0") << u",,,"_s << 3 << 0.0;
    // The unreadable item keeps its place in the list; dropping it would give 3 for block 1.
    QTest::newRow("not a number is 0") << u"1, x, 3"_s << 1 << 0.0;
    QTest::newRow("negative index takes the first") << u"4, 5"_s << -1 << 4.0;
}

void tst_BlockFile::timeAt()
{
    QFETCH(QString, text);
    QFETCH(int, block);
    QFETCH(double, seconds);
    QCOMPARE(BlockFile::timeAt(text, block), seconds);
}

void tst_BlockFile::check9809_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("is9809");

    QTest::newRow("9809 header") << "  9809     KEK-PF   BL12C\nCu-foil  ...\n"_ba << true;
    // A search through the whole file would wrongly accept this one.
    QTest::newRow("9809 only in the second line") << "N 1\n9809\n"_ba << false;
    QTest::newRow("block file") << "N 1\nU 0\n"_ba << false;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("first line without line end") << "data 9809"_ba << true;
}

void tst_BlockFile::check9809()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, is9809);
    const QString file = path(u"data.dat"_s);
    QVERIFY(writeFile(file, content));
    QCOMPARE(BlockFile::check9809(file),
             is9809 ? BlockFile::Kind9809::Yes : BlockFile::Kind9809::No);
}

void tst_BlockFile::hostileFilesLoad_data()
{
    QTest::addColumn<QByteArray>("content");

    QByteArray garbage(64 * 1024, '\0');
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator rng(9809);
    for (char &c : garbage)
        c = char(rng.bounded(256));
    QTest::newRow("binary garbage") << garbage;
    QTest::newRow("huge and odd numbers")
        << "U 3\nQN 1e308\nQB 0 1e308 99999999999 1e400\nQB 1 nan inf -inf\n"
           "SN 2\nSB R1e308 2147483647 1\nSB -1e308 -5 -1\nSB R-nan 0 0\n"_ba;
    QByteArray many("SN 10\n");
    for (int i = 0; i < 5000; ++i)
        many += "SB " + QByteArray::number(i) + " R" + QByteArray::number(i) + " 3 1\n";
    QTest::newRow("thousands of node lines") << many;
    QTest::newRow("thousands of tokens on a line")
        << "QB " + QByteArray("1 ").repeated(20000) + "\nQN 3\n";
    // The lowest int is included because its sign cannot be flipped without overflow.
    QTest::newRow("negative counts") << "QN -2147483648\nSN -1\nQB R-300 -40 -1\n"_ba;
}

void tst_BlockFile::hostileFilesLoad()
{
    QFETCH(QByteArray, content);
    const QString file = path(u"hostile.prm"_s);
    QVERIFY(writeFile(file, content));
    const BlockFile::ReadResult r = BlockFile::read(file);
    QVERIFY(r.ok);
    for (const BlockFile::SetData &d : {r.quick, r.step}) {
        // A count that is reported has already been brought into 1 to 10. Without one, the set
        // below is loaded with 4 blocks.
        if (d.hasCount)
            QVERIFY(d.count >= 1 && d.count <= 10);
        auto set = makeSet(r.hasUnit ? r.unit : 0);
        set->setBlocks(d.hasCount ? d.count : 4, d.starts, d.points, {});
        QVERIFY(set->count() >= 1 && set->count() <= 10);
    }
}

QTEST_GUILESS_MAIN(tst_BlockFile)
#include "tst_blockfile.moc"

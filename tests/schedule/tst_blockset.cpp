/*
 * Tests a block set on its own: energies in four units, positions typed and shown with or without
 * the R notation, and the chain that ties points and delta together. A block is the stretch from
 * one node to the next, so its width feeds that chain. The edit calls take a text and follow the
 * chain until points and delta agree, whereas setStartText and setTypedText leave the chain alone.
 * Unit and edge changes act on the whole set. The tests build their own sets, but the spacing used
 * for deg is global and is set again before each data row.
 */
#include "core/units.h"
#include "elements/xraydatabase.h"
#include "schedule/blockset.h"
#include "schedule/stdblocks.h"

#include "testfixtures.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using testsupport::loadElementTable;

constexpr double cuK = 8979; // eV

// A block set as a schedule line builds it, at the copper K edge.
BlockSet makeSet()
{
    BlockSet set(10);
    // A newly built set already has this edge, as buildStartsAtCopper checks; naming it keeps the
    // other tests independent of that default.
    set.setEdge(cuK);
    return set;
}

void loadLayout(BlockSet &set, const StdLayout &layout)
{
    // With the point list empty the deltas lead: 260 eV at 6.5 gives block 0 its 40 points.
    set.setBlocks(layout.blocks, layout.nodes, {}, layout.deltas);
}

// Both ends are included, so last is count() for node texts and count() - 1 for block texts.
QStringList texts(const BlockSet &set, int first, int last, BlockSet::Column c)
{
    QStringList out;
    for (int i = first; i <= last; ++i)
        out << set.text(i, c);
    return out;
}

QList<int> pointsOf(const BlockSet &set)
{
    QList<int> out;
    for (int i = 0; i < set.count(); ++i)
        out << set.points(i);
    return out;
}

using Column = BlockSet::Column;

} // namespace

// The rules of one block set, without a widget: positions, units and the "R" notation, the
// points/delta chain and the values it settles on.
class tst_BlockSet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(loadElementTable()); }
    void init() { units.d = 3.13553; }

    void unitValue_data();
    void unitValue();
    void toKeVInvertsUnitValue_data();
    void toKeVInvertsUnitValue();
    void typedPosition_data();
    void typedPosition();
    void shownPosition_data();
    void shownPosition();
    void setStartTextReadsEvAndStaysQuiet();
    void buildStartsAtCopper();

    void typedDeltaSettles_data();
    void typedDeltaSettles();
    void typedPointsGiveDelta();
    void standardLayoutSettles_data();
    void standardLayoutSettles();
    void absoluteAndRelativeDisplay();
    void otherTypeLeavesNoTrace();
    void movedNodeRecomputesAdjacentDeltas_data();
    void movedNodeRecomputesAdjacentDeltas();
    void unitChangeReexpressesDeltas();
    void relativeNotationInEveryUnit_data();
    void relativeNotationInEveryUnit();
    void edgeChangeKeepsDistances();
    void countOutOfRangeIsClamped();
    void hostileInputSettles_data();
    void hostileInputSettles();
    void changesAreSignalled();
};

void tst_BlockSet::unitValue_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("eV");
    QTest::addColumn<double>("expected");

    QTest::newRow("eV") << 0 << 8979.0 << 8979.0;
    QTest::newRow("keV") << 1 << 8979.0 << 8.979;
    QTest::newRow("A is hc over E") << 2 << 8979.0 << 1.380824;
    // The sine is 1.380824 / (2 * 3.13553) = 0.2202, which is 12.72 deg.
    QTest::newRow("deg by Bragg with d 3.13553") << 3 << 8979.0 << 12.72018;
    // The sine would be about 1.98 here, so -1 stands in for an angle that does not exist.
    QTest::newRow("deg unreachable gives -1") << 3 << 1000.0 << -1.0;
    QTest::newRow("unknown unit gives 0") << 4 << 8979.0 << 0.0;
}

void tst_BlockSet::unitValue()
{
    QFETCH(int, unit);
    QFETCH(double, eV);
    QFETCH(double, expected);
    const double v = energyInUnit(unit, eV);
    // Zero needs its own branch: the relative limit would be 0 as well, and no absolute difference
    // is smaller than that.
    if (expected == 0)
        QCOMPARE(v, 0.0);
    else
        QVERIFY2(qAbs(v - expected) < 1e-5 * qAbs(expected),
                 qPrintable(QString::number(v, 'g', 10)));
}

void tst_BlockSet::toKeVInvertsUnitValue_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("eV");
    for (int u = 0; u < 4; ++u)
        for (double e : {5000.0, 8979.0, 20000.0})
            QTest::addRow("%s at %g eV", qPrintable(unitTable[u].name), e) << u << e;
}

void tst_BlockSet::toKeVInvertsUnitValue()
{
    QFETCH(int, unit);
    QFETCH(double, eV);
    QVERIFY(qAbs(unitToKeV(unit, energyInUnit(unit, eV)) * 1000 - eV) < 1e-6);
    QCOMPARE(unitToKeV(7, 1.0), 0.0);
}

void tst_BlockSet::typedPosition_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("startEv");
    QTest::addColumn<bool>("relative");

    QTest::newRow("eV relative below edge") << 0 << u"R-300"_s << 8679.0 << true;
    QTest::newRow("eV lower-case r with plus") << 0 << u"r+50"_s << 9029.0 << true;
    QTest::newRow("eV R without sign") << 0 << u"R100"_s << 9079.0 << true;
    QTest::newRow("eV absolute") << 0 << u"8679"_s << 8679.0 << false;
    // Unreadable text is kept as typed but counts as 0 eV, and without an R the node is absolute.
    QTest::newRow("eV not a number is 0") << 0 << u"abc"_s << 0.0 << false;
    QTest::newRow("keV relative") << 1 << u"R-0.3"_s << 8679.0 << true;
    QTest::newRow("keV absolute") << 1 << u"8.679"_s << 8679.0 << false;
    // In Å and deg the offset is a difference of the shown quantity.
    QTest::newRow("A relative") << 2 << u"R0.01"_s
                                << units.hcKev / (energyInUnit(2, cuK) + 0.01) * 1000 << true;
    QTest::newRow("A absolute") << 2 << u"1.38082"_s << units.hcKev / 1.38082 * 1000 << false;
    // A smaller angle means a higher energy: 12.7202 - 0.5 = 12.2202 deg is about 9340 eV, above
    // the edge although the offset is negative.
    QTest::newRow("deg relative") << 3 << u"R-0.5"_s
                                  << unitToKeV(3, energyInUnit(3, cuK) - 0.5) * 1000 << true;
}

void tst_BlockSet::typedPosition()
{
    QFETCH(int, unit);
    QFETCH(QString, text);
    QFETCH(double, startEv);
    QFETCH(bool, relative);

    BlockSet set = makeSet();
    set.setUnit(unit);
    // The unit has to be set before this call, because the text is read in the unit that is
    // current at that moment.
    set.editStartPos(0, text);
    QVERIFY2(qAbs(set.startEv(0) - startEv) < 1e-6,
             qPrintable(QString::number(set.startEv(0), 'g', 12)));
    QCOMPARE(set.isRelative(0), relative);
    QCOMPARE(set.startPosText(0), text); // not reformatted
}

void tst_BlockSet::shownPosition_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("startEv");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<QString>("shown");

    QTest::newRow("eV absolute") << 0 << 8679.0 << false << u"8679"_s;
    QTest::newRow("eV relative") << 0 << 8679.0 << true << u"R-300"_s;
    QTest::newRow("eV relative above edge has no plus") << 0 << 9029.0 << true << u"R50"_s;
    QTest::newRow("keV absolute") << 1 << 8679.0 << false << u"8.679"_s;
    QTest::newRow("keV relative") << 1 << 8679.0 << true << u"R-0.3"_s;
    QTest::newRow("A at the edge") << 2 << cuK << false << u"1.38082"_s;
    // The wavelength is 1.373177 at 9029 eV and 1.380824 at the edge, so the offset above the edge
    // turns negative.
    QTest::newRow("A relative above edge is negative") << 2 << 9029.0 << true << u"R-0.00764661"_s;
    QTest::newRow("deg at the edge") << 3 << cuK << false << u"12.7202"_s;
    QTest::newRow("deg unreachable") << 3 << 1000.0 << false << u"-1"_s;
}

void tst_BlockSet::shownPosition()
{
    QFETCH(int, unit);
    QFETCH(double, startEv);
    QFETCH(bool, relative);
    QFETCH(QString, shown);

    BlockSet set = makeSet();
    set.setStartText(0, QString::number(startEv, 'g', 17));
    set.setRelative(relative);
    set.setUnit(unit);
    QCOMPARE(set.startPosText(0), shown);

    // Typing back what is shown leaves the node where it was.
    set.editStartPos(0, shown);
    // The shown text has six significant digits, so the limit leaves room for their rounding,
    // about 0.09 eV at 8979. The 1000 eV row is left out because its text, -1, no longer tells the
    // energy.
    if (startEv != 1000.0)
        QVERIFY2(qAbs(set.startEv(0) - startEv) < qMax(0.05, 1e-5 * startEv),
                 qPrintable(QString::number(set.startEv(0), 'g', 12)));
}

void tst_BlockSet::setStartTextReadsEvAndStaysQuiet()
{
    BlockSet set = makeSet();
    set.setBlocks(1, {u"8679"_s, u"8939"_s}, {40}, {});
    set.setUnit(1); // the text is eV whatever the unit
    // Taken after the unit change, which settles the chain again and can itself alter the points;
    // from here on only setStartText is called.
    const QString points = set.pointsText(0);
    const QString delta = set.deltaText(0);

    // This is -300 eV although keV is shown; the display then turns it into R-0.3.
    set.setStartText(0, u"R-300"_s);
    QCOMPARE(set.startEv(0), 8679.0);
    QVERIFY(set.isRelative(0));
    QCOMPARE(set.startPosText(0), u"R-0.3"_s);

    set.setStartText(0, u"r+50"_s);
    QCOMPARE(set.startEv(0), 9029.0);

    set.setStartText(0, u"10079"_s);
    QCOMPARE(set.startEv(0), 10079.0);
    QVERIFY(!set.isRelative(0));
    QCOMPARE(set.startPosText(0), u"10.079"_s);

    // No chain followed: the block keeps the points and delta it had.
    QCOMPARE(set.pointsText(0), points);
    QCOMPARE(set.deltaText(0), delta);
}

void tst_BlockSet::buildStartsAtCopper()
{
    BlockSet set(10);
    QCOMPARE(set.rowCount(), 11);
    QCOMPARE(set.edgeEv(), cuK);
    QCOMPARE(set.unit(), 0);
    QCOMPARE(set.count(), 0);
    for (int i = 0; i < set.rowCount(); ++i) {
        QCOMPARE(set.startEv(i), 0.0);
        QCOMPARE(set.startPosText(i), QString());
    }
    // Row 11 is one past the end node of the tenth block. Asking for its energy is allowed and
    // gives 0.
    QVERIFY(!set.isRow(11));
    QCOMPARE(set.startEv(11), 0.0);
}

void tst_BlockSet::typedDeltaSettles_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("delta");

    QTest::newRow("delta that divides the width") << u"6.5"_s << 40 << u"6.5"_s;
    // 37, then 7.02703, then 36 (260 / 7.02703 truncates), then 7.22222 where it stops
    QTest::newRow("delta 7 re-triggers down to 36") << u"7"_s << 36 << u"7.22222"_s;
    // A zero delta cannot divide the width, so the text stays as typed and the points keep their
    // 40.
    QTest::newRow("zero delta changes nothing") << u"0"_s << 40 << u"0"_s;
}

void tst_BlockSet::typedDeltaSettles()
{
    QFETCH(QString, typed);
    QFETCH(int, points);
    QFETCH(QString, delta);

    BlockSet set = makeSet();
    set.setBlocks(1, {u"8679"_s, u"8939"_s}, {40}, {});
    QCOMPARE(set.deltaText(0), u"6.5"_s);

    set.editDelta(0, typed);
    QCOMPARE(set.points(0), points);
    QCOMPARE(set.deltaText(0), delta);
}

void tst_BlockSet::typedPointsGiveDelta()
{
    BlockSet set = makeSet();
    set.setBlocks(1, {u"8679"_s, u"8939"_s}, {40}, {});
    set.editPoints(0, u"52"_s);
    QCOMPARE(set.deltaText(0), u"5"_s);
    QCOMPARE(set.points(0), 52);

    set.editPoints(0, u"0"_s); // never divides: the delta stays
    QCOMPARE(set.deltaText(0), u"5"_s);

    // A text typed but not finished changes nothing else.
    set.setTypedText(0, Column::Points, u"26"_s);
    QCOMPARE(set.deltaText(0), u"5"_s);
    // Finishing the edit passes on the text that is already stored, so the chain has to run even
    // though the points text does not change: 260 / 26 = 10.
    set.editPoints(0, set.pointsText(0));
    QCOMPARE(set.deltaText(0), u"10"_s);
}

void tst_BlockSet::standardLayoutSettles_data()
{
    QTest::addColumn<bool>("quick");
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("points");
    QTest::addColumn<QStringList>("deltas");

    // The pair is stable: 1400 / 4665 is 0.300107 in six digits, and 1400 / 0.300107 is 4665.003,
    // which truncates to 4665.
    QTest::newRow("quick XAFS") << true << 0 << QList<int>{4665} << QStringList{u"0.300107"_s};
    QTest::newRow("quick XANES") << true << 1 << QList<int>{2666} << QStringList{u"0.300075"_s};
    QTest::newRow("quick EXAFS") << true << 2 << QList<int>{4665} << QStringList{u"0.300107"_s};
    // The widths of 260, 90, 450 and 600 eV divide evenly, so points and delta agree without
    // rounding.
    QTest::newRow("step XAFS") << false << 0 << QList<int>{40, 300, 180, 100}
                               << QStringList{u"6.5"_s, u"0.3"_s, u"2.5"_s, u"6"_s};
    QTest::newRow("step XANES") << false << 1 << QList<int>{40, 300, 45}
                                << QStringList{u"6.5"_s, u"0.3"_s, u"10"_s};
    QTest::newRow("step EXAFS") << false << 2 << QList<int>{40, 90, 180, 100}
                                << QStringList{u"6.5"_s, u"1"_s, u"2.5"_s, u"6"_s};
}

void tst_BlockSet::standardLayoutSettles()
{
    QFETCH(bool, quick);
    QFETCH(int, type);
    QFETCH(QList<int>, points);
    QFETCH(QStringList, deltas);

    BlockSet set = makeSet();
    loadLayout(set, quick ? StdBlocks::quick(type) : StdBlocks::step(type));
    QCOMPARE(set.count(), points.size());
    QCOMPARE(pointsOf(set), points);
    QCOMPARE(texts(set, 0, set.count() - 1, Column::Delta), deltas);

    // Display changes leave the settled values alone.
    set.setRelative(false);
    set.setRelative(true);
    QCOMPARE(pointsOf(set), points);
    QCOMPARE(texts(set, 0, set.count() - 1, Column::Delta), deltas);
}

void tst_BlockSet::absoluteAndRelativeDisplay()
{
    BlockSet set = makeSet();
    loadLayout(set, StdBlocks::step(0));
    set.setRelative(false);
    QCOMPARE(texts(set, 0, 4, Column::StartPos),
             (QStringList{u"8679"_s, u"8939"_s, u"9029"_s, u"9479"_s, u"10079"_s}));
    set.setRelative(true);
    QCOMPARE(texts(set, 0, 4, Column::StartPos),
             (QStringList{u"R-300"_s, u"R-40"_s, u"R50"_s, u"R500"_s, u"R1100"_s}));
    QCOMPARE(set.startEv(4), 10079.0);
}

void tst_BlockSet::otherTypeLeavesNoTrace()
{
    BlockSet fresh = makeSet();
    loadLayout(fresh, StdBlocks::step(0));

    BlockSet set = makeSet();
    // Type 2 goes first because its block 1 has 90 points at 1 eV; a leftover would show against
    // the 300 points at 0.3 that type 0 expects.
    loadLayout(set, StdBlocks::step(2));
    loadLayout(set, StdBlocks::step(0));
    QCOMPARE(pointsOf(set), pointsOf(fresh));
    for (Column c : {Column::StartPos, Column::Delta})
        QCOMPARE(texts(set, 0, 4, c), texts(fresh, 0, 4, c));
}

void tst_BlockSet::movedNodeRecomputesAdjacentDeltas_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QList<int>>("changed"); // blocks whose delta follows the move

    QTest::newRow("first node moves block 0 only") << 0 << QList<int>{0};
    QTest::newRow("inner node moves both sides") << 2 << QList<int>{1, 2};
    QTest::newRow("end node moves the last block") << 4 << QList<int>{3};
}

void tst_BlockSet::movedNodeRecomputesAdjacentDeltas()
{
    QFETCH(int, node);
    QFETCH(QList<int>, changed);

    BlockSet set = makeSet();
    loadLayout(set, StdBlocks::step(0));
    const QStringList before = texts(set, 0, 3, Column::Delta);
    const QList<int> pointsBefore = pointsOf(set);

    // A small shift inside both neighbours: R-300 -> R-301, R50 -> R51, R1100 -> R1101
    const QString moved = set.startPosText(node) == u"R50"_s ? u"R51"_s
                          : node == 0                        ? u"R-301"_s
                                                             : u"R1101"_s;
    // For node 2, block 1 grows from 90 to 91 eV and keeps 300 points, so its delta becomes
    // 0.303333; block 2 shrinks to 449 eV, and its 180 points give 2.49444.
    set.editStartPos(node, moved);

    const QStringList after = texts(set, 0, 3, Column::Delta);
    for (int b = 0; b < 4; ++b) {
        if (changed.contains(b)) {
            QVERIFY2(after.at(b) != before.at(b), qPrintable(u"block %1"_s.arg(b)));
            // the points win; the delta follows from them
            const double w = set.width(b);
            const double d = after.at(b).toDouble();
            // Uses the points after the move, because the truncating chain may have taken some
            // off. The limit covers the rounding of the delta to six digits.
            QVERIFY(qAbs(d * set.points(b) - w) < 1e-4 * qAbs(w));
        } else {
            QCOMPARE(after.at(b), before.at(b));
            QCOMPARE(set.points(b), pointsBefore.at(b));
        }
    }
}

void tst_BlockSet::unitChangeReexpressesDeltas()
{
    BlockSet set = makeSet();
    // Only block 0 gets a point count here; block 1 gets its 360 from the delta typed next, 90 /
    // 0.25.
    set.setBlocks(2, {u"8679"_s, u"8939"_s, u"9029"_s}, {40}, {});
    set.editDelta(1, u"0.25"_s);
    QCOMPARE(set.points(1), 360);
    set.editPoints(1, u"0"_s); // block 1 without points keeps its delta text

    // The chain now divides in keV, and a delta that is rounded up loses a point: 0.26 / 39
    // becomes 0.00666667 and gives 38, then 0.00684211 gives 37 and 0.00702703 gives 36. There
    // 0.00722222 is rounded down, so 36 stays.
    set.setUnit(1);
    QCOMPARE(set.startPosText(0), u"8.679"_s);
    // 40 points in 0.26 keV re-trigger down to a settled pair
    QCOMPARE(set.points(0), 36);
    QCOMPARE(set.deltaText(0), u"0.00722222"_s);
    // Without points there is nothing to divide by, so 0.25 is carried over as text and not scaled
    // to keV.
    QCOMPARE(set.deltaText(1), u"0.25"_s);
    QCOMPARE(set.points(1), 0);

    // Going back does not restore the 40 points: the chain starts from 36, and 260 / 36 = 7.22222
    // is already settled.
    set.setUnit(0);
    QCOMPARE(set.points(0), 36);
    QCOMPARE(set.deltaText(0), u"7.22222"_s);
}

void tst_BlockSet::relativeNotationInEveryUnit_data()
{
    QTest::addColumn<int>("unit");
    for (int u = 0; u < 4; ++u)
        QTest::newRow(qPrintable(unitTable[u].name)) << u;
}

// Every relative node shown in any unit, typed back, stays where it was, below and above the edge.
void tst_BlockSet::relativeNotationInEveryUnit()
{
    QFETCH(int, unit);
    BlockSet set = makeSet();
    loadLayout(set, StdBlocks::step(0));
    QList<double> ev;
    for (int i = 0; i <= 4; ++i)
        ev << set.startEv(i);

    set.setUnit(unit);
    for (int i = 0; i <= 4; ++i) {
        const QString shown = set.startPosText(i);
        QVERIFY2(shown.startsWith(u'R'), qPrintable(shown));
        set.editStartPos(i, shown);
        // The shown offset is rounded to six digits, so the node may move slightly, but by less
        // than 0.05 eV.
        QVERIFY2(qAbs(set.startEv(i) - ev.at(i)) < 0.05,
                 qPrintable(u"node %1: %2 gave %3"_s.arg(i).arg(shown).arg(set.startEv(i))));
    }
}

void tst_BlockSet::edgeChangeKeepsDistances()
{
    BlockSet set = makeSet();
    loadLayout(set, StdBlocks::step(0));
    const QStringList relTexts = texts(set, 0, 4, Column::StartPos);
    const QList<int> points = pointsOf(set);

    const double znK = 9659;
    // The relative nodes move with the edge: R-300 goes from 8679 to 9359 eV. The widths stay the
    // same, so the points have no reason to change.
    set.setEdge(znK);
    QCOMPARE(set.edgeEv(), znK);
    QCOMPARE(texts(set, 0, 4, Column::StartPos), relTexts);
    QCOMPARE(set.startEv(0), znK - 300);
    QCOMPARE(set.startEv(4), znK + 1100);
    QCOMPARE(pointsOf(set), points);

    set.setRelative(false);
    QCOMPARE(set.startPosText(1), u"9619"_s);
}

void tst_BlockSet::countOutOfRangeIsClamped()
{
    BlockSet set = makeSet();
    // Has to be announced before the call that warns. The test also fails if the warning does not
    // come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"block count 11"_s));
    set.setCount(11);
    QCOMPARE(set.count(), 10);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"block count -4"_s));
    // The lower limit here is 0, an empty set, while a count read from a block file stops at 1.
    set.setCount(-4);
    QCOMPARE(set.count(), 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"block count 25"_s));
    set.setBlocks(25, {u"R-300"_s, u"R+1100"_s}, {10}, {});
    QCOMPARE(set.count(), 10);
    // Node 10 has no node after it and so no width; an index below 0 is answered the same way.
    QCOMPARE(set.width(10), 0.0);
    QCOMPARE(set.width(-1), 0.0);
}

void tst_BlockSet::hostileInputSettles_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");

    QTest::newRow("huge points") << int(Column::Points) << u"2147483647"_s;
    QTest::newRow("negative points") << int(Column::Points) << u"-7"_s;
    QTest::newRow("millions of points") << int(Column::Points) << u"123456789"_s;
    QTest::newRow("tiny delta") << int(Column::Delta) << u"1e-300"_s;
    // Dividing 90 eV by this overflows a double and gives infinity.
    QTest::newRow("denormal delta") << int(Column::Delta) << u"4e-320"_s;
    // A nan is unequal even to itself, so a chain that waits for two equal values would not end on
    // it.
    QTest::newRow("nan delta") << int(Column::Delta) << u"nan"_s;
    QTest::newRow("inf delta") << int(Column::Delta) << u"inf"_s;
    QTest::newRow("huge position") << int(Column::StartPos) << u"1e308"_s;
    QTest::newRow("nan position") << int(Column::StartPos) << u"R nan"_s;
}

void tst_BlockSet::hostileInputSettles()
{
    QFETCH(int, column);
    QFETCH(QString, text);

    for (int unit = 0; unit < 4; ++unit) {
        BlockSet set = makeSet();
        loadLayout(set, StdBlocks::step(0));
        set.setUnit(unit);
        switch (Column(column)) {
        case Column::StartPos:
            set.editStartPos(1, text);
            break;
        case Column::Points:
            set.editPoints(1, text);
            break;
        case Column::Delta:
            set.editDelta(1, text);
            break;
        }
        // The second unit change sends the odd values through the conversions once more. Reaching
        // the next line shows that the chain came to an end.
        set.setUnit((unit + 1) % 4);
        QCOMPARE(set.count(), 4);
    }
}

void tst_BlockSet::changesAreSignalled()
{
    BlockSet set = makeSet();
    QList<int> rows;
    set.changed = [&rows](int row) { rows << row; };
    set.setBlocks(1, {u"8679"_s, u"8939"_s}, {40}, {});
    QVERIFY(rows.contains(-1)); // the count
    QVERIFY(rows.contains(0));
    rows.clear();
    set.editPoints(0, u"52"_s);
    QCOMPARE(rows, (QList<int>{0, 0})); // the points, then the delta that follows
    rows.clear();
    set.editPoints(0, u"52"_s); // the same text settles at once
    // The 52 and the delta 5 are already there, so neither text changes and no signal follows.
    QVERIFY(rows.isEmpty());
}

QTEST_GUILESS_MAIN(tst_BlockSet)
#include "tst_blockset.moc"

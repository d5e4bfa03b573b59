#include "core/units.h"
#include "elements/xraydatabase.h"
#include "schedule/oneblock.h"
#include "schedule/oneblocks.h"
#include "schedule/stdblocks.h"

#include "testfixtures.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using testsupport::loadElementTable;

constexpr double cuK = 8979; // eV

// A block set as a schedule line builds it, at the copper K edge.
std::unique_ptr<OneBlocks> makeSet()
{
    auto set = std::make_unique<OneBlocks>();
    set->build(10);
    set->setEdge(cuK);
    return set;
}

void loadLayout(OneBlocks &set, const StdLayout &layout)
{
    set.setBlocks(layout.blocks, layout.nodes, {}, layout.deltas);
}

QStringList texts(const OneBlocks &set, int first, int last, QString (OneBlock::*field)() const)
{
    QStringList out;
    for (int i = first; i <= last; ++i)
        out << (set.row(i)->*field)();
    return out;
}

QList<int> pointsOf(const OneBlocks &set)
{
    QList<int> out;
    for (int i = 0; i < set.count(); ++i)
        out << set.row(i)->points();
    return out;
}

// The operator typing into a field and leaving it.
void type(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    emit edit->editingFinished();
}
} // namespace

class tst_OneBlocks : public QObject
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
    void countShowsAndEnablesRows();
    void countOutOfRangeIsClamped();
    void hostileInputSettles_data();
    void hostileInputSettles();
    void setShownThroughItsParent();
    void rowsNotYetMadeMatchMadeRows_data();
    void rowsNotYetMadeMatchMadeRows();
};

void tst_OneBlocks::unitValue_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("eV");
    QTest::addColumn<double>("expected");

    QTest::newRow("eV") << 0 << 8979.0 << 8979.0;
    QTest::newRow("keV") << 1 << 8979.0 << 8.979;
    QTest::newRow("A is hc over E") << 2 << 8979.0 << 1.380824;
    QTest::newRow("deg by Bragg with d 3.13553") << 3 << 8979.0 << 12.72018;
    QTest::newRow("deg unreachable gives -1") << 3 << 1000.0 << -1.0;
    QTest::newRow("unknown unit gives 0") << 4 << 8979.0 << 0.0;
}

void tst_OneBlocks::unitValue()
{
    QFETCH(int, unit);
    QFETCH(double, eV);
    QFETCH(double, expected);
    const double v = OneBlock::unitValue(unit, eV);
    if (expected == 0)
        QCOMPARE(v, 0.0);
    else
        QVERIFY2(qAbs(v - expected) < 1e-5 * qAbs(expected),
                 qPrintable(QString::number(v, 'g', 10)));
}

void tst_OneBlocks::toKeVInvertsUnitValue_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("eV");
    for (int u = 0; u < 4; ++u)
        for (double e : {5000.0, 8979.0, 20000.0})
            QTest::addRow("%s at %g eV", qPrintable(unitTable[u].name), e) << u << e;
}

void tst_OneBlocks::toKeVInvertsUnitValue()
{
    QFETCH(int, unit);
    QFETCH(double, eV);
    QVERIFY(qAbs(OneBlock::toKeV(unit, OneBlock::unitValue(unit, eV)) * 1000 - eV) < 1e-6);
    QCOMPARE(OneBlock::toKeV(7, 1.0), 0.0);
}

void tst_OneBlocks::typedPosition_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("startEv");
    QTest::addColumn<bool>("relative");

    QTest::newRow("eV relative below edge") << 0 << u"R-300"_s << 8679.0 << true;
    QTest::newRow("eV lower-case r with plus") << 0 << u"r+50"_s << 9029.0 << true;
    QTest::newRow("eV R without sign") << 0 << u"R100"_s << 9079.0 << true;
    QTest::newRow("eV absolute") << 0 << u"8679"_s << 8679.0 << false;
    QTest::newRow("eV not a number is 0") << 0 << u"abc"_s << 0.0 << false;
    QTest::newRow("keV relative") << 1 << u"R-0.3"_s << 8679.0 << true;
    QTest::newRow("keV absolute") << 1 << u"8.679"_s << 8679.0 << false;
    // In Å and deg the offset is a difference of the shown quantity.
    QTest::newRow("A relative") << 2 << u"R0.01"_s
                                << units.hcKev / (OneBlock::unitValue(2, cuK) + 0.01) * 1000
                                << true;
    QTest::newRow("A absolute") << 2 << u"1.38082"_s << units.hcKev / 1.38082 * 1000 << false;
    QTest::newRow("deg relative") << 3 << u"R-0.5"_s
                                  << OneBlock::toKeV(3, OneBlock::unitValue(3, cuK) - 0.5) * 1000
                                  << true;
}

void tst_OneBlocks::typedPosition()
{
    QFETCH(int, unit);
    QFETCH(QString, text);
    QFETCH(double, startEv);
    QFETCH(bool, relative);

    OneBlock row;
    row.setEdgeEv(cuK);
    row.setUnit(unit);
    QSignalSpy moved(&row, &OneBlock::newStartPos);
    type(row.startPosEdit(), text);
    QCOMPARE(moved.count(), 1);
    QVERIFY2(qAbs(row.startEv() - startEv) < 1e-6,
             qPrintable(QString::number(row.startEv(), 'g', 12)));
    QCOMPARE(row.isRelative(), relative);
    QCOMPARE(row.startPosText(), text); // not reformatted
}

void tst_OneBlocks::shownPosition_data()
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
    QTest::newRow("A relative above edge is negative") << 2 << 9029.0 << true << u"R-0.00764661"_s;
    QTest::newRow("deg at the edge") << 3 << cuK << false << u"12.7202"_s;
    QTest::newRow("deg unreachable") << 3 << 1000.0 << false << u"-1"_s;
}

void tst_OneBlocks::shownPosition()
{
    QFETCH(int, unit);
    QFETCH(double, startEv);
    QFETCH(bool, relative);
    QFETCH(QString, shown);

    OneBlock row;
    row.setEdgeEv(cuK);
    row.setUnit(unit);
    row.setStartEv(startEv);
    row.setRelative(relative);
    row.showNode();
    QCOMPARE(row.startPosText(), shown);

    // Typing back what is shown leaves the node where it was.
    type(row.startPosEdit(), shown);
    if (startEv != 1000.0)
        QVERIFY2(qAbs(row.startEv() - startEv) < qMax(0.05, 1e-5 * startEv),
                 qPrintable(QString::number(row.startEv(), 'g', 12)));
}

void tst_OneBlocks::setStartTextReadsEvAndStaysQuiet()
{
    OneBlock row;
    row.setEdgeEv(cuK);
    row.setUnit(1); // the text is eV whatever the unit
    QSignalSpy moved(&row, &OneBlock::newStartPos);
    QSignalSpy points(&row, &OneBlock::newPoints);
    QSignalSpy delta(&row, &OneBlock::newDelta);

    row.setStartText(u"R-300"_s);
    QCOMPARE(row.startEv(), 8679.0);
    QVERIFY(row.isRelative());
    QCOMPARE(row.startPosText(), u"R-0.3"_s);

    row.setStartText(u"r+50"_s);
    QCOMPARE(row.startEv(), 9029.0);

    row.setStartText(u"10079"_s);
    QCOMPARE(row.startEv(), 10079.0);
    QVERIFY(!row.isRelative());
    QCOMPARE(row.startPosText(), u"10.079"_s);

    QCOMPARE(moved.count() + points.count() + delta.count(), 0);
}

void tst_OneBlocks::buildStartsAtCopper()
{
    OneBlocks set;
    set.build(10);
    QCOMPARE(set.rows().size(), 11);
    QCOMPARE(set.edgeEv(), cuK);
    QCOMPARE(set.unit(), 0);
    for (OneBlock *row : set.rows()) {
        QCOMPARE(row->edgeEv(), cuK);
        QCOMPARE(row->startEv(), 0.0);
    }
    QVERIFY(!set.row(0)->findChild<QLabel *>(u"Rem01"_s)->isHidden());
    QVERIFY(set.row(1)->findChild<QLabel *>(u"Rem01"_s)->isHidden());
}

void tst_OneBlocks::typedDeltaSettles_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("delta");

    QTest::newRow("delta that divides the width") << u"6.5"_s << 40 << u"6.5"_s;
    // 37, then 7.02703, then 36 (260 / 7.02703 truncates), then 7.22222 where it stops
    QTest::newRow("delta 7 re-triggers down to 36") << u"7"_s << 36 << u"7.22222"_s;
    QTest::newRow("zero delta changes nothing") << u"0"_s << 40 << u"0"_s;
}

void tst_OneBlocks::typedDeltaSettles()
{
    QFETCH(QString, typed);
    QFETCH(int, points);
    QFETCH(QString, delta);

    auto set = makeSet();
    set->setBlocks(1, {u"8679"_s, u"8939"_s}, {40}, {});
    QCOMPARE(set->row(0)->deltaText(), u"6.5"_s);

    type(set->row(0)->deltaEdit(), typed);
    QCOMPARE(set->row(0)->points(), points);
    QCOMPARE(set->row(0)->deltaText(), delta);
}

void tst_OneBlocks::typedPointsGiveDelta()
{
    auto set = makeSet();
    set->setBlocks(1, {u"8679"_s, u"8939"_s}, {40}, {});
    type(set->row(0)->pointsEdit(), u"52"_s);
    QCOMPARE(set->row(0)->deltaText(), u"5"_s);
    QCOMPARE(set->row(0)->points(), 52);

    type(set->row(0)->pointsEdit(), u"0"_s); // never divides: the delta stays
    QCOMPARE(set->row(0)->deltaText(), u"5"_s);
}

void tst_OneBlocks::standardLayoutSettles_data()
{
    QTest::addColumn<bool>("quick");
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("points");
    QTest::addColumn<QStringList>("deltas");

    QTest::newRow("quick XAFS") << true << 0 << QList<int>{4665} << QStringList{u"0.300107"_s};
    QTest::newRow("quick XANES") << true << 1 << QList<int>{2666} << QStringList{u"0.300075"_s};
    QTest::newRow("quick EXAFS") << true << 2 << QList<int>{4665} << QStringList{u"0.300107"_s};
    QTest::newRow("step XAFS") << false << 0 << QList<int>{40, 300, 180, 100}
                               << QStringList{u"6.5"_s, u"0.3"_s, u"2.5"_s, u"6"_s};
    QTest::newRow("step XANES") << false << 1 << QList<int>{40, 300, 45}
                                << QStringList{u"6.5"_s, u"0.3"_s, u"10"_s};
    QTest::newRow("step EXAFS") << false << 2 << QList<int>{40, 90, 180, 100}
                                << QStringList{u"6.5"_s, u"1"_s, u"2.5"_s, u"6"_s};
}

void tst_OneBlocks::standardLayoutSettles()
{
    QFETCH(bool, quick);
    QFETCH(int, type);
    QFETCH(QList<int>, points);
    QFETCH(QStringList, deltas);

    auto set = makeSet();
    loadLayout(*set, quick ? StdBlocks::quick(type) : StdBlocks::step(type));
    QCOMPARE(set->count(), points.size());
    QCOMPARE(pointsOf(*set), points);
    QCOMPARE(texts(*set, 0, set->count() - 1, &OneBlock::deltaText), deltas);

    // Display changes leave the settled values alone.
    set->setRelative(false);
    set->setRelative(true);
    QCOMPARE(pointsOf(*set), points);
    QCOMPARE(texts(*set, 0, set->count() - 1, &OneBlock::deltaText), deltas);
}

void tst_OneBlocks::absoluteAndRelativeDisplay()
{
    auto set = makeSet();
    loadLayout(*set, StdBlocks::step(0));
    set->setRelative(false);
    QCOMPARE(texts(*set, 0, 4, &OneBlock::startPosText),
             (QStringList{u"8679"_s, u"8939"_s, u"9029"_s, u"9479"_s, u"10079"_s}));
    set->setRelative(true);
    QCOMPARE(texts(*set, 0, 4, &OneBlock::startPosText),
             (QStringList{u"R-300"_s, u"R-40"_s, u"R50"_s, u"R500"_s, u"R1100"_s}));
    QCOMPARE(set->row(4)->startEv(), 10079.0);
}

void tst_OneBlocks::otherTypeLeavesNoTrace()
{
    auto fresh = makeSet();
    loadLayout(*fresh, StdBlocks::step(0));

    auto set = makeSet();
    loadLayout(*set, StdBlocks::step(2));
    loadLayout(*set, StdBlocks::step(0));
    QCOMPARE(pointsOf(*set), pointsOf(*fresh));
    for (auto field : {&OneBlock::startPosText, &OneBlock::deltaText})
        QCOMPARE(texts(*set, 0, 4, field), texts(*fresh, 0, 4, field));
}

void tst_OneBlocks::movedNodeRecomputesAdjacentDeltas_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QList<int>>("changed"); // blocks whose delta follows the move

    QTest::newRow("first node moves block 0 only") << 0 << QList<int>{0};
    QTest::newRow("inner node moves both sides") << 2 << QList<int>{1, 2};
    QTest::newRow("end node moves the last block") << 4 << QList<int>{3};
}

void tst_OneBlocks::movedNodeRecomputesAdjacentDeltas()
{
    QFETCH(int, node);
    QFETCH(QList<int>, changed);

    auto set = makeSet();
    loadLayout(*set, StdBlocks::step(0));
    const QStringList before = texts(*set, 0, 3, &OneBlock::deltaText);
    const QList<int> pointsBefore = pointsOf(*set);

    // A small shift inside both neighbours: R-300 -> R-301, R50 -> R51, R1100 -> R1101
    const QString moved = set->row(node)->startPosText() == u"R50"_s ? u"R51"_s
                          : node == 0                                ? u"R-301"_s
                                                                     : u"R1101"_s;
    type(set->row(node)->startPosEdit(), moved);

    const QStringList after = texts(*set, 0, 3, &OneBlock::deltaText);
    for (int b = 0; b < 4; ++b) {
        if (changed.contains(b)) {
            QVERIFY2(after.at(b) != before.at(b), qPrintable(u"block %1"_s.arg(b)));
            // the points win; the delta follows from them
            const double w = set->width(b);
            const double d = after.at(b).toDouble();
            QVERIFY(qAbs(d * set->row(b)->points() - w) < 1e-4 * qAbs(w));
        } else {
            QCOMPARE(after.at(b), before.at(b));
            QCOMPARE(set->row(b)->points(), pointsBefore.at(b));
        }
    }
}

void tst_OneBlocks::unitChangeReexpressesDeltas()
{
    auto set = makeSet();
    set->setBlocks(2, {u"8679"_s, u"8939"_s, u"9029"_s}, {40}, {});
    type(set->row(1)->deltaEdit(), u"0.25"_s);
    QCOMPARE(set->row(1)->points(), 360);
    type(set->row(1)->pointsEdit(), u"0"_s); // block 1 without points keeps its delta text

    set->setUnit(1);
    QCOMPARE(set->row(0)->startPosText(), u"8.679"_s);
    // 40 points in 0.26 keV re-trigger down to a settled pair
    QCOMPARE(set->row(0)->points(), 36);
    QCOMPARE(set->row(0)->deltaText(), u"0.00722222"_s);
    QCOMPARE(set->row(1)->deltaText(), u"0.25"_s);
    QCOMPARE(set->row(1)->points(), 0);

    set->setUnit(0);
    QCOMPARE(set->row(0)->points(), 36);
    QCOMPARE(set->row(0)->deltaText(), u"7.22222"_s);
}

void tst_OneBlocks::relativeNotationInEveryUnit_data()
{
    QTest::addColumn<int>("unit");
    for (int u = 0; u < 4; ++u)
        QTest::newRow(qPrintable(unitTable[u].name)) << u;
}

// Every relative node shown in any unit, typed back, stays where it was, below and above the edge.
void tst_OneBlocks::relativeNotationInEveryUnit()
{
    QFETCH(int, unit);
    auto set = makeSet();
    loadLayout(*set, StdBlocks::step(0));
    QList<double> ev;
    for (int i = 0; i <= 4; ++i)
        ev << set->row(i)->startEv();

    set->setUnit(unit);
    for (int i = 0; i <= 4; ++i) {
        OneBlock *row = set->row(i);
        const QString shown = row->startPosText();
        QVERIFY2(shown.startsWith(u'R'), qPrintable(shown));
        row->startPosEdit()->setText(QString());
        type(row->startPosEdit(), shown);
        QVERIFY2(qAbs(row->startEv() - ev.at(i)) < 0.05,
                 qPrintable(u"node %1: %2 gave %3"_s.arg(i).arg(shown).arg(row->startEv())));
    }
}

void tst_OneBlocks::edgeChangeKeepsDistances()
{
    auto set = makeSet();
    loadLayout(*set, StdBlocks::step(0));
    const QStringList relTexts = texts(*set, 0, 4, &OneBlock::startPosText);
    const QList<int> points = pointsOf(*set);

    const double znK = 9659;
    set->setEdge(znK);
    QCOMPARE(set->edgeEv(), znK);
    QCOMPARE(texts(*set, 0, 4, &OneBlock::startPosText), relTexts);
    QCOMPARE(set->row(0)->startEv(), znK - 300);
    QCOMPARE(set->row(4)->startEv(), znK + 1100);
    QCOMPARE(pointsOf(*set), points);
    for (OneBlock *row : set->rows())
        QCOMPARE(row->edgeEv(), znK);

    set->setRelative(false);
    QCOMPARE(set->row(1)->startPosText(), u"9619"_s);
}

void tst_OneBlocks::countShowsAndEnablesRows()
{
    auto set = makeSet();
    set->setCount(3);
    QCOMPARE(set->count(), 3);
    for (int i = 0; i <= 10; ++i) {
        OneBlock *row = set->row(i);
        QCOMPARE(row->isVisibleTo(set.get()), i <= 3);
        if (i <= 3) {
            QCOMPARE(row->pointsEdit()->isEnabled(), i < 3);
            QCOMPARE(row->deltaEdit()->isEnabled(), i < 3);
        }
        QCOMPARE(row->findChild<QLabel *>(u"Rem02"_s)->isHidden(), i != 0);
    }

    set->setCount(5); // the old end node is a block again
    QVERIFY(set->row(3)->pointsEdit()->isEnabled());
    QVERIFY(!set->row(5)->deltaEdit()->isEnabled());
    QVERIFY(set->row(5)->isVisibleTo(set.get()));
    QVERIFY(!set->row(6)->isVisibleTo(set.get()));
}

void tst_OneBlocks::countOutOfRangeIsClamped()
{
    auto set = makeSet();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"block count 11"_s));
    set->setCount(11);
    QCOMPARE(set->count(), 10);
    QVERIFY(set->row(10)->isVisibleTo(set.get()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"block count -4"_s));
    set->setCount(-4);
    QCOMPARE(set->count(), 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"block count 25"_s));
    set->setBlocks(25, {u"R-300"_s, u"R+1100"_s}, {10}, {});
    QCOMPARE(set->count(), 10);
    QCOMPARE(set->width(10), 0.0);
    QCOMPARE(set->width(-1), 0.0);
}

void tst_OneBlocks::hostileInputSettles_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");

    QTest::newRow("huge points") << u"Points"_s << u"2147483647"_s;
    QTest::newRow("negative points") << u"Points"_s << u"-7"_s;
    QTest::newRow("millions of points") << u"Points"_s << u"123456789"_s;
    QTest::newRow("tiny delta") << u"Delta"_s << u"1e-300"_s;
    QTest::newRow("denormal delta") << u"Delta"_s << u"4e-320"_s;
    QTest::newRow("nan delta") << u"Delta"_s << u"nan"_s;
    QTest::newRow("inf delta") << u"Delta"_s << u"inf"_s;
    QTest::newRow("huge position") << u"StartPos"_s << u"1e308"_s;
    QTest::newRow("nan position") << u"StartPos"_s << u"R nan"_s;
}

void tst_OneBlocks::hostileInputSettles()
{
    QFETCH(QString, field);
    QFETCH(QString, text);

    for (int unit = 0; unit < 4; ++unit) {
        auto set = makeSet();
        loadLayout(*set, StdBlocks::step(0));
        set->setUnit(unit);
        type(set->row(1)->findChild<QLineEdit *>(field), text);
        set->setUnit((unit + 1) % 4);
        QCOMPARE(set->count(), 4);
    }
}

// Not shown by setVisible() but with its window, before any count: every row is on display, as
// a freshly built set shows them.
void tst_OneBlocks::setShownThroughItsParent()
{
    QWidget window;
    auto *set = new OneBlocks(&window);
    set->build(10);
    set->setEdge(cuK);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(set->findChildren<OneBlock *>().size(), 11);
    for (int i = 0; i <= 10; ++i)
        QVERIFY2(set->row(i)->isVisible(), qPrintable(QString::number(i)));

    set->setCount(3);
    QVERIFY(set->row(3)->isVisible());
    QVERIFY(!set->row(4)->isVisible());
}

namespace {
enum class Steps {
    StepLayoutInKeV,
    EdgeAndDisplay,
    NodesBeyondCount,
    CountGrowsAfterUnit,
    QuickLayout,
    AnglesOutOfReach
};
} // namespace
Q_DECLARE_METATYPE(Steps)

void tst_OneBlocks::rowsNotYetMadeMatchMadeRows_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::newRow("step layout, then keV") << Steps::StepLayoutInKeV;
    QTest::newRow("new edge, absolute display") << Steps::EdgeAndDisplay;
    QTest::newRow("block-file nodes beyond the count, then shown") << Steps::NodesBeyondCount;
    QTest::newRow("count grows after a unit change") << Steps::CountGrowsAfterUnit;
    QTest::newRow("quick layout settles at 4665") << Steps::QuickLayout;
    QTest::newRow("angles the crystal cannot reach") << Steps::AnglesOutOfReach;
}

// A set keeps the values of rows it has not made yet; every operation must leave them exactly
// as it leaves a made row, through the points/delta chain included.
void tst_OneBlocks::rowsNotYetMadeMatchMadeRows()
{
    QFETCH(Steps, steps);

    const auto apply = [steps](OneBlocks &set) {
        switch (steps) {
        case Steps::StepLayoutInKeV:
            loadLayout(set, StdBlocks::step(0));
            set.setUnit(1);
            break;
        case Steps::EdgeAndDisplay:
            loadLayout(set, StdBlocks::step(2));
            set.setEdge(9659);
            set.setRelative(false);
            break;
        case Steps::NodesBeyondCount:
            set.setBlocks(2, {u"8679"_s, u"8939"_s, u"9029"_s, u"9479"_s, u"10079"_s}, {40, 90},
                          {});
            set.setCount(4);
            set.setUnit(2);
            break;
        case Steps::CountGrowsAfterUnit:
            set.setBlocks(2, {u"8679"_s, u"8939"_s, u"9029"_s}, {40, 30}, {});
            set.setUnit(2);
            set.setCount(4);
            set.setUnit(0);
            break;
        case Steps::QuickLayout:
            loadLayout(set, StdBlocks::quick(0));
            break;
        case Steps::AnglesOutOfReach:
            loadLayout(set, StdBlocks::step(1));
            set.setEdge(2000);
            set.setUnit(3);
            set.setCount(0);
            break;
        }
    };

    auto made = makeSet();
    QCOMPARE(made->rows().size(), 11);
    apply(*made);
    auto lazy = makeSet();
    apply(*lazy);
    QVERIFY(lazy->findChildren<OneBlock *>().isEmpty());

    QCOMPARE(lazy->count(), made->count());
    for (int i = 0; i <= 10; ++i) {
        const OneBlock *a = made->row(i);
        OneBlock *b = lazy->row(i);
        const QString at = u"row %1"_s.arg(i);
        QVERIFY2(b->startPosText() == a->startPosText(), qPrintable(at));
        QVERIFY2(b->pointsText() == a->pointsText(), qPrintable(at));
        QVERIFY2(b->deltaText() == a->deltaText(), qPrintable(at));
        QVERIFY2(b->startEv() == a->startEv(), qPrintable(at));
        QVERIFY2(b->edgeEv() == a->edgeEv(), qPrintable(at));
        QVERIFY2(b->isRelative() == a->isRelative(), qPrintable(at));
        QVERIFY2(b->unit() == a->unit(), qPrintable(at));
        QVERIFY2(b->isVisibleTo(lazy.get()) == a->isVisibleTo(made.get()), qPrintable(at));
        QVERIFY2(b->pointsEdit()->isEnabled() == a->pointsEdit()->isEnabled(), qPrintable(at));
        QVERIFY2(b->findChild<QLabel *>(u"Rem01"_s)->isHidden() ==
                     a->findChild<QLabel *>(u"Rem01"_s)->isHidden(),
                 qPrintable(at));
    }
    if (steps == Steps::QuickLayout) {
        QCOMPARE(lazy->row(0)->points(), 4665);
        QCOMPARE(lazy->row(0)->deltaText(), u"0.300107"_s);
    }
}

QTEST_MAIN(tst_OneBlocks)
#include "tst_oneblocks.moc"

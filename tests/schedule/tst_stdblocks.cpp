/*
 * Checks the preset block layouts that a schedule line loads when its standard type is chosen, by
 * driving real ScheduleEdit widgets and reading the rows back as text. The option tables are
 * filled once from a small config file before the first test, and the lines built later depend on
 * them. Each test picks a type through the combo box, then compares node positions, point counts
 * and step widths with fixed values or with a second, untouched line. The remaining checks cover
 * switching between types and between absolute and relative positions, changing the element, and
 * type numbers outside the table.
 */
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "core/configfile.h"
#include "core/optiontables.h"
#include "core/units.h"
#include "elements/xraydatabase.h"
#include "schedule/oneblock.h"
#include "schedule/oneblocks.h"
#include "schedule/scheduleedit.h"
#include "schedule/stdblocks.h"

#include "testfixtures.h"

using namespace Qt::StringLiterals;

namespace {

using testsupport::loadElementTable;

// The STD_TYPE lines stand in the order of the type numbers used by the tests: 0 is XAFS, 1 is
// XANES, 2 is EXAFS.
const char beamlineConfig[] = R"(Crystal Si111 3.13553 4000 20000 Si(111)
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

// Finds the combo box by object name, so a rename in the widget makes this return null and the
// tests crash on the call that follows.
QComboBox *stdType(const ScheduleEdit &line)
{
    return line.findChild<QComboBox *>(u"StdBlockType"_s);
}

// A copy of what a set shows at one moment, so that states before and after a change can be
// compared once the widgets have moved on.
struct SetTexts
{
    int count = 0;
    QStringList nodes;
    QStringList points;
    QStringList deltas;
    // The positions as absolute energies, which change with the edge even where the relative texts
    // in nodes stay the same.
    QList<double> startEv;
};

// Rows 0 .. nodes-1 whatever the set's count, so that traces beyond it show as well.
SetTexts texts(const OneBlocks *set, int nodes)
{
    SetTexts t;
    t.count = set->count();
    for (int i = 0; i < nodes; ++i) {
        const OneBlock *row = set->row(i);
        t.nodes << row->startPosText();
        t.startEv << row->startEv();
        // Points and step width belong to the block between two nodes, so n nodes give n-1 entries
        // and the last row is read for its position only.
        if (i < nodes - 1) {
            t.points << row->pointsText();
            t.deltas << row->deltaText();
        }
    }
    return t;
}

} // namespace

class tst_StdBlocks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void layouts_data();
    void layouts();
    void typeTwoThenZeroIsTypeZero();
    void elementChangeKeepsOffsets();
    void otherIndexChangesNothing();

private:
    QTemporaryDir m_dir;
};

void tst_StdBlocks::initTestCase()
{
    QVERIFY(loadElementTable());
    const QString cfg = m_dir.filePath(u"beamline.cfg"_s);
    QFile f(cfg);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(beamlineConfig);
    // Closing flushes the buffered text to disk; readFile() opens the file by name and could
    // otherwise find it incomplete.
    f.close();
    config.clear();
    QVERIFY(config.readFile(cfg));
    // The tables are built from config, so this has to follow readFile() and come before the first
    // ScheduleEdit.
    buildOptionTables(config);
    QCOMPARE(stdTypeChoices.labels.size(), 3);
}

void tst_StdBlocks::layouts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("step");
    QTest::addColumn<QStringList>("absNodes");
    QTest::addColumn<QStringList>("relNodes");
    QTest::addColumn<QStringList>("points");
    QTest::addColumn<QStringList>("deltas");

    // Copper K edge at 8979 eV, unit eV.
    const QStringList wideAbs{u"8679"_s, u"8939"_s, u"9029"_s, u"9479"_s, u"10079"_s};
    // Each offset is the absolute node minus the edge: 8679 - 8979 = -300, shown as R-300.
    const QStringList wideRel{u"R-300"_s, u"R-40"_s, u"R50"_s, u"R500"_s, u"R1100"_s};
    // A step width is the block's span divided by its points: (8939 - 8679) / 40 = 6.5 and (9029 -
    // 8939) / 300 = 0.3.
    QTest::newRow("XAFS step") << 0 << true << wideAbs << wideRel
                               << QStringList{u"40"_s, u"300"_s, u"180"_s, u"100"_s}
                               << QStringList{u"6.5"_s, u"0.3"_s, u"2.5"_s, u"6"_s};
    // XANES ends at the fourth node, and its last block covers the same 450 eV with 45 points
    // instead of 180, so the width is 10 instead of 2.5.
    QTest::newRow("XANES step") << 1 << true << wideAbs.mid(0, 4) << wideRel.mid(0, 4)
                                << QStringList{u"40"_s, u"300"_s, u"45"_s}
                                << QStringList{u"6.5"_s, u"0.3"_s, u"10"_s};
    QTest::newRow("EXAFS step") << 2 << true << wideAbs << wideRel
                                << QStringList{u"40"_s, u"90"_s, u"180"_s, u"100"_s}
                                << QStringList{u"6.5"_s, u"1"_s, u"2.5"_s, u"6"_s};
    // A quick scan is a single block from the first to the last node: 1400 eV / 4665 points =
    // 0.300107.
    QTest::newRow("XAFS quick") << 0 << false << QStringList{u"8679"_s, u"10079"_s}
                                << QStringList{u"R-300"_s, u"R1100"_s} << QStringList{u"4665"_s}
                                << QStringList{u"0.300107"_s};
    QTest::newRow("XANES quick") << 1 << false << QStringList{u"8679"_s, u"9479"_s}
                                 << QStringList{u"R-300"_s, u"R500"_s} << QStringList{u"2666"_s}
                                 << QStringList{u"0.300075"_s};
    QTest::newRow("EXAFS quick") << 2 << false << QStringList{u"8679"_s, u"10079"_s}
                                 << QStringList{u"R-300"_s, u"R1100"_s} << QStringList{u"4665"_s}
                                 << QStringList{u"0.300107"_s};
}

void tst_StdBlocks::layouts()
{
    QFETCH(int, type);
    QFETCH(bool, step);
    QFETCH(QStringList, absNodes);
    QFETCH(QStringList, relNodes);
    QFETCH(QStringList, points);
    QFETCH(QStringList, deltas);

    ScheduleEdit line;
    stdType(line)->setCurrentIndex(type);
    const OneBlocks *set = step ? line.stepBlocks() : line.quickBlocks();
    const int nodes = int(absNodes.size());

    SetTexts t = texts(set, nodes);
    QCOMPARE(t.nodes, relNodes); // a layout is shown relative to the edge
    QCOMPARE(t.points, points);
    QCOMPARE(t.deltas, deltas);

    // Only the way positions are written may change here; points and widths are differences and
    // must stay as they are.
    line.line()->toAbs();
    t = texts(set, nodes);
    QCOMPARE(t.nodes, absNodes);
    QCOMPARE(t.points, points);
    QCOMPARE(t.deltas, deltas);
    for (int i = 0; i < nodes; ++i)
        QCOMPARE(t.startEv.at(i), absNodes.at(i).toDouble());

    // Going back must give the original relative texts, so the round trip loses nothing.
    line.line()->toRel();
    QCOMPARE(texts(set, nodes).nodes, relNodes);
}

// Loading a layout must replace all that the previous one left behind, so a line that went through
// type 2 has to equal a fresh one.
void tst_StdBlocks::typeTwoThenZeroIsTypeZero()
{
    ScheduleEdit reference;
    ScheduleEdit line;
    stdType(line)->setCurrentIndex(2);
    // Shows that type 2 really was loaded (90 points against 300 in type 0); without this the
    // comparison below could pass with a combo box that does nothing.
    QCOMPARE(line.stepBlocks()->row(1)->pointsText(), u"90"_s);
    stdType(line)->setCurrentIndex(0);
    for (bool step : {false, true}) {
        const OneBlocks *a = step ? reference.stepBlocks() : reference.quickBlocks();
        const OneBlocks *b = step ? line.stepBlocks() : line.quickBlocks();
        // Five nodes are read for the quick set too, although its layout has two, so leftovers in
        // the rows behind its end are compared as well.
        const SetTexts ta = texts(a, 5);
        const SetTexts tb = texts(b, 5);
        QCOMPARE(tb.nodes, ta.nodes);
        QCOMPARE(tb.points, ta.points);
        QCOMPARE(tb.deltas, ta.deltas);
        QCOMPARE(tb.startEv, ta.startEv);
    }

    // XANES has one block less: its end node is node 3, and loading XAFS again gives node 4
    // its own position back.
    stdType(line)->setCurrentIndex(1);
    QCOMPARE(line.stepBlocks()->count(), 3);
    stdType(line)->setCurrentIndex(0);
    QCOMPARE(texts(line.stepBlocks(), 5).nodes, texts(reference.stepBlocks(), 5).nodes);
}

void tst_StdBlocks::elementChangeKeepsOffsets()
{
    ScheduleEdit line;
    line.findChild<QLineEdit *>(u"HolderNo"_s)->setText(u"1"_s);
    QLineEdit *element = line.findChild<QLineEdit *>(u"TargetElm"_s);
    const SetTexts before = texts(line.stepBlocks(), 5);

    element->setText(u"Fe"_s);
    // setText() does not emit editingFinished(), so the test emits it to stand for the user
    // leaving the field.
    emit element->editingFinished();
    // The factor 1000 brings the database energy to the eV that edgeEv() returns.
    const double feK = xrayDataBase.atomBySymbol(u"Fe"_s).edges.at(0).energy * 1000;
    QCOMPARE(line.stepBlocks()->edgeEv(), feK);
    SetTexts fe = texts(line.stepBlocks(), 5);
    QCOMPARE(fe.nodes, before.nodes);
    QCOMPARE(fe.points, before.points);
    // The distance from the edge is what must survive: a node 300 eV below 8979 has to lie 300 eV
    // below the iron edge too.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(fe.startEv.at(i) - feK, before.startEv.at(i) - 8979);

    // No element: the line is in error and the nodes move with the empty record's edge;
    // fixing the element brings them back.
    element->setText(u"cuu"_s);
    emit element->editingFinished();
    QVERIFY(line.hasErrors());
    element->setText(u"Cu"_s);
    emit element->editingFinished();
    QVERIFY(!line.hasErrors());
    const SetTexts back = texts(line.stepBlocks(), 5);
    QCOMPARE(back.nodes, before.nodes);
    // The energies have been moved to other edges and back, so a tiny rounding difference is
    // allowed.
    for (int i = 0; i < 5; ++i)
        QVERIFY(qAbs(back.startEv.at(i) - before.startEv.at(i)) < 1e-9);
}

void tst_StdBlocks::otherIndexChangesNothing()
{
    // -1 and 3 are the nearest numbers outside the valid range 0 to 2; asking for their layout
    // gives an empty one.
    QVERIFY(!StdBlocks::isType(-1));
    QVERIFY(!StdBlocks::isType(3));
    QCOMPARE(StdBlocks::quick(3).blocks, 0);
    QCOMPARE(StdBlocks::step(-1).nodes, QStringList());

    ScheduleEdit line;
    // Type 1 is loaded first because it has three blocks: falling back to type 0, with four, would
    // show in the count.
    stdType(line)->setCurrentIndex(1);
    const SetTexts before = texts(line.stepBlocks(), 5);
    line.line()->loadStdBlocks(-1);
    line.line()->loadStdBlocks(7);
    const SetTexts after = texts(line.stepBlocks(), 5);
    QCOMPARE(after.count, before.count);
    QCOMPARE(after.nodes, before.nodes);
    QCOMPARE(after.deltas, before.deltas);
}

QTEST_MAIN(tst_StdBlocks)
#include "tst_stdblocks.moc"

/*
 * Tests ScanPlot in three stages: the geometry worked out from hand-made pictures, the picture
 * read from a schedule line, and the plot window that follows edits in a ScheduleEdit. The editor
 * tests work the child widgets by object name and compare the plot's picture with a fresh
 * ScanPlot::pictureOf() of the same line. They rely on initTestCase, which loads the element table
 * and builds the option tables from a small configuration.
 */
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

#include "core/configfile.h"
#include "core/optiontables.h"
#include "elements/xraydatabase.h"
#include "schedule/oneblock.h"
#include "schedule/oneblocks.h"
#include "schedule/scanplot.h"
#include "schedule/scheduleedit.h"

#include "testfixtures.h"
#include "widgetlookup.h"

using namespace Qt::StringLiterals;

namespace {

using testsupport::child;
using testsupport::loadElementTable;

// The order of these entries fixes the combo box indices used below: Step is scan type 1, User is
// block set-up 2, XANES is standard type 1. The crystal box starts with a "-" entry, so Si311 is
// index 2 there.
const char beamlineConfig[] = R"(Crystal Si111 3.13553 4000 20000 Si(111)
Crystal Si311 1.63742 7000 40000 Si(311)
DARK -
DARK Y
DARK N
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

// setText() does not emit editingFinished(), so the signal is sent by hand to stand for leaving
// the field.
void type(QLineEdit *e, const QString &text)
{
    e->setText(text);
    emit e->editingFinished();
}

// Rounds to three decimals, so that noise in the last bits, such as 329.9999999 for 330, does not
// fail a list comparison.
QList<double> rounded(const QList<double> &v)
{
    QList<double> r;
    for (double x : v)
        r << std::round(x * 1000) / 1000;
    return r;
}

// Builds a picture without a schedule line: n nodes make n - 1 blocks, with 10 points for a block
// that has no count given. Nodes {9000, 9100} give one block of 10 points and the labels "9000"
// and "9100".
ScanPicture pictureFrom(const QList<double> &nodes, double edge, const QList<int> &points = {})
{
    ScanPicture p;
    p.nodesEv = nodes;
    p.edgeEv = edge;
    for (int i = 0; i + 1 < nodes.size(); ++i) {
        p.points << points.value(i, 10);
        p.unreachable << false;
        p.nodeLabels << QString::number(nodes.at(i));
    }
    // The loop stops one node early, as blocks lie between nodes; the last label is added here,
    // unless there is no node at all.
    if (!nodes.isEmpty())
        p.nodeLabels << QString::number(nodes.last());
    return p;
}

// Exact comparison of the energies works here because the pictures compared are read from schedule
// lines in the same way, with no rounding in between.
bool samePicture(const ScanPicture &a, const ScanPicture &b)
{
    return a.lineNo == b.lineNo && a.title == b.title && a.edgeEv == b.edgeEv &&
           a.edgeLabel == b.edgeLabel && a.unit == b.unit && a.nodesEv == b.nodesEv &&
           a.nodeLabels == b.nodeLabels && a.points == b.points && a.unreachable == b.unreachable &&
           a.crystal == b.crystal;
}

} // namespace

class tst_ScanPlot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void geometry_data();
    void geometry();
    void shadeFollowsDensity();
    void oddPicturesPaint_data();
    void oddPicturesPaint();

    void pictureOfStandardLine();
    void unreachableBlocksMarked();
    void createdOnlyWhenShown();
    void followsEdits_data();
    void followsEdits();
    void hiddenPlotCatchesUpWhenShown();

private:
    QTemporaryDir dir;
};

void tst_ScanPlot::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(loadElementTable());
    QFile f(dir.filePath(u"beamline.cfg"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(beamlineConfig);
    // Closing writes out the buffered text; readFile() opens the file anew by its name.
    f.close();
    // Starts from an empty global config, so that the option tables hold the entries of this file
    // alone.
    config.clear();
    QVERIFY(config.readFile(f.fileName()));
    buildOptionTables(config);
}

// ---- geometry

void tst_ScanPlot::geometry_data()
{
    QTest::addColumn<QList<double>>("nodes");
    QTest::addColumn<double>("edge");
    QTest::addColumn<double>("width"); // of the band area, chosen so that 1 px = 1 eV
    QTest::addColumn<double>("eMin");
    QTest::addColumn<QList<double>>("lefts");
    QTest::addColumn<QList<double>>("rights");
    QTest::addColumn<double>("edgeX"); // NaN: no edge line

    // Nodes 8679 .. 10079 (1400 eV), 5 % on each side: 8609 .. 10149 over 1540 px.
    QTest::newRow("standard XAFS step set on Cu K")
        << QList<double>{8679, 8939, 9029, 9479, 10079} << 8979.0 << 1540.0 << 8609.0
        << QList<double>{70, 330, 420, 870} << QList<double>{330, 420, 870, 1470} << 370.0;
    // 8900 .. 9100 with the edge, 10 eV margins: 8890 .. 9110 over 220 px.
    QTest::newRow("edge below the nodes widens the range")
        << QList<double>{9000, 9100} << 8900.0 << 220.0 << 8890.0 << QList<double>{110}
        << QList<double>{210} << 10.0;
    // Same numbers as the row above: left is the lower energy, 9000 - 8890 = 110, whichever node
    // comes first.
    QTest::newRow("block with falling energy spans its nodes")
        << QList<double>{9100, 9000} << 8900.0 << 220.0 << 8890.0 << QList<double>{110}
        << QList<double>{210} << 10.0;
    // An edge of -1000 means there is none, and it must not stretch the range: 8000 .. 8100 with 5
    // eV margins is 7995 .. 8105, or 110 px.
    QTest::newRow("element without the edge has no edge line")
        << QList<double>{8000, 8100} << -1000.0 << 110.0 << 7995.0 << QList<double>{5}
        << QList<double>{105} << qQNaN();
    // One energy only: 100 eV around it, then the margins.
    QTest::newRow("all nodes at the edge") << QList<double>{9000, 9000} << 9000.0 << 110.0 << 8945.0
                                           << QList<double>{55} << QList<double>{55} << 55.0;
}

void tst_ScanPlot::geometry()
{
    QFETCH(QList<double>, nodes);
    QFETCH(double, edge);
    QFETCH(double, width);
    QFETCH(double, eMin);
    QFETCH(QList<double>, lefts);
    QFETCH(QList<double>, rights);
    QFETCH(double, edgeX);

    const QRectF area(0, 0, width, 100);
    const ScanGeometry g = ScanPlot::geometry(pictureFrom(nodes, edge), area);
    QVERIFY(g.valid);
    QCOMPARE(g.eMin, eMin);
    QCOMPARE(g.bands.size(), lefts.size());
    QList<double> gotLefts, gotRights;
    for (const ScanGeometry::Band &b : g.bands) {
        gotLefts << b.left;
        gotRights << b.right;
    }
    QCOMPARE(rounded(gotLefts), lefts);
    QCOMPARE(rounded(gotRights), rights);
    // NaN is not equal to itself, so the "no edge" rows are told apart with isnan() and the
    // position is compared just for the others.
    QCOMPARE(g.hasEdge, !std::isnan(edgeX));
    if (g.hasEdge)
        QCOMPARE(std::round(g.edgeX * 1000) / 1000, edgeX);
    // Ticks sit exactly on the band edges.
    for (int i = 0; i < nodes.size(); ++i)
        QCOMPARE(g.tickX.at(i), g.xOf(nodes.at(i)));
}

// Density is points per eV: about 0.15, 3.33, 0.4 and 0 for the four blocks. The test fixes the
// ends of the shade scale, 1 for the densest and 0 for no points, and in between asks for the
// right order, not for exact shades.
void tst_ScanPlot::shadeFollowsDensity()
{
    // XAFS step set: 40 pts / 260 eV, 300 / 90, 180 / 450, 0 points.
    const ScanGeometry g =
        ScanPlot::geometry(pictureFrom({8679, 8939, 9029, 9479, 10079}, 8979, {40, 300, 180, 0}),
                           QRectF(0, 0, 1540, 100));
    QCOMPARE(g.bands.size(), 4);
    QCOMPARE(g.bands.at(1).shade, 1.0); // the densest block
    QVERIFY(g.bands.at(0).shade < g.bands.at(2).shade);
    QVERIFY(g.bands.at(0).shade > 0);
    QCOMPARE(g.bands.at(3).shade, 0.0);
    QCOMPARE(g.bands.at(0).density, 40.0 / 260);
}

void tst_ScanPlot::oddPicturesPaint_data()
{
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<QList<double>>("nodes");
    QTest::addColumn<double>("edge");
    // Tells whether the picture as a whole has a usable energy range; single bands in it may still
    // be invalid.
    QTest::addColumn<bool>("valid");

    QTest::newRow("no node") << QList<double>{} << 8979.0 << true; // the edge alone
    // Neither a node nor an edge leaves no energy to build a range from.
    QTest::newRow("nothing at all") << QList<double>{} << -1000.0 << false;
    // A typed angle of 0 deg gives an infinite energy.
    QTest::newRow("infinite node") << QList<double>{8679, inf, 9029} << 8979.0 << true;
    QTest::newRow("NaN node") << QList<double>{qQNaN(), 9000} << 8979.0 << true;
    QTest::newRow("far-off nodes") << QList<double>{-1e300, 1e300} << 8979.0 << true;
    // The span would be 3.4e308, beyond the largest double of about 1.8e308, so it overflows. The
    // row above spans 2e300, which still fits.
    QTest::newRow("range beyond a double") << QList<double>{-1.7e308, 1.7e308} << 8979.0 << false;
    QTest::newRow("negative energies") << QList<double>{-500, 100} << 8979.0 << true;
}

void tst_ScanPlot::oddPicturesPaint()
{
    QFETCH(QList<double>, nodes);
    QFETCH(double, edge);
    QFETCH(bool, valid);

    const ScanPicture pic = pictureFrom(nodes, edge);
    const ScanGeometry g = ScanPlot::geometry(pic, QRectF(0, 0, 800, 200));
    QCOMPARE(g.valid, valid);
    for (const ScanGeometry::Band &b : g.bands) {
        // A band next to an infinite or NaN node may be marked invalid; its borders are then not
        // looked at.
        if (b.valid) {
            QVERIFY(std::isfinite(b.left) && std::isfinite(b.right));
            QVERIFY(b.left <= b.right);
        }
    }
    // No pixels are compared: the point is that paint() returns for all these pictures, including
    // those whose geometry is invalid.
    QImage image(900, 320, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    ScanPlot::paint(painter, pic, QRectF(image.rect()));
}

// ---- reading a line

void tst_ScanPlot::pictureOfStandardLine()
{
    ScheduleEdit line;
    child<QComboBox>(&line, "ScanType")->setCurrentIndex(1);
    line.setLineNumber(3);

    ScanPicture pic = ScanPlot::pictureOf(line.line());
    QCOMPARE(pic.edgeEv, 8979.0);
    QCOMPARE(pic.edgeLabel, u"Cu K"_s);
    // Copper K at 8979 eV plus the standard offsets -300, -40, 50, 500 and 1100; five nodes
    // enclose four blocks.
    QCOMPARE(rounded(pic.nodesEv), (QList<double>{8679, 8939, 9029, 9479, 10079}));
    QCOMPARE(pic.points, (QList<int>{40, 300, 180, 100}));
    QCOMPARE(pic.nodeLabels, (QStringList{u"R-300"_s, u"R-40"_s, u"R50"_s, u"R500"_s, u"R1100"_s}));

    child<QComboBox>(&line, "BlockUnit")->setCurrentIndex(1); // keV
    // pictureOf() returns a snapshot, so it is called again after the unit has changed. The labels
    // then count in keV: R-300 becomes R-0.3.
    pic = ScanPlot::pictureOf(line.line());
    QCOMPARE(pic.unit, 1);
    QCOMPARE(pic.nodeLabels,
             (QStringList{u"R-0.3"_s, u"R-0.04"_s, u"R0.05"_s, u"R0.5"_s, u"R1.1"_s}));
    QCOMPARE(pic.unreachable, (QList<bool>{false, false, false, false}));
    QCOMPARE(pic.crystal, u"Si111"_s);
    QCOMPARE(pic.lineNo, u"3"_s);
    QCOMPARE(pic.title, u"S001, Step"_s);
}

void tst_ScanPlot::unreachableBlocksMarked()
{
    // P K at 2145.5 eV; Si(111) reaches down to hc / 2d = 1977 eV, so the first block of the
    // XAFS layout (from 1845.5 eV) is beyond it.
    ScheduleEdit line;
    child<QComboBox>(&line, "ScanType")->setCurrentIndex(1);
    type(child<QLineEdit>(&line, "TargetElm"), u"P"_s);
    const ScanPicture pic = ScanPlot::pictureOf(line.line());
    QCOMPARE(pic.edgeEv, 2145.5);
    // The second block starts at 2145.5 - 40 = 2105.5 eV, already above the limit, so just the
    // first is marked.
    QCOMPARE(pic.unreachable, (QList<bool>{true, false, false, false}));
    QCOMPARE(std::round(pic.crystalMinEv), 1977.0);

    // A crystal chosen by hand is the one that counts: Si(311) reaches nothing this low.
    child<QComboBox>(&line, "MonoCrystal")->setCurrentIndex(2);
    // With d = 1.63742 the limit is about 3786 eV, while the highest node lies at 2145.5 + 1100 =
    // 3245.5 eV.
    QCOMPARE(ScanPlot::pictureOf(line.line()).unreachable, (QList<bool>{true, true, true, true}));
}

void tst_ScanPlot::createdOnlyWhenShown()
{
    ScheduleEdit line;
    QVERIFY(!line.scanPlot());
    QVERIFY(!line.findChild<ScanPlot *>());
    // Writing a whole line into the editor must not create the plot either.
    line.fromStringList(line.toStringList());
    QVERIFY(!line.findChild<ScanPlot *>());

    child<QPushButton>(&line, "ShowScanPlot")->click();
    ScanPlot *plot = line.scanPlot();
    QVERIFY(plot);
    QVERIFY(plot->isVisible());
    QVERIFY(plot->isWindow());
    QVERIFY(samePicture(plot->picture(), ScanPlot::pictureOf(line.line())));

    // A second click shows the same window.
    child<QPushButton>(&line, "ShowScanPlot")->click();
    // The plot is a window of its own but still a child object of the editor, so a second one
    // would be counted here.
    QCOMPARE(line.findChildren<ScanPlot *>().size(), 1);
}

// The rows carry the name of an edit, which followsEdits() turns into an action. A name without a
// branch there changes nothing, and the test then fails waiting for a refresh.
void tst_ScanPlot::followsEdits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("element") << u"element"_s;
    QTest::newRow("edge") << u"edge"_s;
    QTest::newRow("scan type") << u"scan type"_s;
    QTest::newRow("block count") << u"block count"_s;
    QTest::newRow("unit") << u"unit"_s;
    QTest::newRow("relative display") << u"to abs"_s;
    QTest::newRow("crystal") << u"crystal"_s;
    QTest::newRow("standard type") << u"standard type"_s;
    QTest::newRow("typed node") << u"typed node"_s;
    QTest::newRow("typed points") << u"typed points"_s;
}

void tst_ScanPlot::followsEdits()
{
    QFETCH(QString, edit);

    ScheduleEdit line;
    child<QComboBox>(&line, "ScanType")->setCurrentIndex(1);
    // User blocks, so that the block count, node positions and points can be edited.
    child<QComboBox>(&line, "BlockDefType")->setCurrentIndex(2);
    line.showScanPlot();
    ScanPlot *plot = line.scanPlot();
    QVERIFY(plot);
    if (edit == u"edge") { // an element with several edges in reach
        type(child<QLineEdit>(&line, "TargetElm"), u"Pb"_s);
        type(child<QLineEdit>(&line, "TargetCore"), u"L3"_s);
        // The plot has to catch up with this preparation first; otherwise its late refresh could
        // pass for the answer to the edit under test.
        QTRY_VERIFY(samePicture(plot->picture(), ScanPlot::pictureOf(line.line())));
        QCOMPARE(plot->picture().edgeLabel, u"Pb L3"_s);
    }
    const ScanPicture before = plot->picture();
    // Made after the preparation, so that it counts refreshes from here on.
    QSignalSpy refreshed(plot, &ScanPlot::refreshed);

    if (edit == u"element") {
        type(child<QLineEdit>(&line, "TargetElm"), u"Fe"_s);
    } else if (edit == u"edge") {
        type(child<QLineEdit>(&line, "TargetCore"), u"L2"_s);
    } else if (edit == u"scan type") {
        child<QComboBox>(&line, "ScanType")->setCurrentIndex(0);
    } else if (edit == u"block count") {
        child<QSpinBox>(&line, "Blocks")->setValue(2);
    } else if (edit == u"unit") {
        child<QComboBox>(&line, "BlockUnit")->setCurrentIndex(3);
    } else if (edit == u"to abs") {
        child<QPushButton>(&line, "ToAbs")->click();
    } else if (edit == u"crystal") {
        child<QComboBox>(&line, "MonoCrystal")->setCurrentIndex(2);
    } else if (edit == u"standard type") {
        child<QComboBox>(&line, "StdBlockType")->setCurrentIndex(1);
    } else if (edit == u"typed node") {
        QLineEdit *pos = line.currentBlocks()->row(2)->startPosEdit();
        // Puts the third node 70 eV above the edge.
        type(pos, u"R+70"_s);
    } else if (edit == u"typed points") {
        QLineEdit *pts = line.currentBlocks()->row(0)->pointsEdit();
        type(pts, u"65"_s);
    }

    // The refresh comes through the event loop, not within the edit itself, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(!refreshed.isEmpty(), 5000);
    const ScanPicture fresh = ScanPlot::pictureOf(line.line());
    // Without a real change the comparison below would hold even for a plot that ignored the edit.
    QVERIFY2(!samePicture(before, fresh), "the edit should change the picture");
    // Waits once more, in case the first refresh did not yet show the final state.
    QTRY_VERIFY_WITH_TIMEOUT(samePicture(plot->picture(), fresh), 5000);

    if (edit == u"element") {
        QCOMPARE(plot->picture().edgeEv, 7112.0);
        // The first node follows the new edge: 7112 - 300 = 6812 eV.
        QCOMPARE(rounded(plot->picture().nodesEv).first(), 6812.0);
        const ScanGeometry g = plot->currentGeometry();
        QCOMPARE(g.edgeX, g.xOf(7112));
        QCOMPARE(g.bands.first().left, g.xOf(6812));
    }
}

void tst_ScanPlot::hiddenPlotCatchesUpWhenShown()
{
    ScheduleEdit line;
    line.showScanPlot();
    ScanPlot *plot = line.scanPlot();
    // Hidden before the spy is made, so the refreshes of the first showing are not counted.
    plot->hide();
    QSignalSpy refreshed(plot, &ScanPlot::refreshed);
    type(child<QLineEdit>(&line, "TargetElm"), u"Fe"_s);
    // Gives a queued refresh the chance to run, so that a count of 0 means the hidden plot really
    // stayed idle.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(refreshed.size(), 0);
    line.showScanPlot();
    // Checked without waiting: showing the plot again has to refresh it exactly once, before
    // showScanPlot() returns.
    QCOMPARE(refreshed.size(), 1);
    QCOMPARE(plot->picture().edgeEv, 7112.0);
}

// The editor and the plot are widgets, so this test needs a full QApplication.
QTEST_MAIN(tst_ScanPlot)
#include "tst_scanplot.moc"

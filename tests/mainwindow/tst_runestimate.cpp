/*
 * Checks the time estimate of a run: the seconds one line measures, the overheads added by its
 * set-up and moves, the configuration keys these come from, and the text a duration is shown as.
 * Lines are built by line(), changed through their fields and passed to RunEstimate, with the
 * expected values worked out by hand. init() loads the project's configuration before each test
 * function and data row; a test that needs other overheads calls readConfig() again before
 * Overheads::fromConfig().
 */
#include "core/configfile.h"
#include "core/optiontables.h"
#include "elements/xraydatabase.h"
#include "mainwindow/runestimate.h"
#include "schedule/blockset.h"
#include "schedule/scheduleline.h"

#include "linefields.h"
#include "testfixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using testsupport::loadElementTable;

void setText(ScheduleLine *line, const char *name, const QString &text)
{
    testsupport::setText(line, name, text);
}

void setIndex(ScheduleLine *line, const char *name, int idx)
{
    testsupport::setIndex(line, name, idx);
}

} // namespace

class tst_RunEstimate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void measurement_data();
    void measurement();
    void movesFollowTheLineExecutedBefore();
    void overheadsFromConfiguration_data();
    void overheadsFromConfiguration();
    void duration_data();
    void duration();

private:
    ScheduleLine *line(const QString &holder, const QString &elm = u"Cu"_s);
    void readConfig(const QStringList &extra);

    QTemporaryDir m_dir;
    QList<ScheduleLine *> m_lines;
};

void tst_RunEstimate::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(loadElementTable());
}

// Starts from an empty configuration, so extra settings of an earlier call do not linger. The
// extra lines are written to a file and read after the project's configuration, then the option
// tables are rebuilt.
void tst_RunEstimate::readConfig(const QStringList &extra)
{
    config.clear();
    QVERIFY(config.readFile(QStringLiteral(TOLVANE_SOURCE_DIR "/config.cfg")));
    if (!extra.isEmpty()) {
        QFile f(m_dir.filePath(u"extra.cfg"_s));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
        f.write(extra.join(u'\n').toUtf8() + '\n');
        f.close();
        QVERIFY(config.readFile(f.fileName()));
    }
    buildOptionTables(config);
}

void tst_RunEstimate::init()
{
    readConfig({});
}

void tst_RunEstimate::cleanup()
{
    qDeleteAll(m_lines);
    m_lines.clear();
}

// The new line goes into m_lines at once, so cleanup() frees it and the order of calls is the
// order of the schedule.
ScheduleLine *tst_RunEstimate::line(const QString &holder, const QString &elm)
{
    auto *l = new ScheduleLine;
    m_lines << l;
    setText(l, "HolderNo", holder);
    setText(l, "TargetElm", elm);
    setText(l, "TargetCore", u"K"_s);
    l->checkValues();
    l->newTargetSelected();
    return l;
}

// Scan type 0 quick / 1 step; block type 0 standard / 2 user; blocks -1 keeps the spin box;
// points: typed per block for user blocks.
void tst_RunEstimate::measurement_data()
{
    QTest::addColumn<int>("scanType");
    QTest::addColumn<int>("blockType");
    QTest::addColumn<int>("stdType");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<QList<int>>("points");
    QTest::addColumn<QString>("times");
    QTest::addColumn<double>("seconds");

    QTest::newRow("quick takes its measurement time")
        << 0 << 0 << 0 << -1 << QList<int>{} << u"300"_s << 300.0;
    QTest::newRow("quick takes only the first time")
        << 0 << 0 << 0 << -1 << QList<int>{} << u"120, 7"_s << 120.0;
    // XAFS layout: 40, 300, 180, 100 points.
    QTest::newRow("step standard: layout points x time per block")
        << 1 << 0 << 0 << -1 << QList<int>{} << u"1,2,1,1"_s << 920.0;
    // 40 + 300 + 180 + 100 = 620 points at 2 s each give 1240 s; the row above is 40 x 1 + 300 x 2
    // + 180 + 100 = 920 s.
    QTest::newRow("step standard: last time covers further blocks")
        << 1 << 0 << 0 << -1 << QList<int>{} << u"2"_s << 1240.0;
    // XANES layout: 3 blocks (40, 300, 45) while the spin box still shows 4.
    QTest::newRow("step standard XANES counts its own three blocks")
        << 1 << 0 << 1 << -1 << QList<int>{} << u"1"_s << 385.0;
    // 10 x 2 + 20 x 3 = 80 s. The times are split by a blank here and by commas above, and both
    // must be understood.
    QTest::newRow("step user: Blocks value and typed points")
        << 1 << 2 << 0 << 2 << QList<int>{10, 20} << u"2 3"_s << 80.0;
    QTest::newRow("step user: blocks beyond the count are not measured")
        << 1 << 2 << 0 << 1 << QList<int>{10, 20} << u"2 3"_s << 20.0;
    QTest::newRow("negative time measures nothing")
        << 1 << 0 << 0 << -1 << QList<int>{} << u"-1"_s << 0.0;
    QTest::newRow("empty times measure nothing")
        << 0 << 0 << 0 << -1 << QList<int>{} << QString() << 0.0;
}

void tst_RunEstimate::measurement()
{
    QFETCH(int, scanType);
    QFETCH(int, blockType);
    QFETCH(int, stdType);
    QFETCH(int, blocks);
    QFETCH(QList<int>, points);
    QFETCH(QString, times);
    QFETCH(double, seconds);

    ScheduleLine *l = line(u"1"_s);
    setIndex(l, "ScanType", scanType);
    setIndex(l, "StdBlockType", stdType);
    // Chosen before the blocks and points below, which go to the line's current block set.
    setIndex(l, "BlockDefType", blockType);
    if (blocks > 0)
        l->setBlocks(blocks);
    for (int i = 0; i < points.size(); ++i)
        l->currentBlocks().setPointsText(i, QString::number(points.at(i)));
    // Reads the points back first, so that text a block did not take shows up here and not as a
    // wrong number of seconds.
    for (int i = 0; i < points.size(); ++i)
        QCOMPARE(l->currentBlocks().points(i), points.at(i));
    setText(l, "MeasTimes", times);

    QCOMPARE(RunEstimate::measurementSeconds(l), seconds);
}

// Overheads: set-up 10, mono move 100, holder move 1000, dark 10000 (so every sum shows which
// were counted); quick lines of 1 s.
void tst_RunEstimate::movesFollowTheLineExecutedBefore()
{
    readConfig({u"EST_LINE_SETUP_TIME 10"_s, u"EST_MONO_MOVE_TIME 100"_s,
                u"EST_HOLDER_MOVE_TIME 1000"_s, u"EST_DARK_TIME 10000"_s});
    const RunEstimate::Overheads o = RunEstimate::Overheads::fromConfig();

    // No line ran before the first, so both moves count: 1 + 10 + 100 + 1000 = 1111 s.
    ScheduleLine *first = line(u"1"_s);
    ScheduleLine *sameAgain = line(u"1"_s);
    ScheduleLine *otherHolder = line(u"2"_s);
    ScheduleLine *skipped = line(u"3"_s, u"Zn"_s);
    ScheduleLine *afterSkipped = line(u"2"_s);
    ScheduleLine *withDark = line(u"2"_s, u"Zn"_s);
    for (ScheduleLine *l : m_lines)
        setText(l, "MeasTimes", u"1"_s);
    // An unchecked line takes 0 s and moves nothing, so it is passed over when the next line is
    // compared with the one before.
    skipped->setExec(false);
    // Same holder but another element: 1 + 10 + 100 + 10000 = 10111 s.
    setIndex(withDark, "MeasDark", 1);
    Q_UNUSED(first);
    Q_UNUSED(sameAgain);
    Q_UNUSED(otherHolder);
    Q_UNUSED(afterSkipped);

    // The line after the skipped Zn line is compared with line 3 (no move); the Zn line with
    // dark moves the monochromator only.
    QCOMPARE(RunEstimate::lineSeconds(m_lines, o), (QList<double>{1111, 11, 1011, 0, 11, 10111}));
    // A run resumed at a later line: that line is the first the run executes.
    QCOMPARE(RunEstimate::lineSeconds(m_lines, o, 4), (QList<double>{0, 0, 0, 0, 1111, 10111}));
}

void tst_RunEstimate::overheadsFromConfiguration_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("expected");

    QTest::newRow("seconds are taken") << u"42.5"_s << 42.5;
    QTest::newRow("zero is allowed") << u"0"_s << 0.0;
    // Three ways to be refused: text that is no number, a number below 0, and "inf", which Qt does
    // convert to a number, so a successful conversion alone is not enough.
    QTest::newRow("not a number keeps the default") << u"fast"_s << 20.0;
    QTest::newRow("negative keeps the default") << u"-5"_s << 20.0;
    QTest::newRow("infinite keeps the default") << u"inf"_s << 20.0;
}

void tst_RunEstimate::overheadsFromConfiguration()
{
    QFETCH(QString, value);
    QFETCH(double, expected);
    readConfig({u"EST_MONO_MOVE_TIME %1"_s.arg(value)});
    const RunEstimate::Overheads o = RunEstimate::Overheads::fromConfig();
    QCOMPARE(o.monoMoveSec, expected);
    // Only the one key was given, so the set-up time must still be the built-in one.
    QCOMPARE(o.lineSetupSec, RunEstimate::Overheads().lineSetupSec);
}

void tst_RunEstimate::duration_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("seconds") << 45.0 << u"45 s"_s;
    // 725 = 12 x 60 + 5; the row below is 3 x 3600 + 7 x 60 = 11220.
    QTest::newRow("minutes with padded seconds") << 725.0 << u"12 min 05 s"_s;
    QTest::newRow("hours with padded minutes") << 11220.0 << u"3 h 07 min"_s;
    QTest::newRow("negative is zero") << -3.0 << u"0 s"_s;
    QTest::newRow("not a number is zero") << std::numeric_limits<double>::quiet_NaN() << u"0 s"_s;
    // The expected text is that of 1e12 s (277777777 h 46 min 40 s), so a larger value is held at
    // about that limit, which keeps a conversion to whole numbers from overflowing.
    QTest::newRow("huge stays readable") << 1e300 << u"277777777 h 46 min"_s;
}

void tst_RunEstimate::duration()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(RunEstimate::duration(seconds), text);
}

QTEST_MAIN(tst_RunEstimate)
#include "tst_runestimate.moc"

// The node starts a measurement and never reports its end. The operator's Stop must end the
// run, and a later Resume must measure the line again and finish. With a time limit per line
// (LINE_TIMEOUT_FACTOR) nobody needs to be there: the line fails when its time is up, and under
// the skip policy the next line runs.

#include "beamline.h"
#include "drillsupport.h"

#include "exec/execctrl.h"
#include "mainwindow/body.h"
#include "schedule/scheduleedit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

const QByteArray schedule =
    "1,Cu-foil,Cu foil,,stuck-1.dat,Cu,K,-,-,-,Quick,Trans,standard,XAFS,MyBlock.prm,8,1,eV,"
    "R-300,4665,0.300107\n";

// Two lines estimated at 8 s each (no overheads), a limit of 0.5 x 8 s; at a tenth of real time
// a line that ends takes about 1.5 s.
const QByteArray twoLines =
    "1,Cu-foil,Cu foil,,limit-1.dat,Cu,K,-,-,-,Quick,Trans,standard,XAFS,MyBlock.prm,8,1,eV,"
    "R-300,4665,0.300107\n"
    "2,Cu-foil-2,Cu foil,,limit-2.dat,Cu,K,-,-,-,Quick,Trans,standard,XAFS,MyBlock.prm,8,1,eV,"
    "R-300,4665,0.300107\n";
// With the overhead estimates at zero a line's estimate is its 8 s measurement alone, and 0.5 x 8
// s gives the 4 s that the log line in the time-limit test must name.
const QByteArray limitConfig = "EST_LINE_SETUP_TIME 0\nEST_MONO_MOVE_TIME 0\n"
                               "EST_HOLDER_MOVE_TIME 0\nLINE_TIMEOUT_FACTOR 0.5\n";

// Compared as whole strings with the editor's style sheet, so a change of spacing there breaks the
// tests as much as a change of colour.
const QString finishedStyle = QStringLiteral("background-color: rgb(176, 192, 192);");
const QString failedStyle = QStringLiteral("background-color: rgb(255, 192, 192);");

} // namespace

class TestStuckMeasurement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Drill::startCapture(); }
    void cleanupTestCase() { Drill::stopCapture(); }
    void stopEndsRunAndResumeFinishes();
    void timeLimitEndsTheStuckLine_data();
    void timeLimitEndsTheStuckLine();
};

void TestStuckMeasurement::stopEndsRunAndResumeFinishes()
{
    const int rounds = Drill::size(1, 10);
    QElapsedTimer clock;
    clock.start();

    for (int round = 0; round < rounds; ++round) {
        Beamline line;
        QVERIFY2(line.setUp(schedule, {QStringLiteral("--time-scale"), QStringLiteral("0.25"),
                                       QStringLiteral("--never-end"), QStringLiteral("1")}),
                 qPrintable(line.error()));
        Body &body = *line.body();
        Exec &exec = *body.executor();

        line.press("Go");
        QVERIFY2(line.sim().waitForOutput(QStringLiteral("will never end")),
                 qPrintable(line.diagnostics()));
        // The simulator's announcement comes from another process, so the program may not be that
        // far yet. Stop is pressed only once its own state shows the measurement under way.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return exec.stage() == Exec::Stage::LineEnd &&
                                exec.flag(ExecCtrl::InXAFSMeas);
                     },
                     20000),
                 qPrintable(line.diagnostics()));
        QVERIFY(exec.running());

        line.press("Stop");
        // Checked without waiting: Stop has to end the run before press returns, with no answer
        // from the node.
        QCOMPARE(line.finishes().size(), 1);
        QVERIFY(!exec.running());
        // Stopped by the operator: not coloured as a line that finished well.
        QCOMPARE(body.editorOf(body.schedule().at(0))->styleSheet(), failedStyle);
        // Stop may reach the node later than the run ends here, so its journal is polled. It is
        // opened afresh at each try, and a journal that does not exist yet counts as not received.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         QFile journal(line.workDir() + QStringLiteral("/journal.txt"));
                         return journal.open(QIODevice::ReadOnly) &&
                                journal.readAll().contains("Belvin>Kandor.remote Stop\n");
                     },
                     20000),
                 "the node never received Stop");

        line.resumeFromHere();
        QVERIFY2(exec.running(), qPrintable(line.diagnostics()));
        // The list of finishes keeps the stopped run at index 0, so the resumed run is the second
        // entry.
        QVERIFY2(line.waitFinished(2), qPrintable(line.diagnostics()));
        QCOMPARE(line.finishes().at(1), true);
        QCOMPARE(body.editorOf(body.schedule().at(0))->styleSheet(), finishedStyle);
        QCOMPARE(line.missingDataFiles(), QStringList());
        QCOMPARE(line.sim().crashes(), 0);
        QCOMPARE(line.keyLeaks(), QStringList());
    }

    Drill::figure(QStringLiteral("never-ending measurement"),
                  QStringLiteral("%1 runs: Stop ended each stuck run at once, the node got Stop, "
                                 "Resume This(here) measured the line again and finished; %1 of "
                                 "%1 data files; no key in logs or files; %2 s")
                      .arg(rounds)
                      .arg(clock.elapsed() / 1000.0, 0, 'f', 1));
}

void TestStuckMeasurement::timeLimitEndsTheStuckLine_data()
{
    QTest::addColumn<QByteArray>("policy");
    QTest::newRow("stop: the run ends at the limit") << QByteArray("stop");
    QTest::newRow("skip: the next line runs") << QByteArray("skip");
}

void TestStuckMeasurement::timeLimitEndsTheStuckLine()
{
    QFETCH(QByteArray, policy);
    const bool skip = policy == "skip";
    Beamline line;
    // limitConfig ends with a newline, so the policy lands on a line of its own.
    line.setExtraConfig(limitConfig + "ON_LINE_FAILURE " + policy + '\n');
    QVERIFY2(line.setUp(twoLines, {QStringLiteral("--time-scale"), QStringLiteral("0.1"),
                                   QStringLiteral("--never-end"), QStringLiteral("1")}),
             qPrintable(line.error()));
    Body &body = *line.body();
    Exec &exec = *body.executor();
    QElapsedTimer clock;
    clock.start();

    line.press("Go");
    QVERIFY2(line.waitFinished(1, 30000), qPrintable(line.diagnostics()));
    const qint64 ms = clock.elapsed();
    QVERIFY(Drill::logText(body).contains(
        QStringLiteral("line 1 did not end within 4 s (0.5 x its estimated 8 s)")));
    QCOMPARE(body.editorOf(body.schedule().at(0))->styleSheet(), failedStyle);
    QCOMPARE(line.finishes().at(0), skip);
    if (skip) {
        // Index 2 is one past the last of the two lines, so the schedule was worked through; under
        // stop the index stays at 0, on the stuck line.
        QCOMPARE(exec.lineIndex(), 2);
        QCOMPARE(body.editorOf(body.schedule().at(1))->styleSheet(), finishedStyle);
        QVERIFY(QFileInfo::exists(line.dataDir() + QStringLiteral("/limit-2.dat")));
    } else {
        QCOMPARE(exec.lineIndex(), 0);
    }
    QCOMPARE(line.sim().crashes(), 0);
    Drill::figure(QStringLiteral("line time limit"),
                  QStringLiteral("ON_LINE_FAILURE %1: the never-ending line failed at its 4 s "
                                 "limit, the run %2 after %3 s")
                      .arg(QString::fromLatin1(policy),
                           skip ? QStringLiteral("went on with line 2 and finished")
                                : QStringLiteral("ended failed"))
                      .arg(ms / 1000.0, 0, 'f', 1));
}

DRILL_MAIN(TestStuckMeasurement)
#include "tst_stuckmeasurement.moc"

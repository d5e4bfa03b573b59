// The node starts a measurement and never reports its end. The operator's Stop must end the
// run, and a later Resume must measure the line again and finish.

#include "beamline.h"
#include "drillsupport.h"

#include "exec/execctrl.h"
#include "mainwindow/body.h"
#include "schedule/scheduleedit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

namespace {

const QByteArray schedule =
    "1,Cu-foil,Cu foil,,stuck-1.dat,Cu,K,-,-,-,Quick,Trans,standard,XAFS,MyBlock.prm,8,1,eV,"
    "R-300,4665,0.300107\n";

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
        QVERIFY2(QTest::qWaitFor(
                     [&] { return exec.stage() == 9 && exec.flag(ExecCtrl::InXAFSMeas); }, 20000),
                 qPrintable(line.diagnostics()));
        QVERIFY(exec.running());

        line.press("Stop");
        QCOMPARE(line.finishes().size(), 1);
        QVERIFY(!exec.running());
        // Stopped by the operator: not coloured as a line that finished well.
        QCOMPARE(body.schedule().at(0)->styleSheet(), failedStyle);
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
        QVERIFY2(line.waitFinished(2), qPrintable(line.diagnostics()));
        QCOMPARE(line.finishes().at(1), true);
        QCOMPARE(body.schedule().at(0)->styleSheet(), finishedStyle);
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

DRILL_MAIN(TestStuckMeasurement)
#include "tst_stuckmeasurement.moc"

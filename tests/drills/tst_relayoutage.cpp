// The relay server dies under a running schedule: once in the middle of a monochromator move,
// once in the middle of a measurement. The run must end as failed, the program must survive,
// and after the relay is back Connect and Resume "This(here)" must finish the schedule.

#include "beamline.h"
#include "drillsupport.h"

#include "exec/execctrl.h"
#include "mainwindow/body.h"
#include "relay/connectstat.h"
#include "relay/orvel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

namespace {

// Quick scans of 8 s at a quarter of real time: 0.5 s energy move, 0.75 s holder move, 2 s
// measurement. Two holders, so both lines move.
const QByteArray schedule =
    "1,Cu-foil,Cu foil,,outage-1.dat,Cu,K,-,-,-,Quick,Trans,standard,XAFS,MyBlock.prm,8,1,eV,"
    "R-300,4665,0.300107\n"
    "2,Cu-foil-2,Cu foil again,,outage-2.dat,Cu,K,-,-,-,Quick,Trans,standard,XAFS,MyBlock.prm,"
    "8,1,eV,R-300,4665,0.300107\n";

} // namespace

class TestRelayOutage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Drill::startCapture(); }
    void cleanupTestCase() { Drill::stopCapture(); }
    void relayKilledMidMoveAndMidMeasurement();
};

void TestRelayOutage::relayKilledMidMoveAndMidMeasurement()
{
    const int rounds = Drill::size(1, 5);
    QElapsedTimer clock;
    clock.start();
    int midMove = 0;
    int midMeasurement = 0;

    for (int round = 0; round < rounds; ++round) {
        Beamline line;
        QVERIFY2(line.setUp(schedule, {QStringLiteral("--time-scale"), QStringLiteral("0.25")}),
                 qPrintable(line.error()));
        Body &body = *line.body();
        Exec &exec = *body.executor();
        auto kill = [&] {
            line.relay().kill();
            QTRY_VERIFY_WITH_TIMEOUT(body.relay()->connectionState() == ConnectStat::Disconnected,
                                     20000);
        };

        line.press("Go");
        QVERIFY2(exec.running(), qPrintable(line.diagnostics()));

        // 1. In the middle of the first line's monochromator move.
        QVERIFY2(QTest::qWaitFor([&] { return exec.flag(ExecCtrl::MainThMoving); }, 30000),
                 qPrintable(line.diagnostics()));
        kill();
        QVERIFY2(line.waitFinished(1), qPrintable(line.diagnostics()));
        QCOMPARE(line.finishes().at(0), false);
        QVERIFY(!exec.running());
        // The end of the move was never reported: this wait is what Resume must clear.
        if (exec.flag(ExecCtrl::MainThMoving))
            ++midMove;
        QCOMPARE(body.relay()->findChild<QLabel *>(QStringLiteral("statusL"))->text(),
                 QStringLiteral("Disconnected"));

        QVERIFY2(line.restartRelay(), qPrintable(line.diagnostics()));
        QVERIFY2(line.reconnect(), qPrintable(line.diagnostics()));
        line.resumeFromHere();
        QVERIFY2(exec.running(), qPrintable(line.diagnostics()));

        // 2. In the middle of the second line's measurement.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return exec.lineIndex() == 1 && exec.stage() == Exec::Stage::LineEnd &&
                                exec.flag(ExecCtrl::InXAFSMeas);
                     },
                     60000),
                 qPrintable(line.diagnostics()));
        kill();
        QVERIFY2(line.waitFinished(2), qPrintable(line.diagnostics()));
        QCOMPARE(line.finishes().at(1), false);
        if (exec.flag(ExecCtrl::InXAFSMeas))
            ++midMeasurement;

        QVERIFY2(line.restartRelay(), qPrintable(line.diagnostics()));
        QVERIFY2(line.reconnect(), qPrintable(line.diagnostics()));
        line.resumeFromHere();
        QVERIFY2(line.waitFinished(3), qPrintable(line.diagnostics()));
        QCOMPARE(line.finishes().at(2), true);
        QCOMPARE(exec.lineIndex(), 2);

        QCOMPARE(line.missingDataFiles(), QStringList());
        QVERIFY(line.sim().isRunning());
        QCOMPARE(line.relay().crashes(), 0);
        QCOMPARE(line.sim().crashes(), 0);
        QCOMPARE(line.keyLeaks(), QStringList());
    }

    Drill::figure(QStringLiteral("relay outage"),
                  QStringLiteral("%1 runs, relay killed %2 times (%3 with a monochromator move "
                                 "under way, %4 with a measurement under way); every run ended "
                                 "failed at the kill and finished after Connect + Resume "
                                 "This(here); %5 of %5 data files; no key in logs or files; %6 s")
                      .arg(rounds)
                      .arg(2 * rounds)
                      .arg(midMove)
                      .arg(midMeasurement)
                      .arg(2 * rounds)
                      .arg(clock.elapsed() / 1000.0, 0, 'f', 1));
    QCOMPARE(midMove, rounds);
    QCOMPARE(midMeasurement, rounds);
}

DRILL_MAIN(TestRelayOutage)
#include "tst_relayoutage.moc"

// The relay server dies in the middle of a measurement and comes back 5 s later. With
// AUTO_RECONNECT and AUTO_RESUME the program connects again by itself, resumes the interrupted
// line from its beginning once the node is back, and the schedule completes with no one at the
// buttons; the run journal shows the line the outage cut off and the resumed line. The same
// when the measurement node, not the relay, dies and is started again.

#include "beamline.h"
#include "drillsupport.h"

#include "core/textutil.h"
#include "exec/execctrl.h"
#include "mainwindow/body.h"
#include "mainwindow/runassistant.h"
#include "mainwindow/runjournal.h"
#include "mainwindow/unattendedrun.h"
#include "relay/connectstat.h"
#include "relay/orvel.h"
#include "relay/relayreconnect.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Quick scans of 8 s at a quarter of real time: 2 s measurements, three holders.
QByteArray schedule()
{
    QByteArray csv;
    for (int i = 1; i <= 3; ++i) {
        csv += QStringLiteral("%1,Cu-%1,Cu foil,,resume-%1.dat,Cu,K,-,-,-,Quick,Trans,standard,"
                              "XAFS,MyBlock.prm,8,1,eV,R-300,4665,0.300107\n")
                   .arg(i)
                   .toLatin1();
    }
    return csv;
}

// "line outcome message" of every row of today's journal.
QStringList journalRows(Body &body)
{
    QFile f(body.runAssistant()->journal()->filePath(QDate::currentDate()));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList rows;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (int i = 1; i < lines.size(); ++i) {
        QStringList fields;
        QString rest = lines.at(i);
        while (!rest.isEmpty()) {
            QString field;
            rest = readCsvItem(rest, field);
            fields << field;
        }
        rows << fields.value(2) + u' ' + fields.value(7) + u' ' + fields.value(8);
    }
    return rows;
}

} // namespace

class TestAutoResume : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Drill::startCapture(); }
    void cleanupTestCase() { Drill::stopCapture(); }
    void relayBackAfterFiveSeconds();
    void nodeRestarted();
};

void TestAutoResume::relayBackAfterFiveSeconds()
{
    const int rounds = Drill::size(1, 5);
    constexpr int outageMs = 5000;
    QElapsedTimer clock;
    clock.start();
    qint64 longestBackToResumedMs = 0;
    int attempts = 0;

    for (int round = 0; round < rounds; ++round) {
        Beamline line;
        line.setExtraConfig("AUTO_RECONNECT 4\nAUTO_RESUME 1\n");
        QVERIFY2(line.setUp(schedule(), {QStringLiteral("--time-scale"), QStringLiteral("0.25")}),
                 qPrintable(line.error()));
        Body &body = *line.body();
        Exec &exec = *body.executor();
        QSignalSpy executing(&exec, &Exec::executing);

        line.press("Go");
        QVERIFY2(exec.running(), qPrintable(line.diagnostics()));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return exec.lineIndex() == 1 && exec.stage() == Exec::Stage::LineEnd &&
                                exec.flag(ExecCtrl::InXAFSMeas);
                     },
                     60000),
                 qPrintable(line.diagnostics()));
        line.relay().kill();
        QVERIFY2(line.waitFinished(1, 20000), qPrintable(line.diagnostics()));
        QCOMPARE(line.finishes().at(0), false);
        QVERIFY(body.unattended()->resumePending());

        QTest::qWait(outageMs);
        QVERIFY(!exec.running());
        QVERIFY2(body.unattended()->reconnect()->isReconnecting(), qPrintable(line.diagnostics()));
        attempts += body.unattended()->reconnect()->attempts();
        QVERIFY2(line.restartRelay(), qPrintable(line.diagnostics()));
        QElapsedTimer back;
        back.start();
        QVERIFY2(QTest::qWaitFor([&] { return exec.running(); }, 30000),
                 qPrintable(line.diagnostics()));
        longestBackToResumedMs = qMax(longestBackToResumedMs, back.elapsed());
        QCOMPARE(executing.last().at(0).toInt(), 1);

        QVERIFY2(line.waitFinished(2), qPrintable(line.diagnostics()));
        QCOMPARE(line.finishes().at(1), true);
        QCOMPARE(exec.lineIndex(), 3);
        QCOMPARE(line.missingDataFiles(), QStringList());

        const QStringList rows = journalRows(body);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0), u"1 finished "_s);
        QVERIFY2(rows.at(1).startsWith(u"2 failed "_s), qPrintable(rows.at(1)));
        QCOMPARE(rows.at(2),
                 u"2 finished resumed by itself after the relay connection came back"_s);
        QCOMPARE(rows.at(3), u"3 finished "_s);
        // Every refused attempt was retried, its reason written once.
        const QString log = Drill::logText(body);
        QCOMPARE(log.count(u"connection refused"_s), 1);
        QVERIFY(log.contains(u"Reconnecting to Orvel"_s));
        QCOMPARE(line.relay().crashes(), 0);
        QCOMPARE(line.sim().crashes(), 0);
        QCOMPARE(line.keyLeaks(), QStringList());
    }

    Drill::figure(QStringLiteral("relay restart, auto-resume"),
                  QStringLiteral("%1 runs, relay killed mid-measurement and back after %2 s each "
                                 "time; %3 reconnection attempts in all; the run resumed at most "
                                 "%4 s after the relay was back; every schedule completed with no "
                                 "button pressed; %5 of %5 data files; no key anywhere; %6 s")
                      .arg(rounds)
                      .arg(outageMs / 1000)
                      .arg(attempts)
                      .arg(longestBackToResumedMs / 1000.0, 0, 'f', 1)
                      .arg(3 * rounds)
                      .arg(clock.elapsed() / 1000.0, 0, 'f', 1));
}

void TestAutoResume::nodeRestarted()
{
    const int rounds = Drill::size(1, 5);
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; round < rounds; ++round) {
        Beamline line;
        line.setExtraConfig("AUTO_RECONNECT 4\nAUTO_RESUME 1\n");
        QVERIFY2(line.setUp(schedule(), {QStringLiteral("--time-scale"), QStringLiteral("0.25")}),
                 qPrintable(line.error()));
        Body &body = *line.body();
        Exec &exec = *body.executor();

        line.press("Go");
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return exec.lineIndex() == 1 && exec.stage() == Exec::Stage::LineEnd &&
                                exec.flag(ExecCtrl::InXAFSMeas);
                     },
                     60000),
                 qPrintable(line.diagnostics()));
        line.sim().kill();
        QVERIFY2(line.waitFinished(1, 20000), qPrintable(line.diagnostics()));
        QCOMPARE(line.finishes().at(0), false);
        QVERIFY(body.relay()->isConnected());
        QVERIFY(body.unattended()->resumePending());
        QVERIFY(Drill::logText(body).contains(u"Kandor left the relay during line 2."_s));

        QTest::qWait(1000);
        QVERIFY(!exec.running());
        QVERIFY2(line.restartSim(), qPrintable(line.diagnostics()));
        QVERIFY2(line.waitFinished(2), qPrintable(line.diagnostics()));
        QCOMPARE(line.finishes().at(1), true);
        QCOMPARE(exec.lineIndex(), 3);
        QCOMPARE(line.missingDataFiles(), QStringList());
        const QStringList rows = journalRows(body);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(1), u"2 failed Kandor left the relay during line 2."_s);
        QCOMPARE(rows.at(2), u"2 finished resumed by itself after Kandor came back to the relay"_s);
        QCOMPARE(line.relay().crashes(), 0);
    }
    Drill::figure(QStringLiteral("node restart, auto-resume"),
                  QStringLiteral("%1 runs, kandor-sim killed mid-measurement and started again "
                                 "1 s later: each run ended at the node's departure and resumed "
                                 "with the interrupted line when the node was back; %2 of %2 "
                                 "data files; %3 s")
                      .arg(rounds)
                      .arg(3 * rounds)
                      .arg(clock.elapsed() / 1000.0, 0, 'f', 1));
}

DRILL_MAIN(TestAutoResume)
#include "tst_autoresume.moc"

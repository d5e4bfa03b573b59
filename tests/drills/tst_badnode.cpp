// A measurement node that misbehaves while a measurement runs: garbage, a flood of events, a
// line without end, and another node that sends events and answers in its place. Nothing may
// crash, the endless line must end a connection at its bound instead of being buffered, and
// the run may change only on what concerns it.

#include "drillsupport.h"
#include "scriptednode.h"

#include "exec/execctrl.h"
#include "exec/prompt.h"
#include "mainwindow/body.h"
#include "orvel-relay/relayserver.h"
#include "relay/connectstat.h"
#include "relay/orvel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMetaEnum>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray schedule =
    "1,Cu-foil,Cu foil,,badnode-1.dat,Cu,K,-,-,-,Quick,Trans,standard,XAFS,MyBlock.prm,8,1,eV,"
    "R-300,4665,0.300107\n";

constexpr qint64 endlessBytes = 100LL * 1024 * 1024;
constexpr qint64 chunkBytes = 1024 * 1024;

// Everything of a run that a node's message could change.
QString runState(const Exec &exec)
{
    const QMetaEnum flags = QMetaEnum::fromType<ExecCtrl::Flag>();
    QStringList on;
    for (int f = 0; f < ExecCtrl::FlagCount; ++f) {
        if (exec.flag(ExecCtrl::Flag(f)))
            on << QString::fromLatin1(flags.valueToKey(f));
    }
    return QStringLiteral("running %1, line %2, stage %3, flags [%4], error [%5]")
        .arg(exec.running())
        .arg(exec.lineIndex())
        .arg(int(exec.stage()))
        .arg(on.join(u' '), exec.ctrl()->errMsg());
}

// Pushes up to `total` bytes without a line end, never more than a few chunks ahead of what
// the peer takes, until the peer closes. Returns what left this side before the close.
qint64 pushEndless(QTcpSocket *socket, qint64 total)
{
    const QByteArray chunk(chunkBytes, 'x');
    qint64 queued = 0;
    while (queued < total && socket->state() == QAbstractSocket::ConnectedState) {
        socket->write(chunk);
        queued += chunk.size();
        (void)QTest::qWaitFor(
            [socket] {
                return socket->bytesToWrite() < 4 * chunkBytes ||
                       socket->state() != QAbstractSocket::ConnectedState;
            },
            30000);
    }
    return queued - socket->bytesToWrite();
}

QByteArray garbageLine(QRandomGenerator &random)
{
    QByteArray bytes(int(random.bounded(1, 300)), Qt::Uninitialized);
    for (char &c : bytes) {
        c = char(random.bounded(256));
        if (c == '\n')
            c = ' ';
    }
    return bytes;
}

} // namespace

class TestBadNode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Drill::startCapture(); }
    void cleanupTestCase() { Drill::stopCapture(); }
    void misbehavingNodesDuringMeasurement();
    void endlessLineFromRelay();
};

void TestBadNode::misbehavingNodesDuringMeasurement()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString keyDir = work.filePath(QStringLiteral("keys"));
    QVERIFY(QDir().mkpath(keyDir));
    QHash<QString, QStringList> keys;
    for (const QString &node :
         {QStringLiteral("Belvin"), QStringLiteral("Kandor"), QStringLiteral("Other")}) {
        const QByteArray key = Drill::randomKey();
        keys[node] = {QString::fromLatin1(key)};
        QVERIFY(Drill::writePrivateFile(keyDir + u'/' + node + QStringLiteral(".key"), key + '\n'));
    }

    RelayServer relay(keyDir);
    QStringList relayLog;
    connect(&relay, &RelayServer::logMessage, this, [&](const QString &t) { relayLog << t; });
    QVERIFY(relay.listen(QHostAddress::LocalHost, 0));

    auto kandor = std::make_unique<ScriptedNode>(QStringLiteral("Kandor"));
    kandor->setAnswering(true);
    QVERIFY(kandor->login(relay.serverPort(), keys.value(QStringLiteral("Kandor"))));

    QDir::setCurrent(work.path());
    QVERIFY(
        Drill::configure(work.path(), relay.serverPort(), keyDir + QStringLiteral("/Belvin.key")));
    Body body;
    Exec &exec = *body.executor();
    connect(
        body.prompts(), &Prompter::changedMsgs, this,
        [&body] {
            for (Prompt *p : body.prompts()->prompts())
                p->findChild<QPushButton *>(QStringLiteral("PromptOk"))->click();
        },
        Qt::QueuedConnection);
    QSignalSpy finished(&exec, &Exec::finished);
    int noise = 0;
    connect(body.relay(), &Orvel::anyEvent, this, [&noise](const AMsg &m) {
        if (m.from == QLatin1String("Kandor") && m.msg == QLatin1String("EvNoise"))
            ++noise;
    });

    const QString csv = work.filePath(QStringLiteral("schedule.csv"));
    QVERIFY(Drill::writePrivateFile(csv, schedule));
    body.loadSchedule();
    body.scheduleFileDialog()->selectFile(csv);
    QMetaObject::invokeMethod(body.scheduleFileDialog(), "accept", Qt::DirectConnection);
    QCOMPARE(body.schedule().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(exec.isTargetReady(), 20000);

    body.findChild<QPushButton *>(QStringLiteral("Go"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        exec.stage() == Exec::Stage::LineEnd && exec.flag(ExecCtrl::InXAFSMeas), 30000);
    const QString measuring = runState(exec);

    // Another node sends the target's events and answers under its own name, and tries the
    // target's name.
    ScriptedNode other(QStringLiteral("Other"));
    QVERIFY(other.login(relay.serverPort(), keys.value(QStringLiteral("Other"))));
    const QList<QByteArray> foreign{"Other>Belvin _EvEndMeas",
                                    "Other>Belvin _EvEndQMeas",
                                    "Other>Belvin _EvErrStartXAFSMeas boom",
                                    "Other>Belvin _EvErrChangerMove boom",
                                    "Other>Belvin _EvErrRemote boom",
                                    "Other>Belvin _Disconnected",
                                    "Other>Belvin _EvMovingCurTh 1",
                                    "Other>Belvin _EvChangerMoving 1",
                                    "Other>Belvin _EvStartMeas",
                                    "Other>Belvin _EvEndDarkMeas",
                                    "Other.remote>Belvin @GetBlockNum 7",
                                    "Other>Belvin @listnodes Nobody",
                                    "Kandor>Belvin _EvEndQMeas",
                                    "Kandor.remote>Belvin _EvEndQMeas",
                                    "Other>Belvin.x _EvEndMeas",
                                    "Other>System _EvEndQMeas"};
    for (const QByteArray &l : foreign)
        other.send(l);
    QVERIFY(other.roundTrip());
    QCOMPARE(runState(exec), measuring);

    // Garbage from the target itself.
    QRandomGenerator random(20240601);
    const int garbage = Drill::size(2000, 20000);
    const QList<QByteArray> malformed{"",
                                      ">",
                                      "Kandor>",
                                      "Kandor>Belvin",
                                      "Kandor>Belvin _",
                                      "Kandor>Belvin @",
                                      "Kandor>Belvin \"unclosed _EvEndMeas",
                                      "Kandor>Belvin _evendmeas",
                                      "Kandor>Belvin _EvEndMeasX",
                                      "Kandor>Belvin \xff\xfe\x00 _EvEndQMeas",
                                      "Kandor>Belvin @GetBlockNum -99999999999999999999",
                                      "Kandor>Belvin _EvChangerMoving 99999999999999999999"};
    for (const QByteArray &l : malformed)
        kandor->send(l);
    for (int i = 0; i < garbage; ++i)
        kandor->send(i % 2 ? garbageLine(random) : "Kandor>Belvin " + garbageLine(random));
    QVERIFY(kandor->roundTrip());
    QCOMPARE(runState(exec), measuring);

    // A flood of events, straight and through the relay's event subscription.
    const int flood = Drill::size(20000, 100000);
    QElapsedTimer floodClock;
    floodClock.start();
    for (int i = 0; i < flood; ++i) {
        kandor->send(i % 2 ? QByteArray("Kandor>Belvin _EvNoise ") + QByteArray::number(i)
                           : QByteArray("Kandor>System _EvNoise ") + QByteArray::number(i));
    }
    QVERIFY(kandor->roundTrip());
    const qint64 floodMs = floodClock.elapsed();
    QCOMPARE(noise, flood);
    QCOMPARE(runState(exec), measuring);

    // A line without end: the relay must drop the node at its bound, the program stays
    // connected and sees the node leave; the event inside the endless line never counts.
    kandor->socket()->write("Kandor>Belvin _EvEndQMeas ");
    const qint64 pushed = pushEndless(kandor->socket(), endlessBytes);
    QVERIFY2(kandor->waitClosed(), "the relay kept buffering the endless line");
    QVERIFY(pushed < endlessBytes);
    QTRY_VERIFY_WITH_TIMEOUT(!exec.isTargetReady(), 20000);
    QCOMPARE(body.relay()->connectionState(), int(ConnectStat::Connected));
    QVERIFY(exec.running());
    QVERIFY(exec.flag(ExecCtrl::InXAFSMeas));

    // The node comes back and ends the measurement: only now does the run go on.
    kandor = std::make_unique<ScriptedNode>(QStringLiteral("Kandor"));
    QVERIFY(kandor->login(relay.serverPort(), keys.value(QStringLiteral("Kandor"))));
    QTRY_VERIFY_WITH_TIMEOUT(exec.isTargetReady(), 20000);
    QCOMPARE(finished.size(), 0);
    kandor->send("Kandor>Belvin _EvEndQMeas");
    QVERIFY(finished.wait(20000) || finished.size() == 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);

    const QString log = Drill::logText(body);
    const QString messages = Drill::capturedMessages() + relayLog.join(u'\n');
    for (const QStringList &k : std::as_const(keys)) {
        QVERIFY(!log.contains(k.first()));
        QVERIFY(!messages.contains(k.first()));
        QCOMPARE(Drill::filesContaining(
                     work.path(), k.first().toLatin1(),
                     QDir(keyDir)
                         .entryList(QDir::Files)
                         .replaceInStrings(QRegularExpression(QStringLiteral("^")), keyDir + u'/')),
                 QStringList());
    }

    Drill::figure(QStringLiteral("misbehaving node"),
                  QStringLiteral("%1 lines from another node, %2 garbage lines, a flood of %3 "
                                 "events (%4 ms, all %3 delivered once) and a %5 MB line without "
                                 "end, during a measurement: the run state never changed; the "
                                 "relay dropped the node after %6 MB of it; the line ended only "
                                 "on the node's own end event after it came back; no key in "
                                 "logs or files")
                      .arg(foreign.size())
                      .arg(garbage + malformed.size())
                      .arg(flood)
                      .arg(floodMs)
                      .arg(endlessBytes >> 20)
                      .arg(pushed / double(1 << 20), 0, 'f', 1));
    QDir::setCurrent(QDir::tempPath());
}

// The relay itself sends a line without end to the program: the client must drop the
// connection at its bound.
void TestBadNode::endlessLineFromRelay()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QByteArray key = Drill::randomKey();
    const QString keyFile = work.filePath(QStringLiteral("Belvin.key"));
    QVERIFY(Drill::writePrivateFile(keyFile, key + '\n'));

    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    Orvel client;
    QStringList log;
    connect(&client, &Orvel::log, this, [&log](const QString &m) { log << m; });
    QSignalSpy notReady(&client, &Orvel::orvelIsNotReady);
    client.setNodeName(QStringLiteral("Belvin"));
    client.setKeyFile(keyFile);
    client.setHost(QStringLiteral("127.0.0.1"));
    client.setPort(QString::number(server.serverPort()));
    client.connectToOrvel();

    QVERIFY(server.waitForNewConnection(20000) || server.hasPendingConnections());
    QTcpSocket *peer = server.nextPendingConnection();
    QVERIFY(peer);
    peer->write("7\n");
    QTRY_VERIFY_WITH_TIMEOUT(peer->canReadLine(), 20000);
    QCOMPARE(peer->readLine(), "Belvin " + key + '\n');
    peer->write("System>Belvin Ok: welcome\n");
    QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), 20000);

    peer->write("Kandor>Belvin _EvEndMeas ");
    const qint64 pushed = pushEndless(peer, endlessBytes);
    QTRY_VERIFY_WITH_TIMEOUT(notReady.size() == 1, 30000);
    QCOMPARE(client.connectionState(), int(ConnectStat::Disconnected));
    QVERIFY(pushed < endlessBytes);
    QVERIFY(log.join(u'\n').contains(QStringLiteral("longer than")));
    QVERIFY(!log.join(u'\n').contains(QString::fromLatin1(key)));
    QVERIFY(!Drill::capturedMessages().contains(QString::fromLatin1(key)));

    Drill::figure(QStringLiteral("endless line to the program"),
                  QStringLiteral("the relay client dropped the connection after %1 MB of a "
                                 "%2 MB line (bound %3 MB) and logged why")
                      .arg(pushed / double(1 << 20), 0, 'f', 1)
                      .arg(endlessBytes >> 20)
                      .arg(Orvel::MaxLineLength / double(1 << 20), 0, 'f', 0));
}

DRILL_MAIN(TestBadNode)
#include "tst_badnode.moc"

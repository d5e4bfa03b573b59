/*
 * Drives the relay client, a settings widget with a socket behind it, against a small server
 * living in the same thread. A login runs in a fixed order: the client connects, the server sends
 * a challenge number, the client answers with its node name and the key that number selects, and
 * the server accepts or refuses. Only after acceptance do messages flow, and the tests compare the
 * exact lines on the wire with the signals and log entries beside them. Later tests add
 * RelayReconnect, which watches the client and connects again after a loss. As both ends share one
 * thread, waiting must keep the event loop running.
 */
#include "relay/connectstat.h"
#include "relay/orvel.h"
#include "relay/relayreconnect.h"
#include "tcptimer.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds. The waits end as soon as their condition holds, so the full time is spent only
// when something has gone wrong.
constexpr int Timeout = 10000;

// The relay server's side of one connection, driven by hand from the test.
class FakeRelay
{
public:
    // Port 0 lets the system pick a free port, so test programs running side by side do not
    // collide. The client learns the number from port().
    bool listen() { return server.listen(QHostAddress::LocalHost, 0); }
    QString port() const { return QString::number(server.serverPort()); }

    // Waits for the client's connection and makes it the current peer. The socket of an earlier
    // connection is deleted by the reset, so a test that reconnects talks to the newest one.
    bool accept()
    {
        if (!QTest::qWaitFor([this] { return server.hasPendingConnections(); }, Timeout))
            return false;
        peer.reset(server.nextPendingConnection());
        return true;
    }

    // Needs an earlier accept() that succeeded, since peer is null until then. The bytes go out as
    // given: a caller that wants a complete line must include the "\n".
    void write(const QByteArray &bytes)
    {
        peer->write(bytes);
        // Hands the bytes to the kernel now instead of waiting for the next turn of the event
        // loop.
        peer->flush();
    }

    // One line the client wrote, without its "\n"; a null string when none came.
    QString readLine()
    {
        if (!QTest::qWaitFor([this] { return peer->canReadLine(); }, Timeout))
            return QString();
        QByteArray line = peer->readLine();
        line.chop(1);
        return QString::fromLatin1(line);
    }

    // True once the relay's socket has noticed that the connection is gone. The state changes
    // while events are processed, hence the wait rather than a single look.
    bool waitClosed()
    {
        return QTest::qWaitFor(
            [this] { return peer->state() == QAbstractSocket::UnconnectedState; }, Timeout);
    }

    // The order of these two matters: members are destroyed in reverse, so peer deletes its socket
    // first. The socket is a child of the server, and a server destroyed earlier would delete it
    // and leave peer with a dangling pointer.
    QTcpServer server;
    std::unique_ptr<QTcpSocket> peer;
};

// Joins the first argument of each recorded signal, one per line, in the order of emission.
// Further arguments, such as the colour of a log entry, are left out.
QString logText(const QSignalSpy &spy)
{
    QStringList lines;
    for (const QList<QVariant> &args : spy)
        lines.append(args.at(0).toString());
    return lines.join(u'\n');
}

} // namespace

class tst_Orvel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void initialForm();
    void keyChosenByChallenge_data();
    void keyChosenByChallenge();
    void keyOutsideAsciiRefused();
    void missingKeyFile();
    void acceptance_data();
    void acceptance();
    void reconnectRereadsKeyFile();
    void builtInAnswers_data();
    void builtInAnswers();
    void dispatch_data();
    void dispatch();
    void invalidLinesAreDropped();
    void sendFormats_data();
    void sendFormats();
    void lineBreaksNeverSplitALine();
    void sendWhileNotConnected();
    void busyEventOncePerChange();
    void partialAndSeveralLines();
    void disconnects();
    void overlongLineDropsConnection();
    void destroyingConnectedClientCloses();
    void history();
    void failedConnectionsLoggedOncePerReason();
    void reconnectsWithBackoffAfterLoss();
    void noReconnectAfterOperatorDisconnect();
    void silentRelayAttemptIsGivenUp();
    void keepAliveOnTheConnection();

private:
    void writeKeys(const QByteArray &content);
    // Connects, answers with `challenge`, returns the key line the client sent.
    QString handshake(const QByteArray &challenge);
    bool connectFully();

    // Current directory during a test; it holds the key file and the history file.
    std::unique_ptr<QTemporaryDir> dir;
    QString oldCurrent;
    std::unique_ptr<FakeRelay> relay;
    std::unique_ptr<Orvel> orvel;
};

// Runs before each test function and each data row, so no test sees the connection, fields or
// files of another. The client is set up but not yet connected.
void tst_Orvel::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    oldCurrent = QDir::currentPath();
    // The client is given relative file names, so the current directory decides where it reads
    // keys and records history.
    QVERIFY(QDir::setCurrent(dir->path()));

    relay = std::make_unique<FakeRelay>();
    QVERIFY(relay->listen());
    orvel = std::make_unique<Orvel>();
    orvel->setNodeName(u"Belvin"_s);
    orvel->setKeyFile(u"Belvin.key"_s);
    orvel->setHost(u"127.0.0.1"_s);
    // The port is known only after listen() has succeeded.
    orvel->setPort(relay->port());
    // Three keys: a challenge n selects the line n modulo 3, counted from 0.
    writeKeys("secret-zero\nsecret-one\nsecret-two\n");
}

// Takes things down against the order of init(): the client goes while the relay still exists, and
// the process leaves the temporary directory before it is deleted.
void tst_Orvel::cleanup()
{
    orvel.reset();
    relay.reset();
    QDir::setCurrent(oldCurrent);
    dir.reset();
}

// Replaces the whole key file. The file closes when the function returns, so the client finds the
// complete content. A failing QVERIFY here leaves only this helper; the calling test goes on.
void tst_Orvel::writeKeys(const QByteArray &content)
{
    QFile file(dir->filePath(u"Belvin.key"_s));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Carries the login up to the key line and stops before the relay's verdict, which the caller
// writes. The challenge must bring its own "\n". A missing connection gives a text of its own, so
// that a failed comparison shows which step was not reached.
QString tst_Orvel::handshake(const QByteArray &challenge)
{
    orvel->connectToOrvel();
    if (!relay->accept())
        return u"<no connection>"_s;
    relay->write(challenge);
    return relay->readLine();
}

// Challenge 0 selects the first key whatever the number of keys. The name in the acceptance must
// be the node name set in init(), as any other is refused.
bool tst_Orvel::connectFully()
{
    if (handshake("0\n").isNull())
        return false;
    relay->write("System>Belvin Ok: welcome\n");
    return QTest::qWaitFor([this] { return orvel->isConnected(); }, Timeout);
}

void tst_Orvel::initialForm()
{
    // A client of its own, since the one from init() already has other field values.
    Orvel fresh;
    QCOMPARE(fresh.objectName(), u"Orvel"_s);
    QCOMPARE(fresh.windowTitle(), u"Orvel Settings"_s);
    QCOMPARE(fresh.connectionState(), int(ConnectStat::Disconnected));
    QVERIFY(!fresh.busy());
    QVERIFY(!fresh.logSendingMsg());
    QCOMPARE(fresh.sentLineColour(), QColor(0, 200, 120));

    const auto *status = fresh.findChild<QLabel *>(u"statusL"_s);
    const auto *button = fresh.findChild<QPushButton *>(u"connectB"_s);
    QVERIFY(status && button);
    QCOMPARE(status->text(), u"Disconnected"_s);
    // Text and colour follow the connection state, so both are checked for the disconnected start.
    QCOMPARE(status->styleSheet(), u"background-color: rgb(176, 192, 192);"_s);
    QCOMPARE(button->text(), u"Connect"_s);
    QCOMPARE(button->styleSheet(), u"background-color: rgb(96, 255, 181);"_s);

    const QStringList fields{u"nameOnOrvelLE"_s, u"keyFileLE"_s, u"hostLE"_s, u"portLE"_s};
    const QStringList defaults{u"Corvantis"_s, u"Corvantis.key"_s, u"localhost"_s, u"6057"_s};
    // Fields and defaults are matched by position. The object names are part of the contract:
    // findChild() finds the widgets by them here and in other tests.
    for (int i = 0; i < fields.size(); ++i) {
        const auto *edit = fresh.findChild<QLineEdit *>(fields.at(i));
        QVERIFY2(edit, qPrintable(fields.at(i)));
        QCOMPARE(edit->text(), defaults.at(i));
    }

    QStringList titles, names;
    for (QWidget *w : fresh.titleLabels()) {
        names.append(w->objectName());
        titles.append(qobject_cast<QLabel *>(w)->text());
    }
    // The extra parentheses keep the macro from taking the commas inside the braces as argument
    // separators.
    QCOMPARE(names, (QStringList{u"L01"_s, u"L02"_s, u"L03"_s, u"L04"_s, u"L05"_s, u"L06"_s}));
    QCOMPARE(titles, (QStringList{u"Name on Orvel"_s, u"Key File Name"_s, u"Host"_s, u"Port"_s,
                                  u"Action"_s, u"Status"_s}));

    // The table is filled in this order; the help answer lists it so.
    QCOMPARE(fresh.msgTable().commandList(),
             u"Hello Help IsBusy Connected Disconnected EvChangerMoving EvMovingCurTh "
             "EvEndDarkMeas EvStartMeas EvEndMeas EvStartQMeas EvEndQMeas EvErrStartXAFSMeas "
             "EvErrRemote EvErrChangerMove RemoteOn listnodes GetBlockNum"_s);
}

void tst_Orvel::keyChosenByChallenge_data()
{
    QTest::addColumn<QByteArray>("keyFile");
    QTest::addColumn<QByteArray>("challenge");
    QTest::addColumn<QString>("keyLine");

    const QByteArray three = "secret-zero\nsecret-one\nsecret-two\n";
    QTest::newRow("7 of three keys is the second")
        << three << QByteArray("7\n") << u"Belvin secret-one"_s;
    QTest::newRow("one key is always taken")
        << QByteArray("only-key\n") << QByteArray("12345\n") << u"Belvin only-key"_s;
    QTest::newRow("blanks and CR LF around the number")
        << three << QByteArray("  42  \r\n") << u"Belvin secret-zero"_s;
    // -7 % 3 is -1 in C++; brought into the range 0 to 2 it is 2, the third key.
    QTest::newRow("negative challenge stays inside the list")
        << three << QByteArray("-7\n") << u"Belvin secret-two"_s;
    // -2147483648 % 3 is -2, and adding 3 gives 1.
    QTest::newRow("most negative int stays inside the list")
        << three << QByteArray("-2147483648\n") << u"Belvin secret-one"_s;
    QTest::newRow("not a number takes the first key")
        << three << QByteArray("hello\n") << u"Belvin secret-zero"_s;
    QTest::newRow("beyond int takes the first key")
        << three << QByteArray("99999999999\n") << u"Belvin secret-zero"_s;
    // The file holds two keys, "first" and an empty one, and 1 modulo 2 selects the second. The
    // key line then ends with the blank after the name.
    QTest::newRow("empty line is an empty key")
        << QByteArray("first\n\n") << QByteArray("1\n") << u"Belvin "_s;
    QTest::newRow("blanks around a key are dropped")
        << QByteArray("  a-key \t\r\n") << QByteArray("0\n") << u"Belvin a-key"_s;
    // With two keys, 1 modulo 2 is 1. Were the unfinished last line not counted, 1 modulo 1 would
    // be 0 and "a-key" would go out.
    QTest::newRow("last line without line end counts")
        << QByteArray("a-key\nb-key") << QByteArray("1\n") << u"Belvin b-key"_s;
}

void tst_Orvel::keyChosenByChallenge()
{
    QFETCH(QByteArray, keyFile);
    QFETCH(QByteArray, challenge);
    QFETCH(QString, keyLine);

    writeKeys(keyFile);
    // Spies record only what is emitted after they are made, so they must exist before the
    // handshake.
    QSignalSpy logSpy(orvel.get(), &Orvel::log);
    QSignalSpy vlogSpy(orvel.get(), &Orvel::vlog);

    QCOMPARE(handshake(challenge), keyLine);
    // Sending the key is not being logged in: the client stays in Connecting until the relay's
    // answer arrives.
    QTRY_COMPARE_WITH_TIMEOUT(orvel->connectionState(), int(ConnectStat::Connecting), Timeout);

    // What follows "Belvin " is the key; for the row with the empty key this is an empty string.
    const QString key = keyLine.mid(u"Belvin "_s.size());
    const QString logged = logText(logSpy);
    QVERIFY(logged.contains(u"opening key file [%1]"_s.arg(dir->filePath(u"Belvin.key"_s))));
    // The log shows one star for each character, ten for "secret-one", which tells the length but
    // not the key.
    QVERIFY2(logged.contains(u"sending key [Belvin][%1]"_s.arg(QString(key.size(), u'*'))),
             qPrintable(logged));
    QVERIFY(logged.contains(u"opening key file"_s));
    // Each string contains the empty string, so the searches below would fail for an empty key.
    if (!key.isEmpty()) {
        QVERIFY2(!logged.contains(key), "the key must never be logged");
        QVERIFY(!logText(vlogSpy).contains(key));
        // The form is searched as well as both logs, as a key shown in a field or label would be
        // just as visible.
        for (const QLineEdit *edit : orvel->findChildren<QLineEdit *>())
            QVERIFY(!edit->text().contains(key));
        for (const QLabel *label : orvel->findChildren<QLabel *>())
            QVERIFY(!label->text().contains(key));
    }
    // simplified() strips the blanks and line ends around the number: "  42  \r\n" is logged as
    // [42].
    QVERIFY(logText(vlogSpy).contains(
        u"msg from orvel[%1]"_s.arg(QString::fromLatin1(challenge).simplified())));
}

// A key outside printable ASCII went out as '?'s, so any key of that length logged in.
void tst_Orvel::keyOutsideAsciiRefused()
{
    writeKeys("秘密の鍵です\n");
    QSignalSpy logSpy(orvel.get(), &Orvel::log);
    orvel->connectToOrvel();
    QVERIFY(relay->accept());
    relay->write("0\n");
    // The state moves on although no key could be sent. Waiting for it shows that the challenge
    // has been handled before the absence of an answer is checked.
    QTRY_COMPARE_WITH_TIMEOUT(orvel->connectionState(), int(ConnectStat::Connecting), Timeout);
    QCOMPARE(relay->peer->bytesAvailable(), 0);
    const QString logged = logText(logSpy);
    // The log names the line of the unusable key, while the key text itself must not appear.
    QVERIFY2(logged.contains(u"line 1"_s), qPrintable(logged));
    QVERIFY(logged.contains(u"I have no key to exchange with Orvel."_s));
    QVERIFY(!logged.contains(u"秘密"_s));
    QVERIFY(!logged.contains(u"sending key"_s));
}

void tst_Orvel::missingKeyFile()
{
    // A relative path into a directory that does not exist. The log is expected to give it in
    // full, resolved against the current directory.
    orvel->setKeyFile(u"nowhere/none.key"_s);
    QSignalSpy logSpy(orvel.get(), &Orvel::log);
    QSignalSpy notReady(orvel.get(), &Orvel::orvelIsNotReady);

    orvel->connectToOrvel();
    QVERIFY(relay->accept());
    relay->write("5\n");
    QTRY_COMPARE_WITH_TIMEOUT(orvel->connectionState(), int(ConnectStat::Connecting), Timeout);
    const QString logged = logText(logSpy);
    QVERIFY(
        logged.contains(u"Can't open key file [%1]"_s.arg(dir->filePath(u"nowhere/none.key"_s))));
    QVERIFY(logged.contains(u"I have no key to exchange with Orvel."_s));
    QVERIFY(!logged.contains(u"sending key"_s));
    QCOMPARE(relay->peer->bytesAvailable(), 0);

    // The server's refusal is not an acceptance: the client hangs up.
    relay->write("System>Belvin Er: no key\n");
    QVERIFY(relay->waitClosed());
    // Giving up an unfinished login is reported by the same signal as losing a working connection.
    QTRY_COMPARE_WITH_TIMEOUT(notReady.size(), 1, Timeout);
    QCOMPARE(orvel->connectionState(), int(ConnectStat::Disconnected));
}

// An acceptance needs the exact node name, in the same case, followed by "Ok:" with its colon.
// Text after the colon is optional, and a CR before the line end does no harm.
void tst_Orvel::acceptance_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("acceptance with text") << QByteArray("System>Belvin Ok: welcome\n") << true;
    QTest::newRow("bare acceptance") << QByteArray("System>Belvin Ok:\r\n") << true;
    QTest::newRow("name in other case is refused") << QByteArray("System>belvin Ok:\n") << false;
    QTest::newRow("longer name is refused") << QByteArray("System>Belvin2 Ok:\n") << false;
    QTest::newRow("error line is refused") << QByteArray("System>Belvin Er: wrong key\n") << false;
    QTest::newRow("ok without colon is refused") << QByteArray("System>Belvin Ok\n") << false;
}

void tst_Orvel::acceptance()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, accepted);

    QSignalSpy ready(orvel.get(), &Orvel::orvelIsReady);
    QSignalSpy notReady(orvel.get(), &Orvel::orvelIsNotReady);
    QSignalSpy logSpy(orvel.get(), &Orvel::log);
    QVERIFY(!handshake("1\n").isNull());
    relay->write(reply);

    const auto *status = orvel->findChild<QLabel *>(u"statusL"_s);
    if (accepted) {
        QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, Timeout);
        QVERIFY(orvel->isConnected());
        QCOMPARE(status->text(), u"Connected"_s);
        // The entry must be the last one logged, not merely present.
        QVERIFY(logText(logSpy).endsWith(u"Connected To Orvel"_s));
        QCOMPARE(notReady.size(), 0);
    } else {
        // A refusal makes the client itself hang up; the relay does not close anything here.
        QVERIFY(relay->waitClosed());
        QTRY_COMPARE_WITH_TIMEOUT(notReady.size(), 1, Timeout);
        QCOMPARE(ready.size(), 0);
        QCOMPARE(orvel->connectionState(), int(ConnectStat::Disconnected));
        QCOMPARE(status->text(), u"Disconnected"_s);
    }
}

void tst_Orvel::reconnectRereadsKeyFile()
{
    QVERIFY(connectFully());
    QSignalSpy notReady(orvel.get(), &Orvel::orvelIsNotReady);
    orvel->connectToOrvel(); // while connected: hang up
    QTRY_COMPARE_WITH_TIMEOUT(notReady.size(), 1, Timeout);
    QVERIFY(relay->waitClosed());

    writeKeys("fresh-key\n");
    // With one key, 3 modulo 1 is 0. A list kept from the first login would give "secret-zero"
    // instead, since 3 modulo 3 is also 0.
    QCOMPARE(handshake("3\n"), u"Belvin fresh-key"_s);
    // Still the one signal from hanging up: a new login does not report not-ready again.
    QCOMPARE(notReady.size(), 1);
}

// An answer swaps sender and addressee and repeats the command with "@" in front. These requests
// are answered by the client without its owner.
void tst_Orvel::builtInAnswers_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("answer");

    QTest::newRow("Hello") << QByteArray("Kandor>Belvin Hello\n")
                           << u"Belvin>Kandor @Hello Hello! I am Belvin. Nice to meet you!"_s;
    // The sub-node that was addressed is the one that answers, and the answer goes back to the
    // asking sub-node.
    QTest::newRow("IsBusy between sub-nodes") << QByteArray("Kandor.remote>Belvin.sub IsBusy\n")
                                              << u"Belvin.sub>Kandor.remote @IsBusy 0"_s;
    QTest::newRow("Help lists every name")
        << QByteArray("Kandor>Belvin Help\n")
        << u"Belvin>Kandor @Help Commands : Hello Help IsBusy Connected Disconnected "
           "EvChangerMoving EvMovingCurTh EvEndDarkMeas EvStartMeas EvEndMeas EvStartQMeas "
           "EvEndQMeas EvErrStartXAFSMeas EvErrRemote EvErrChangerMove RemoteOn listnodes "
           "GetBlockNum"_s;
    QTest::newRow("Help on an unknown name")
        << QByteArray("Kandor>Belvin Help Nope\n")
        << u"Belvin>Kandor @Help Er: Command [Nope] not found."_s;
    QTest::newRow("Help on a known name") << QByteArray("Kandor>Belvin Help Hello\n")
                                          << u"Belvin>Kandor @Help : Answer greeting message"_s;
    // A known name without a description leaves nothing after the colon, and the blank stays. An
    // unknown name differs by its "Er:".
    QTest::newRow("Help on a name without description")
        << QByteArray("Kandor>Belvin Help EvEndMeas\n") << u"Belvin>Kandor @Help : "_s;
    QTest::newRow("Help ignores further parameters")
        << QByteArray("Kandor>Belvin Help IsBusy Hello\n")
        << u"Belvin>Kandor @Help : Answer if Belvin is busy"_s;
    QTest::newRow("Help name is case-sensitive")
        << QByteArray("Kandor>Belvin Help hello\n")
        << u"Belvin>Kandor @Help Er: Command [hello] not found."_s;
}

void tst_Orvel::builtInAnswers()
{
    QFETCH(QByteArray, request);
    QFETCH(QString, answer);

    QVERIFY(connectFully());
    QSignalSpy ask(orvel.get(), &Orvel::anyAsk);
    QSignalSpy sent(orvel.get(), &Orvel::sendingAnsToOrvel);
    relay->write(request);
    QCOMPARE(relay->readLine(), answer);
    // The owner must not see a request the client has answered, or it might be answered twice.
    QCOMPARE(ask.size(), 0);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).at(0).toString(), answer);
}

// The character before the name decides the signal: none is a command, "_" an event, "@" an
// answer. The expected name no longer carries it.
void tst_Orvel::dispatch_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("msg");

    QTest::newRow("event from the table")
        << QByteArray("Kandor>Belvin _EvEndMeas\n") << int(AMsgType::Event) << 9 << u"EvEndMeas"_s;
    // The id is not the position in the command list: listnodes comes seventeenth there but has id
    // 15.
    QTest::newRow("answer from the table") << QByteArray("System>Belvin @listnodes Kandor Belvin\n")
                                           << int(AMsgType::Ans) << 15 << u"listnodes"_s;
    // A name outside the table still reaches the owner. Its id is then 19 and the text tells what
    // was asked.
    QTest::newRow("command not in the table")
        << QByteArray("Kandor>Belvin Start\n") << int(AMsgType::Ask) << 19 << u"Start"_s;
    QTest::newRow("event not in the table") << QByteArray("Kandor>Belvin _EvSomething 1\n")
                                            << int(AMsgType::Event) << 19 << u"EvSomething"_s;
    QTest::newRow("relay's connected event")
        << QByteArray("Kandor>Belvin _Connected\n") << int(AMsgType::Event) << 3 << u"Connected"_s;
    // Answering an answer would bounce between two such nodes for ever.
    QTest::newRow("Hello answer goes to the owner")
        << QByteArray("Other>Belvin @Hello Hello! I am Other.\n") << int(AMsgType::Ans) << 0
        << u"Hello"_s;
    QTest::newRow("IsBusy event goes to the owner")
        << QByteArray("Other>Belvin _IsBusy\n") << int(AMsgType::Event) << 2 << u"IsBusy"_s;
}

void tst_Orvel::dispatch()
{
    QFETCH(QByteArray, line);
    QFETCH(int, type);
    QFETCH(int, id);
    QFETCH(QString, msg);

    QVERIFY(connectFully());
    QSignalSpy ask(orvel.get(), &Orvel::anyAsk);
    QSignalSpy event(orvel.get(), &Orvel::anyEvent);
    QSignalSpy ans(orvel.get(), &Orvel::anyAns);
    // Made after the login, so the count further down covers the tested line and not the challenge
    // or the acceptance.
    QSignalSpy vlogSpy(orvel.get(), &Orvel::vlog);
    relay->write(line);

    QSignalSpy *expected = type == int(AMsgType::Ask)     ? &ask
                           : type == int(AMsgType::Event) ? &event
                                                          : &ans;
    QTRY_COMPARE_WITH_TIMEOUT(expected->size(), 1, Timeout);
    // The three counts together must be 1: the line reaches the expected signal and neither of the
    // others.
    QCOMPARE(ask.size() + event.size() + ans.size(), 1);
    const AMsg a = expected->at(0).at(0).value<AMsg>();
    QCOMPARE(a.id, id);
    QCOMPARE(a.msg, msg);
    QCOMPARE(int(a.type), type);
    QVERIFY(a.valid);
    QCOMPARE(vlogSpy.size(), 1);
    QCOMPARE(vlogSpy.at(0).at(0).toString(),
             u"msg from orvel[%1]"_s.arg(QString::fromUtf8(line).simplified()));
    QCOMPARE(relay->peer->bytesAvailable(), 0); // nothing answered by the client itself
}

void tst_Orvel::invalidLinesAreDropped()
{
    QVERIFY(connectFully());
    QSignalSpy ask(orvel.get(), &Orvel::anyAsk);
    QSignalSpy event(orvel.get(), &Orvel::anyEvent);
    QSignalSpy ans(orvel.get(), &Orvel::anyAns);
    QSignalSpy logSpy(orvel.get(), &Orvel::log);

    // Four lines without a usable message, then a good one. Lines are handled in order, so once
    // Marker arrives the four before it have been dealt with.
    relay->write("no header here\n\nKandor>Belvin\n   \nKandor>Belvin Marker\n");
    QTRY_COMPARE_WITH_TIMEOUT(ask.size(), 1, Timeout);
    QCOMPARE(ask.at(0).at(0).value<AMsg>().msg, u"Marker"_s);
    QCOMPARE(event.size() + ans.size(), 0);
    // Dropped lines leave no entry in the log and do not end the connection.
    QCOMPARE(logSpy.size(), 0);
    QVERIFY(orvel->isConnected());
}

// For kinds 0 to 2, "what" is the text to send; for kinds 3 and 4 it is a received line that is
// being answered, from which the answer takes its addresses and command.
void tst_Orvel::sendFormats_data()
{
    QTest::addColumn<int>("kind"); // 0 sendCmd, 1 sendCmdV, 2 sendEvent, 3 sendOk, 4 sendAns
    QTest::addColumn<QString>("fromCh");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("val");
    QTest::addColumn<QString>("line");

    QTest::newRow("command") << 0 << QString() << u"SelectAtom 29"_s << QString()
                             << u"Belvin>Kandor SelectAtom 29"_s;
    QTest::newRow("command from a sub-node")
        << 0 << u"sub"_s << u"Stop"_s << QString() << u"Belvin.sub>Kandor Stop"_s;
    QTest::newRow("command with value")
        << 1 << QString() << u"SetBlock"_s << u"1 2 3"_s << u"Belvin>Kandor SetBlock 1 2 3"_s;
    // No value means no blank after the command, unlike an empty answer further down, which keeps
    // its blank.
    QTest::newRow("empty value adds no blank")
        << 1 << QString() << u"SetBlock"_s << QString() << u"Belvin>Kandor SetBlock"_s;
    QTest::newRow("event goes to System") << 2 << QString() << u"ChangedIsBusy 1"_s << QString()
                                          << u"Belvin>System _ChangedIsBusy 1"_s;
    QTest::newRow("event from a sub-node")
        << 2 << u"x"_s << u"Ev"_s << QString() << u"Belvin.x>System _Ev"_s;
    QTest::newRow("ok answer") << 3 << QString() << u"Kandor>Belvin Start"_s << QString()
                               << u"Belvin>Kandor @Start Ok:"_s;
    QTest::newRow("answer comes from the addressed sub-node")
        << 4 << QString() << u"Kandor.remote>Belvin.y GetX"_s << u"Er: nothing"_s
        << u"Belvin.y>Kandor.remote @GetX Er: nothing"_s;
    QTest::newRow("empty answer keeps the blank")
        << 4 << QString() << u"Kandor>Belvin Q"_s << QString() << u"Belvin>Kandor @Q "_s;
    // The first escaped letter exists in Latin-1 and travels as one byte. The second does not, and
    // is replaced by a question mark.
    QTest::newRow("outside Latin-1 becomes ?")
        << 1 << QString() << u"SetComment"_s << u"Cu \u00c5 \u65e5"_s
        << u"Belvin>Kandor SetComment Cu \u00c5 ?"_s;
}

void tst_Orvel::sendFormats()
{
    QFETCH(int, kind);
    QFETCH(QString, fromCh);
    QFETCH(QString, what);
    QFETCH(QString, val);
    QFETCH(QString, line);

    // Logging of sent lines is off by default, and the log checks at the end depend on it.
    orvel->setLogSendingMsg(true);
    QVERIFY(connectFully());
    // Created after the login, whose entries would otherwise spoil the count of one.
    QSignalSpy logSpy(orvel.get(), &Orvel::log);
    QSignalSpy askSent(orvel.get(), &Orvel::sendingAskToOrvel);
    QSignalSpy eventSent(orvel.get(), &Orvel::sendingEventToOrvel);
    QSignalSpy ansSent(orvel.get(), &Orvel::sendingAnsToOrvel);

    QSignalSpy *result = &askSent;
    switch (kind) {
    case 0:
        orvel->sendCmd(fromCh, u"Kandor"_s, what);
        break;
    case 1:
        orvel->sendCmdV(fromCh, u"Kandor"_s, what, val);
        break;
    case 2:
        orvel->sendEvent(fromCh, what);
        result = &eventSent;
        break;
    case 3:
        orvel->sendOk(AMsg(what));
        result = &ansSent;
        break;
    default:
        orvel->sendAns(AMsg(what), val);
        result = &ansSent;
        break;
    }

    // One call emits one signal, and it is the one for its kind.
    QCOMPARE(askSent.size() + eventSent.size() + ansSent.size(), 1);
    QCOMPARE(result->size(), 1);
    const QString text = result->at(0).at(0).toString();
    // The signal carries the full text while the wire carries Latin-1. Converting the text there
    // and back gives what the relay should have read, with "?" for characters that were lost.
    QCOMPARE(relay->readLine(), QString::fromLatin1(text.toLatin1()));
    QCOMPARE(QString::fromLatin1(text.toLatin1()), line);
    QCOMPARE(logSpy.size(), 1);
    // The log entry keeps the text as it was before conversion.
    QCOMPARE(logSpy.at(0).at(0).toString(), u"---- Snd "_s + text);
    QCOMPARE(logSpy.at(0).at(1).value<QColor>(), QColor(0, 200, 120));
}

void tst_Orvel::lineBreaksNeverSplitALine()
{
    QVERIFY(connectFully());
    QSignalSpy askSent(orvel.get(), &Orvel::sendingAskToOrvel);
    // Sent as it is, the value would end the line early and the rest would read as a message with
    // a header of its own. CR and LF each become a blank, which explains the two blanks expected
    // below.
    orvel->sendCmdV(QString(), u"Kandor"_s, u"SetComment"_s, u"first\r\nKandor>Other Evil"_s);
    orvel->sendAns(AMsg(u"Kandor>Belvin Q"_s), u"a\nb"_s);
    orvel->sendEvent(QString(), u"E\rF"_s);
    // An ordinary command as an end mark. Lines are read in order, so any extra line produced by
    // the three sends above would shift the comparisons.
    orvel->sendCmd(QString(), u"Kandor"_s, u"Marker"_s);

    QCOMPARE(relay->readLine(), u"Belvin>Kandor SetComment first  Kandor>Other Evil"_s);
    QCOMPARE(relay->readLine(), u"Belvin>Kandor @Q a b"_s);
    QCOMPARE(relay->readLine(), u"Belvin>System _E F"_s);
    QCOMPARE(relay->readLine(), u"Belvin>Kandor Marker"_s);
    // The signal reports the cleaned text, the same as on the wire.
    QCOMPARE(askSent.at(0).at(0).toString(),
             u"Belvin>Kandor SetComment first  Kandor>Other Evil"_s);
}

void tst_Orvel::sendWhileNotConnected()
{
    // With logging on, the absence of a "---- Snd" entry shows that nothing was sent.
    orvel->setLogSendingMsg(true);
    QSignalSpy logSpy(orvel.get(), &Orvel::log);
    QSignalSpy askSent(orvel.get(), &Orvel::sendingAskToOrvel);
    QSignalSpy eventSent(orvel.get(), &Orvel::sendingEventToOrvel);

    orvel->sendCmd(QString(), u"Kandor"_s, u"Start"_s);
    // A send that cannot go out still emits its signal, with the lost line in brackets, so the
    // caller can tell.
    QCOMPARE(askSent.at(0).at(0).toString(), u"Orvel is not ready (Belvin>Kandor Start)"_s);

    // Waiting for acceptance is not connected either: nothing may precede the key line.
    QCOMPARE(handshake("0\n"), u"Belvin secret-zero"_s);
    QTRY_COMPARE_WITH_TIMEOUT(orvel->connectionState(), int(ConnectStat::Connecting), Timeout);
    orvel->sendEvent(QString(), u"Ev"_s);
    // The same holds after the key has gone out but before the relay has accepted it.
    QCOMPARE(eventSent.at(0).at(0).toString(), u"Orvel is not ready (Belvin>System _Ev)"_s);
    QVERIFY(!logText(logSpy).contains(u"---- Snd"_s));

    relay->write("System>Belvin Ok:\n");
    QTRY_VERIFY_WITH_TIMEOUT(orvel->isConnected(), Timeout);
    orvel->sendCmd(QString(), u"Kandor"_s, u"Marker"_s);
    QCOMPARE(relay->readLine(), u"Belvin>Kandor Marker"_s); // the lost sends never arrive
}

void tst_Orvel::busyEventOncePerChange()
{
    // Changes while disconnected are kept but not announced.
    orvel->setBusy(true);
    QVERIFY(orvel->busy());
    orvel->setBusy(false);
    QVERIFY(!orvel->busy());

    QVERIFY(connectFully());
    QSignalSpy eventSent(orvel.get(), &Orvel::sendingEventToOrvel);
    orvel->setBusy(true);
    // Setting the value it already has announces nothing.
    orvel->setBusy(true);
    QCOMPARE(eventSent.size(), 1);
    QCOMPARE(relay->readLine(), u"Belvin>System _ChangedIsBusy 1"_s);

    // The built-in answer reports the current value, here 1, where a client that is not busy
    // answers 0.
    relay->write("Kandor>Belvin IsBusy\n");
    QCOMPARE(relay->readLine(), u"Belvin>Kandor @IsBusy 1"_s);

    orvel->setBusy(false);
    orvel->setBusy(false);
    // The spy counts from the login on: one event for each real change, two in total.
    QCOMPARE(eventSent.size(), 2);
    QCOMPARE(relay->readLine(), u"Belvin>System _ChangedIsBusy 0"_s);
}

void tst_Orvel::partialAndSeveralLines()
{
    QVERIFY(connectFully());
    QSignalSpy event(orvel.get(), &Orvel::anyEvent);
    QSignalSpy ask(orvel.get(), &Orvel::anyAsk);

    relay->write("Kandor>Belvin _EvStart");
    // write() has already flushed, and with nothing left to write waitForBytesWritten() returns
    // false. An empty buffer therefore counts as success too.
    QVERIFY(relay->peer->waitForBytesWritten(Timeout) || relay->peer->bytesToWrite() == 0);
    // Nothing is expected to happen, so there is no signal to wait for. The rounds give the client
    // its chance to read the fragment and, wrongly, act on it.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(event.size(), 0);

    // The rest of the first line, two more lines and the start of a fourth, in one write.
    relay->write("Meas\r\nKandor>Belvin _EvEndMeas\nKandor>Belvin Start 1\nKandor>Belvin _Ev");
    // The command is the last complete line of the batch, so both events have been delivered by
    // the time it arrives.
    QTRY_COMPARE_WITH_TIMEOUT(ask.size(), 1, Timeout);
    QCOMPARE(event.size(), 2);
    QCOMPARE(event.at(0).at(0).value<AMsg>().id, int(MsgId::EvStartMeas));
    QCOMPARE(event.at(1).at(0).value<AMsg>().id, int(MsgId::EvEndMeas));
    QCOMPARE(ask.at(0).at(0).value<AMsg>().firstParam, u"1"_s);

    // Completes the "_Ev" left over from the previous write to _EvEndQMeas; the client has to keep
    // the start of a line between reads.
    relay->write("EndQMeas\n");
    QTRY_COMPARE_WITH_TIMEOUT(event.size(), 3, Timeout);
    QCOMPARE(event.at(2).at(0).value<AMsg>().id, int(MsgId::EvEndQMeas));
}

void tst_Orvel::disconnects()
{
    QVERIFY(connectFully());
    QSignalSpy notReady(orvel.get(), &Orvel::orvelIsNotReady);
    QSignalSpy ready(orvel.get(), &Orvel::orvelIsReady);

    // This time the relay closes, and the client has to notice it by itself.
    relay->peer->disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(notReady.size(), 1, Timeout);
    QVERIFY(!orvel->isConnected());
    QCOMPARE(orvel->findChild<QPushButton *>(u"connectB"_s)->text(), u"Connect"_s);

    // The button connects again (a click while disconnected asks to connect).
    orvel->findChild<QPushButton *>(u"connectB"_s)->click();
    QVERIFY(relay->accept());
    // An open connection alone does not change the state; it stays Disconnected until the
    // challenge has arrived.
    QCOMPARE(orvel->connectionState(), int(ConnectStat::Disconnected));
    // A second request while the challenge is awaited changes nothing.
    orvel->connectToOrvel();
    relay->write("2\n");
    QCOMPARE(relay->readLine(), u"Belvin secret-two"_s);
    relay->write("System>Belvin Ok: again\n");
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, Timeout);
    // Had the second request opened another connection, it would be waiting at the server now.
    QVERIFY(!relay->server.hasPendingConnections());

    // A click while connected hangs up, once.
    orvel->findChild<QPushButton *>(u"connectB"_s)->click();
    QTRY_COMPARE_WITH_TIMEOUT(notReady.size(), 2, Timeout);
    QVERIFY(relay->waitClosed());
    // Checked again after the close has been seen at the other end, to catch a second signal for
    // the same hang-up.
    QCOMPARE(notReady.size(), 2);
}

void tst_Orvel::overlongLineDropsConnection()
{
    QVERIFY(connectFully());
    QSignalSpy notReady(orvel.get(), &Orvel::orvelIsNotReady);
    QSignalSpy logSpy(orvel.get(), &Orvel::log);
    QSignalSpy ask(orvel.get(), &Orvel::anyAsk);

    // A long line that ends in time is delivered.
    const QByteArray longParam(512 * 1024, 'x');
    relay->write("Kandor>Belvin Long " + longParam + "\n");
    // 512 * 1024 is 524288 characters, and the parameter must arrive with none missing.
    QTRY_COMPARE_WITH_TIMEOUT(ask.size(), 1, Timeout);
    QCOMPARE(ask.at(0).at(0).value<AMsg>().firstParam.size(), longParam.size());

    // No line end follows. The client must stop collecting once the limit is passed, or a peer
    // that never ends its line could fill the memory.
    relay->write("Kandor>Belvin Endless " + QByteArray(Orvel::MaxLineLength + 4096, 'y'));
    QTRY_COMPARE_WITH_TIMEOUT(notReady.size(), 1, Timeout);
    QVERIFY(relay->waitClosed());
    QVERIFY(logText(logSpy).contains(u"connection dropped"_s));
    // Still only the earlier long line: the unfinished one is not handed on in part.
    QCOMPARE(ask.size(), 1);
}

void tst_Orvel::destroyingConnectedClientCloses()
{
    QVERIFY(connectFully());
    orvel.reset(); // no event loop runs here: socket and status must go at once
    // Runs the event loop for the relay's side, which learns of the close through its socket.
    QVERIFY(relay->waitClosed());
}

void tst_Orvel::history()
{
    auto *host = orvel->findChild<QLineEdit *>(u"hostLE"_s);
    auto *port = orvel->findChild<QLineEdit *>(u"portLE"_s);
    QVERIFY(host && port);
    // Reads the history file afresh on each call. A file that does not exist gives empty content,
    // the same as one without lines.
    const auto content = [] {
        QFile file(u"VrelHistory.dat"_s);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // Setting a field from outside records nothing.
    orvel->setHost(u"relay.example"_s);
    QCOMPARE(content(), QByteArray());

    // Emitted by hand in place of a user leaving the field; setText() does not emit it.
    emit host->editingFinished();
    QCOMPARE(content(), QByteArray("A: relay.example\n"));
    emit host->editingFinished(); // same as the last recorded host
    QCOMPARE(content(), QByteArray("A: relay.example\n"));

    port->setText(u"7000"_s);
    emit port->editingFinished();
    // Hosts are tagged "A:" and ports "P:" in one shared file, in the order they were entered.
    QCOMPARE(content(), QByteArray("A: relay.example\nP: 7000\n"));

    host->setText(u"other"_s);
    emit host->editingFinished();
    host->setText(u"relay.example"_s);
    emit host->editingFinished(); // recorded before, but not last
    // A value is compared with the last one of its own tag only, so going back to an older host
    // adds a line.
    QCOMPARE(content(), QByteArray("A: relay.example\nP: 7000\nA: other\nA: relay.example\n"));

    // Tags are read case-blind; lines without a value are skipped.
    QFile file(u"VrelHistory.dat"_s);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The last port on record is 8000, written with a small tag and extra blanks. If the empty
    // "P:" after it counted, entering 8000 would look like a change and add a line.
    file.write("p:   8000  \nP:\n");
    file.close();
    port->setText(u"8000"_s);
    emit port->editingFinished();
    QCOMPARE(content(), QByteArray("p:   8000  \nP:\n"));

    // The key never reaches the history.
    QVERIFY(!content().contains("secret"));
}

// Retries meet the same reason again and again; the log names it once, and again only after it
// changes.
void tst_Orvel::failedConnectionsLoggedOncePerReason()
{
    QSignalSpy log(orvel.get(), &Orvel::log);
    QSignalSpy failed(orvel.get(), &Orvel::connectFailed);
    // Picks the failures out of the log by their colour, the second argument of the signal.
    auto redLines = [&log] {
        QStringList lines;
        for (const QList<QVariant> &args : std::as_const(log)) {
            if (args.at(1).value<QColor>() == QColor(Qt::red))
                lines << args.at(0).toString();
        }
        return lines;
    };

    // The login refused twice: one line with the relay's answer.
    for (int i = 0; i < 2; ++i) {
        // Challenge 5 selects the third key, but the relay refuses whatever comes.
        QVERIFY(!handshake("5\n").isNull());
        relay->write("System>Belvin Er: Unknown key\n");
        QVERIFY(relay->waitClosed());
        QTRY_COMPARE(orvel->connectionState(), int(ConnectStat::Disconnected));
    }
    // The signal comes for each failed attempt; only the log entry is held back when the reason
    // repeats.
    QCOMPARE(failed.count(), 2);
    QCOMPARE(failed.at(0).at(0).toString(),
             u"the relay answered the login with [System>Belvin Er: Unknown key]"_s);
    QCOMPARE(redLines(),
             QStringList{u"Can't connect to Orvel at 127.0.0.1:%1: the relay answered the login "
                         "with [System>Belvin Er: Unknown key]"_s.arg(relay->port())});

    // Nobody listens any more: a new reason, logged once for three attempts.
    const quint16 port = relay->server.serverPort();
    relay->server.close();
    for (int i = 0; i < 3; ++i) {
        // A refusal arrives later, through the event loop. Each attempt must have failed before
        // the next is started, because a request during an attempt is ignored.
        const qsizetype before = failed.count();
        orvel->connectToOrvel();
        QTRY_VERIFY(failed.count() > before);
    }
    // Two refused logins and three refused connections.
    QCOMPARE(failed.count(), 5);
    QCOMPARE(failed.last().at(0).toString(), u"connection refused"_s);
    QCOMPARE(redLines().size(), 2);
    QVERIFY(redLines().last().endsWith(u": connection refused"_s));
    QVERIFY(!logText(log).contains(u"secret"_s));

    // A connection that succeeds forgets the reason: the next refusal is logged again.
    QVERIFY(relay->server.listen(QHostAddress::LocalHost, port));
    QVERIFY(connectFully());
    // Hanging up on request is not a failure: the count rises from 5 to 6 only through the attempt
    // after it.
    orvel->connectToOrvel();
    QTRY_COMPARE(orvel->connectionState(), int(ConnectStat::Disconnected));
    relay->server.close();
    orvel->connectToOrvel();
    QTRY_COMPARE(failed.count(), 6);
    // The text is the same "connection refused" as before, yet it is logged, since the successful
    // login came in between.
    QCOMPARE(redLines().size(), 3);
}

// After a loss the client connects again after 1 s, then waits twice as long after every failed
// attempt, up to the maximum; once connected the waits start from 1 s again.
void tst_Orvel::reconnectsWithBackoffAfterLoss()
{
    // A local object, so it is gone before cleanup() deletes the client it was given.
    RelayReconnect reconnect(orvel.get());
    // In seconds, while nextDelay() is in milliseconds. A small maximum keeps the test short.
    reconnect.setMaxBackoff(2);
    QSignalSpy ready(orvel.get(), &Orvel::orvelIsReady);
    QVERIFY(connectFully());
    const quint16 port = relay->port().toUShort();

    // The server stops listening before the connection is cut, so the first attempts are sure to
    // be refused.
    relay->server.close();
    relay->peer->close();
    QTRY_COMPARE(orvel->connectionState(), int(ConnectStat::Disconnected));
    QVERIFY(reconnect.isReconnecting());
    QCOMPARE(reconnect.nextDelay(), 1000);
    QTRY_COMPARE_WITH_TIMEOUT(reconnect.attempts(), 1, 3000);
    // The first attempt comes after about 1 s and the second about 2 s later. A third wait would
    // double to 4 s, but the maximum holds it at 2 s.
    QTRY_COMPARE_WITH_TIMEOUT(reconnect.attempts(), 2, 4000);
    QCOMPARE(reconnect.nextDelay(), 2000); // bounded by the maximum

    QVERIFY(relay->server.listen(QHostAddress::LocalHost, port));
    QVERIFY(relay->accept());
    relay->write("0\n");
    QVERIFY(!relay->readLine().isNull());
    relay->write("System>Belvin Ok: welcome\n");
    QTRY_VERIFY(orvel->isConnected());
    // One for the first login and one for the login after the loss.
    QCOMPARE(ready.count(), 2);
    QVERIFY(!reconnect.isReconnecting());
    QCOMPARE(reconnect.nextDelay(), 1000);
}

void tst_Orvel::noReconnectAfterOperatorDisconnect()
{
    RelayReconnect reconnect(orvel.get());
    reconnect.setMaxBackoff(2);
    QVERIFY(connectFully());
    orvel->connectToOrvel(); // the operator's Disconnect
    QTRY_COMPARE(orvel->connectionState(), int(ConnectStat::Disconnected));
    // This flag tells a hang-up that was asked for from a loss, and no attempt may follow the
    // former.
    QVERIFY(orvel->closedOnRequest());
    QVERIFY(!reconnect.isReconnecting());
    // Longer than the first wait of 1000 ms, so an attempt started by mistake would have been made
    // by now.
    QTest::qWait(1500);
    QCOMPARE(reconnect.attempts(), 0);
    QVERIFY(!relay->server.hasPendingConnections());

    // Off by default: a loss is left as it is.
    RelayReconnect off(orvel.get());
    QVERIFY(connectFully());
    relay->peer->close();
    QTRY_COMPARE(orvel->connectionState(), int(ConnectStat::Disconnected));
    QVERIFY(!off.isReconnecting());
}

// A relay that takes the connection and never sends its challenge holds no attempt for ever.
void tst_Orvel::silentRelayAttemptIsGivenUp()
{
    RelayReconnect reconnect(orvel.get());
    // With a maximum of 1 s the waits do not grow, and the second attempt follows quickly.
    reconnect.setMaxBackoff(1);
    // Milliseconds an attempt may take before it is given up.
    reconnect.setAttemptTimeout(500);
    QSignalSpy failed(orvel.get(), &Orvel::connectFailed);
    QSignalSpy reconnectLog(&reconnect, &RelayReconnect::log);
    QVERIFY(connectFully());
    relay->peer->close();
    QTRY_COMPARE(orvel->connectionState(), int(ConnectStat::Disconnected));

    // The first attempt is taken by the relay, which then says nothing.
    QVERIFY(relay->accept());
    // The relay holds the connection open without a word, so only the attempt's own time limit can
    // end it.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 3000);
    QCOMPARE(failed.at(0).at(0).toString(), u"timed out"_s);
    // The next attempt follows and is accepted.
    QVERIFY(relay->accept());
    relay->write("0\n");
    QVERIFY(!relay->readLine().isNull());
    relay->write("System>Belvin Ok: welcome\n");
    QTRY_VERIFY(orvel->isConnected());
    // Counts the silent attempt and the accepted one. The searched text stops at "attempt", so the
    // ending of the word does not matter.
    QVERIFY2(logText(reconnectLog).contains(u"Connected to Orvel again after 2 attempt"_s),
             qPrintable(logText(reconnectLog)));
}

// A relay that vanished without closing (host off, cable out) is noticed within about a
// minute, as the relay notices a vanished node: the client's end of the connection has the
// kernel's keep-alive timer (type 2 in /proc/net/tcp) armed with at most 30 s left.
void tst_Orvel::keepAliveOnTheConnection()
{
    QVERIFY(connectFully());
    // Seen from the client: the relay's peer port is the client's own port, and the server's port
    // is the remote one. Swapped, they would describe the relay's end of the connection.
    const quint16 local = relay->peer->peerPort();
    const quint16 remote = relay->server.serverPort();
    // Retried because the kernel shows the retransmission timer instead while sent data is still
    // unacknowledged.
    QTRY_COMPARE_WITH_TIMEOUT(testsupport::tcpTimer(local, remote).type, 2, Timeout);
    const double left = testsupport::tcpTimer(local, remote).secondsLeft;
    // The timer has just been armed, so most of the 30 s must remain. The usual Linux default of
    // two hours would fail the upper bound.
    QVERIFY2(left > 20 && left <= 30, qPrintable(QString::number(left)));
}

// The client is a widget, so a full QApplication is needed.
QTEST_MAIN(tst_Orvel)
#include "tst_orvel.moc"

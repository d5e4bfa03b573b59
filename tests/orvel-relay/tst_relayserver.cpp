#include "orvel-relay/relayserver.h"
#include "relay/keyfile.h"
#include "relay/relaylink.h"
#include "tcptimer.h"
#include "testnode.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

class tst_RelayServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void twoNodesExchangeLines();
    void listNodes();
    void flgonFollowsNodeThroughReconnection();
    void flgoffEndsEvents();
    void systemCommandErrors_data();
    void systemCommandErrors();
    void spoofedFromNotDelivered();
    void receiverNotConnected();
    void loginRefused_data();
    void loginRefused();
    void refusalsTellNothing();
    void refusalsSlowDownGuessing();
    void longLoginLineDropped();
    void pendingConnectionsBounded();
    void followedNamesBounded();
    void fifoKeyFileDoesNotBlock();
    void keepAliveOnEveryConnection();
    void secondLoginRefused();
    void keyNeverLogged();
    void loginTimeout();
    void overlongLineDropsOnlyThatNode();
    void partialLineLostOnDisconnect();
    void slowReaderDoesNotStallOthers();
    void twoHundredNodes();

private:
    TestNode *loggedIn(const QString &name);
    void writeKeys(const QString &name, const QByteArray &content);

    QTemporaryDir m_tmp;
    QString m_keyDir;
    std::unique_ptr<RelayServer> m_server;
    std::unique_ptr<QObject> m_nodes; // parent of the test nodes
    QStringList m_log;
    quint16 m_port = 0;
};

void tst_RelayServer::writeKeys(const QString &name, const QByteArray &content)
{
    QFile f(QDir(m_keyDir).filePath(name + u".key"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

void tst_RelayServer::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QVERIFY(QDir(m_tmp.path()).mkdir(u"keys"_s));
    m_keyDir = m_tmp.filePath(u"keys"_s);
    writeKeys(u"A"_s, "a1\na2\na3\n");
    writeKeys(u"B"_s, "b1\n");
    writeKeys(u"C"_s, "c1\n");
    writeKeys(u"D"_s, "d1\n");
    writeKeys(u"Empty"_s, "\n");
    writeKeys(u"System"_s, "s\n");
    writeKeys(u"Japanese"_s, "秘密の鍵です\n");
    QCOMPARE(::mkfifo(QFile::encodeName(QDir(m_keyDir).filePath(u"Fifo.key"_s)).constData(), 0600),
             0);
    // Next to the key folder: a name like "../x" must never reach it.
    QFile outside(m_tmp.filePath(u"x.key"_s));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.write("x\n");
}

void tst_RelayServer::init()
{
    m_log.clear();
    m_server = std::make_unique<RelayServer>(m_keyDir);
    // The growing delay of refusals is tested on its own; elsewhere it would only cost time.
    m_server->setRefusalDelay(0, 0);
    connect(m_server.get(), &RelayServer::logMessage, this,
            [this](const QString &t) { m_log << t; });
    QVERIFY2(m_server->listen(QHostAddress::LocalHost, 0), qPrintable(m_server->errorString()));
    m_port = m_server->serverPort();
    m_nodes = std::make_unique<QObject>();
}

void tst_RelayServer::cleanup()
{
    m_nodes.reset();
    m_server.reset();
}

TestNode *tst_RelayServer::loggedIn(const QString &name)
{
    KeyFile keys;
    keys.read(QDir(m_keyDir).filePath(name + u".key"_s));
    auto *n = new TestNode(m_nodes.get());
    const QString reply = n->login(m_port, name, keys.keys());
    if (!reply.startsWith(QStringLiteral("System>%1 Ok:").arg(name)))
        qWarning() << "login of" << name << "failed:" << reply;
    return n;
}

void tst_RelayServer::twoNodesExchangeLines()
{
    TestNode *a = loggedIn(u"A"_s);
    TestNode *b = loggedIn(u"B"_s);
    a->send(u"A>B.remote Hello \"x y\"  z"_s);
    QCOMPARE(b->next(), u"A>B.remote Hello \"x y\"  z"_s);
    b->send(u"B.remote>A @Hello Ok:\r"_s);
    QCOMPARE(a->next(), u"B.remote>A @Hello Ok:"_s);
    a->send(u"A.sub>B _EvSomething 1"_s);
    QCOMPARE(b->next(), u"A.sub>B _EvSomething 1"_s);
}

void tst_RelayServer::listNodes()
{
    TestNode *b = loggedIn(u"B"_s);
    loggedIn(u"A"_s);
    b->send(u"B>System listnodes"_s);
    QCOMPARE(b->next(), u"System>B @listnodes A B"_s);
    b->send(u"B.x>System listnodes"_s);
    QCOMPARE(b->next(), u"System>B.x @listnodes A B"_s);
}

void tst_RelayServer::flgonFollowsNodeThroughReconnection()
{
    TestNode *a = loggedIn(u"A"_s);
    // Subscribing before the node is there, as the program does at start-up.
    a->send(u"A>System flgon B"_s);
    QCOMPARE(a->next(), u"System>A @flgon Ok:"_s);

    auto *b = loggedIn(u"B"_s);
    QCOMPARE(a->next(), u"B>A _Connected"_s);
    b->send(u"B>System _EvMovingCurTh 1"_s);
    QCOMPARE(a->next(), u"B>A _EvMovingCurTh 1"_s);

    delete b;
    QCOMPARE(a->next(), u"B>A _Disconnected"_s);
    b = loggedIn(u"B"_s);
    QCOMPARE(a->next(), u"B>A _Connected"_s);
    b->send(u"B>System _EvEndMeas"_s);
    QCOMPARE(a->next(), u"B>A _EvEndMeas"_s);
    QVERIFY(b->received().size() == 2); // the challenge and the welcome; no events of its own
}

void tst_RelayServer::flgoffEndsEvents()
{
    TestNode *a = loggedIn(u"A"_s);
    TestNode *b = loggedIn(u"B"_s);
    a->send(u"A>System flgon B"_s);
    QCOMPARE(a->next(), u"System>A @flgon Ok:"_s);
    a->send(u"A>System flgoff B"_s);
    QCOMPARE(a->next(), u"System>A @flgoff Ok:"_s);
    b->send(u"B>System _EvStartMeas"_s);
    b->send(u"B>A marker"_s);
    // Lines from one sender keep their order, so the event would have come first.
    QCOMPARE(a->next(), u"B>A marker"_s);
}

void tst_RelayServer::systemCommandErrors_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("answerStart");
    QTest::newRow("unknown command") << "A>System reboot now"
                                     << "System>A @reboot Er: ";
    QTest::newRow("flgon without name") << "A>System flgon"
                                        << "System>A @flgon Er: ";
    QTest::newRow("flgon bad name") << "A>System flgon ../B"
                                    << "System>A @flgon Er: ";
    QTest::newRow("not a relay line") << "hello there"
                                      << "System>A @ Er: ";
}

void tst_RelayServer::systemCommandErrors()
{
    QFETCH(QString, line);
    QFETCH(QString, answerStart);
    TestNode *a = loggedIn(u"A"_s);
    a->send(line);
    const QString answer = a->next();
    QVERIFY2(answer.startsWith(answerStart), qPrintable(answer));
    // An answer sent to System is not answered (no ping-pong with a node that answers errors).
    a->send(u"A>System @reboot Er: Unknown Command"_s);
    a->send(u"A>System listnodes"_s);
    QCOMPARE(a->next(), u"System>A @listnodes A"_s);
}

void tst_RelayServer::spoofedFromNotDelivered()
{
    TestNode *a = loggedIn(u"A"_s);
    TestNode *b = loggedIn(u"B"_s);
    loggedIn(u"C"_s);
    a->send(u"C>B Start"_s);
    a->send(u"C.remote>System _EvEndMeas"_s);
    const QString answer = a->next();
    QVERIFY2(answer.startsWith(u"System>A @Start Er: "_s), qPrintable(answer));
    QVERIFY(a->next().startsWith(u"System>A @EvEndMeas Er: "_s));
    a->send(u"A>B marker"_s);
    QCOMPARE(b->next(), u"A>B marker"_s);
}

void tst_RelayServer::receiverNotConnected()
{
    TestNode *a = loggedIn(u"A"_s);
    a->send(u"A.sub>Nobody.remote Start 1"_s);
    const QString answer = a->next();
    QVERIFY2(answer.startsWith(u"System>A.sub @Start Er: "_s), qPrintable(answer));
    QVERIFY(answer.contains(u"Nobody"_s));
}

void tst_RelayServer::loginRefused_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("replyStart");
    QTest::newRow("unknown node") << QByteArray("Nobody k") << "System>Nobody Er: ";
    QTest::newRow("name leading out of the key folder")
        << QByteArray("../x x") << "System>../x Er: ";
    QTest::newRow("name with a dot") << QByteArray("A.sub a1") << "System>A.sub Er: ";
    QTest::newRow("no key part") << QByteArray("A") << "System>A Er: ";
    QTest::newRow("empty line") << QByteArray("") << "System> Er: ";
    QTest::newRow("relay's own name") << QByteArray("System s") << "System>System Er: ";
    QTest::newRow("empty key from empty key line") << QByteArray("Empty ") << "System>Empty Er: ";
    QTest::newRow("key file outside printable ASCII")
        << QByteArray("Japanese ??????") << "System>Japanese Er: ";
}

void tst_RelayServer::loginRefused()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, replyStart);
    auto *n = new TestNode(m_nodes.get());
    const QString reply = n->loginLine(m_port, line);
    QVERIFY2(reply.startsWith(replyStart), qPrintable(reply));
    QVERIFY(n->waitClosed());
    QVERIFY(m_server->connectedNodes().isEmpty());
}

// Unknown node, wrong key, node online with a wrong key, node online with its key: one
// answer for all, so that a guess tells neither which nodes exist nor which are online.
void tst_RelayServer::refusalsTellNothing()
{
    loggedIn(u"A"_s);
    const QList<QByteArray> attempts{"Nobody x", "B wrong", "A wrong", "A a1", "Fifo k"};
    for (const QByteArray &line : attempts) {
        TestNode n;
        const QString name = QString::fromLatin1(line.left(line.indexOf(' ')));
        if (line == "A a1") {
            // The key the challenge picks, so that only "already connected" is wrong.
            n.connectTo(m_port);
            const qint64 ch = n.next().toLongLong();
            n.socket()->write("A a" + QByteArray::number(KeyFile::indexFor(ch, 3) + 1) + "\n");
            QCOMPARE(n.next(), u"System>A Er: Login refused"_s);
        } else {
            QCOMPARE(n.loginLine(m_port, line), u"System>%1 Er: Login refused"_s.arg(name));
        }
        QVERIFY(n.waitClosed());
    }
    // The real reasons are in the relay's own log.
    const QString log = m_log.join(u'\n');
    for (const char *reason : {"Nobody.key", "wrong key for node B", "wrong key for node A",
                               "node A already connected", "not a regular file"})
        QVERIFY2(log.contains(QLatin1String(reason)), reason);
}

// Each failed login from an address doubles the wait before the next refusal, up to a cap;
// other addresses are not slowed down.
void tst_RelayServer::refusalsSlowDownGuessing()
{
    m_server->setRefusalDelay(20, 80);
    const QString local = QHostAddress(QHostAddress::LocalHost).toString();
    QCOMPARE(m_server->refusalDelayFor(local), 20);
    const QList<int> expected{40, 80, 80};
    for (int delay : expected) {
        TestNode n;
        QVERIFY(n.loginLine(m_port, "B wrong").contains(u"Er: Login refused"_s));
        QVERIFY(n.waitClosed());
        QCOMPARE(m_server->refusalDelayFor(local), delay);
    }
    QCOMPARE(m_server->refusalDelayFor(u"192.0.2.1"_s), 20);
}

// Before its login a connection may not buffer more than a login line.
void tst_RelayServer::longLoginLineDropped()
{
    TestNode n;
    n.connectTo(m_port);
    QVERIFY(!n.next().startsWith(u"<timeout>"_s));
    n.socket()->write(QByteArray(RelayServer::MaxLoginLine + 10, 'x'));
    QVERIFY(n.waitClosed());
    QVERIFY2(
        m_log.join(u'\n').contains(u"line longer than %1 bytes"_s.arg(RelayServer::MaxLoginLine)),
        qPrintable(m_log.join(u'\n')));
}

// Connections waiting for their login are bounded; the ones beyond are closed at accept, and
// a place that comes free is taken again.
void tst_RelayServer::pendingConnectionsBounded()
{
    m_server->setMaxPending(3);
    std::vector<std::unique_ptr<TestNode>> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.push_back(std::make_unique<TestNode>());
        waiting.back()->connectTo(m_port);
        QVERIFY(!waiting.back()->next().startsWith(u"<timeout>"_s));
    }
    TestNode extra;
    extra.connectTo(m_port);
    QVERIFY(extra.waitClosed());
    QVERIFY(extra.received().isEmpty());
    QTRY_VERIFY(m_log.join(u'\n').contains(u"refused 1 connection(s) at accept"_s));

    waiting.front()->socket()->abort();
    QTRY_VERIFY(m_log.join(u'\n').contains(u"closed before login"_s));
    loggedIn(u"B"_s);
    QCOMPARE(m_server->connectedNodes(), QStringList{u"B"_s});
}

// A node may follow a bounded number of names; beyond, it is told so and its list stays.
void tst_RelayServer::followedNamesBounded()
{
    m_server->setMaxFollowed(2);
    TestNode *a = loggedIn(u"A"_s);
    a->send(u"A>System flgon B"_s);
    QCOMPARE(a->next(), u"System>A @flgon Ok:"_s);
    a->send(u"A>System flgon C"_s);
    QCOMPARE(a->next(), u"System>A @flgon Ok:"_s);
    a->send(u"A>System flgon D"_s);
    QCOMPARE(a->next(), u"System>A @flgon Er: A node may follow at most 2 nodes"_s);
    a->send(u"A>System flgon B"_s);
    QCOMPARE(a->next(), u"System>A @flgon Ok:"_s);
    a->send(u"A>System flgoff C"_s);
    QCOMPARE(a->next(), u"System>A @flgoff Ok:"_s);
    a->send(u"A>System flgon D"_s);
    QCOMPARE(a->next(), u"System>A @flgon Ok:"_s);
    loggedIn(u"D"_s);
    QCOMPARE(a->next(), u"D>A _Connected"_s);
}

// A FIFO in the key folder used to block the whole relay in open().
void tst_RelayServer::fifoKeyFileDoesNotBlock()
{
    TestNode n;
    QCOMPARE(n.loginLine(m_port, "Fifo k"), u"System>Fifo Er: Login refused"_s);
    TestNode *b = loggedIn(u"B"_s);
    b->send(u"B>System listnodes"_s);
    QCOMPARE(b->next(), u"System>B @listnodes B"_s);
}

// Every connection has TCP keep-alive with short timers, so that a peer that vanished without
// closing is dropped within about a minute. The kernel shows the armed timer (type 2) and its
// time left in /proc/net/tcp; type 1 (retransmit) comes first, until the last line is
// acknowledged. The relay's end of a node's connection is checked, and the end of a node that
// connects through RelayLink, as the simulated node does.
void tst_RelayServer::keepAliveOnEveryConnection()
{
    TestNode *a = loggedIn(u"A"_s);
    RelayLink link;
    link.setName(u"B"_s);
    link.setKeys({u"b1"_s});
    link.connectToRelay(u"127.0.0.1"_s, m_port);
    QTRY_VERIFY_WITH_TIMEOUT(link.isLoggedIn(), 10000);

    const quint16 aPort = a->socket()->localPort();
    const quint16 linkPort = link.socket()->localPort();
    for (const auto &[local, remote] : {std::pair{m_port, aPort}, std::pair{linkPort, m_port}}) {
        QTRY_COMPARE_WITH_TIMEOUT(testsupport::tcpTimer(local, remote).type, 2, 10000);
        const double left = testsupport::tcpTimer(local, remote).secondsLeft;
        QVERIFY2(left > 20 && left <= 30, qPrintable(QString::number(left)));
    }
}

void tst_RelayServer::secondLoginRefused()
{
    TestNode *first = loggedIn(u"A"_s);
    auto *second = new TestNode(m_nodes.get());
    const QString reply = second->login(m_port, u"A"_s, {u"a1"_s, u"a2"_s, u"a3"_s});
    QVERIFY2(reply.startsWith(u"System>A Er: "_s), qPrintable(reply));
    QVERIFY(second->waitClosed());

    // Each challenge picks its own key: every key but the chosen one is refused.
    for (int shift = 1; shift < 3; ++shift) {
        TestNode wrong;
        wrong.connectTo(m_port);
        const qint64 ch = wrong.next().toLongLong();
        const QString key =
            QStringList{u"a1"_s, u"a2"_s, u"a3"_s}.at(KeyFile::indexFor(ch + shift, 3));
        wrong.socket()->write("B " + key.toLatin1() + "\n");
        QVERIFY(wrong.next().startsWith(u"System>B Er: "_s));
        QVERIFY(wrong.waitClosed());
    }
    first->send(u"A>System listnodes"_s);
    QCOMPARE(first->next(), u"System>A @listnodes A"_s);
}

void tst_RelayServer::keyNeverLogged()
{
    loggedIn(u"A"_s);
    TestNode wrong;
    wrong.loginLine(m_port, "B wrong-secret-xyz");
    QVERIFY(wrong.waitClosed());
    QVERIFY(m_log.size() >= 2);
    for (const QString &l : std::as_const(m_log)) {
        QVERIFY2(!l.contains(u"wrong-secret-xyz"_s) && !l.contains(u"a1"_s) &&
                     !l.contains(u"a2"_s) && !l.contains(u"a3"_s),
                 qPrintable(l));
    }
}

void tst_RelayServer::loginTimeout()
{
    m_server->setLoginTimeout(100);
    TestNode silent;
    silent.connectTo(m_port);
    QVERIFY(!silent.next().isEmpty()); // the challenge
    QVERIFY(silent.waitClosed());
    QVERIFY(m_log.last().contains(u"no login"_s));
}

void tst_RelayServer::overlongLineDropsOnlyThatNode()
{
    TestNode *a = loggedIn(u"A"_s);
    TestNode *b = loggedIn(u"B"_s);
    a->send(u"A>System flgon C"_s);
    QCOMPARE(a->next(), u"System>A @flgon Ok:"_s);
    TestNode *c = loggedIn(u"C"_s);
    QCOMPARE(a->next(), u"C>A _Connected"_s);
    c->socket()->write("C>A " + QByteArray((1 << 20) + 100, 'x'));
    QCOMPARE(a->next(), u"C>A _Disconnected"_s);
    QVERIFY(c->waitClosed());
    QVERIFY(m_log.join(u'\n').contains(u"longer than"_s));
    a->send(u"A>B still here"_s);
    QCOMPARE(b->next(), u"A>B still here"_s);
}

void tst_RelayServer::partialLineLostOnDisconnect()
{
    TestNode *a = loggedIn(u"A"_s);
    auto *b = loggedIn(u"B"_s);
    b->send(u"B>A whole"_s);
    b->socket()->write("B>A half a li");
    QCOMPARE(a->next(), u"B>A whole"_s);
    delete b;
    TestNode *c = loggedIn(u"C"_s);
    c->send(u"C>A marker"_s);
    QCOMPARE(a->next(), u"C>A marker"_s);
}

void tst_RelayServer::slowReaderDoesNotStallOthers()
{
    TestNode *a = loggedIn(u"A"_s);
    TestNode *b = loggedIn(u"B"_s);
    TestNode *c = loggedIn(u"C"_s);
    TestNode *d = loggedIn(u"D"_s);
    // C takes almost nothing out of its socket, so the kernel buffers fill up and the relay
    // has to keep the rest.
    c->socket()->setReadBufferSize(16);
    const QString big = u"D>C "_s + QString(60000, u'y');
    for (int i = 0; i < 150; ++i)
        d->send(big);
    for (int i = 0; i < 20; ++i) {
        a->send(QStringLiteral("A>B n%1").arg(i));
        QCOMPARE(b->next(), QStringLiteral("A>B n%1").arg(i));
    }
}

void tst_RelayServer::twoHundredNodes()
{
    constexpr int n = 200;
    constexpr int perNode = 5;
    QTemporaryDir keys;
    for (int i = 0; i < n; ++i) {
        QFile f(keys.filePath(QStringLiteral("N%1.key").arg(i)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("k%1\n").arg(i).toLatin1());
    }
    RelayServer server(keys.path());
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();

    std::vector<std::unique_ptr<TestNode>> nodes;
    for (int i = 0; i < n; ++i) {
        nodes.push_back(std::make_unique<TestNode>());
        nodes.back()->connectTo(port);
    }
    // All handshakes run at the same time.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(nodes.begin(), nodes.end(), [](auto &t) { return !t->received().isEmpty(); }),
        60000);
    for (int i = 0; i < n; ++i)
        nodes[i]->socket()->write(QStringLiteral("N%1 k%1\n").arg(i).toLatin1());
    QTRY_COMPARE_WITH_TIMEOUT(server.connectedNodes().size(), qsizetype(n), 60000);

    for (int r = 0; r < perNode; ++r)
        for (int i = 0; i < n; ++i)
            nodes[i]->send(QStringLiteral("N%1>N%2 Msg %3").arg(i).arg((i + 1) % n).arg(r));
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(nodes.begin(), nodes.end(),
                    [](auto &t) { return t->received().size() >= 2 + perNode; }),
        60000);
    for (int i = 0; i < n; ++i) {
        const QStringList got = nodes[i]->received();
        QVERIFY(got.at(1).startsWith(QStringLiteral("System>N%1 Ok:").arg(i)));
        QCOMPARE(got.size(), 2 + perNode);
        for (int r = 0; r < perNode; ++r)
            QCOMPARE(got.at(2 + r),
                     QStringLiteral("N%1>N%2 Msg %3").arg((i + n - 1) % n).arg(i).arg(r));
    }
}

QTEST_GUILESS_MAIN(tst_RelayServer)
#include "tst_relayserver.moc"

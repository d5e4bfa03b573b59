#include "orvel-relay/relayserver.h"
#include "relay/keyfile.h"
#include "testnode.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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
    QFile f(QDir(m_keyDir).filePath(name + ".key"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

void tst_RelayServer::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QVERIFY(QDir(m_tmp.path()).mkdir("keys"));
    m_keyDir = m_tmp.filePath("keys");
    writeKeys("A", "a1\na2\na3\n");
    writeKeys("B", "b1\n");
    writeKeys("C", "c1\n");
    writeKeys("D", "d1\n");
    writeKeys("Empty", "\n");
    writeKeys("System", "s\n");
    // Next to the key folder: a name like "../x" must never reach it.
    QFile outside(m_tmp.filePath("x.key"));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.write("x\n");
}

void tst_RelayServer::init()
{
    m_log.clear();
    m_server = std::make_unique<RelayServer>(m_keyDir);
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
    keys.read(QDir(m_keyDir).filePath(name + ".key"));
    auto *n = new TestNode(m_nodes.get());
    const QString reply = n->login(m_port, name, keys.keys());
    if (!reply.startsWith(QStringLiteral("System>%1 Ok:").arg(name)))
        qWarning() << "login of" << name << "failed:" << reply;
    return n;
}

void tst_RelayServer::twoNodesExchangeLines()
{
    TestNode *a = loggedIn("A");
    TestNode *b = loggedIn("B");
    a->send("A>B.remote Hello \"x y\"  z");
    QCOMPARE(b->next(), QString("A>B.remote Hello \"x y\"  z"));
    b->send("B.remote>A @Hello Ok:\r");
    QCOMPARE(a->next(), QString("B.remote>A @Hello Ok:"));
    a->send("A.sub>B _EvSomething 1");
    QCOMPARE(b->next(), QString("A.sub>B _EvSomething 1"));
}

void tst_RelayServer::listNodes()
{
    TestNode *b = loggedIn("B");
    loggedIn("A");
    b->send("B>System listnodes");
    QCOMPARE(b->next(), QString("System>B @listnodes A B"));
    b->send("B.x>System listnodes");
    QCOMPARE(b->next(), QString("System>B.x @listnodes A B"));
}

void tst_RelayServer::flgonFollowsNodeThroughReconnection()
{
    TestNode *a = loggedIn("A");
    // Subscribing before the node is there, as the program does at start-up.
    a->send("A>System flgon B");
    QCOMPARE(a->next(), QString("System>A @flgon Ok:"));

    auto *b = loggedIn("B");
    QCOMPARE(a->next(), QString("B>A _Connected"));
    b->send("B>System _EvMovingCurTh 1");
    QCOMPARE(a->next(), QString("B>A _EvMovingCurTh 1"));

    delete b;
    QCOMPARE(a->next(), QString("B>A _Disconnected"));
    b = loggedIn("B");
    QCOMPARE(a->next(), QString("B>A _Connected"));
    b->send("B>System _EvEndMeas");
    QCOMPARE(a->next(), QString("B>A _EvEndMeas"));
    QVERIFY(b->received().size() == 2); // the challenge and the welcome; no events of its own
}

void tst_RelayServer::flgoffEndsEvents()
{
    TestNode *a = loggedIn("A");
    TestNode *b = loggedIn("B");
    a->send("A>System flgon B");
    QCOMPARE(a->next(), QString("System>A @flgon Ok:"));
    a->send("A>System flgoff B");
    QCOMPARE(a->next(), QString("System>A @flgoff Ok:"));
    b->send("B>System _EvStartMeas");
    b->send("B>A marker");
    // Lines from one sender keep their order, so the event would have come first.
    QCOMPARE(a->next(), QString("B>A marker"));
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
    TestNode *a = loggedIn("A");
    a->send(line);
    const QString answer = a->next();
    QVERIFY2(answer.startsWith(answerStart), qPrintable(answer));
    // An answer sent to System is not answered (no ping-pong with a node that answers errors).
    a->send("A>System @reboot Er: Unknown Command");
    a->send("A>System listnodes");
    QCOMPARE(a->next(), QString("System>A @listnodes A"));
}

void tst_RelayServer::spoofedFromNotDelivered()
{
    TestNode *a = loggedIn("A");
    TestNode *b = loggedIn("B");
    loggedIn("C");
    a->send("C>B Start");
    a->send("C.remote>System _EvEndMeas");
    const QString answer = a->next();
    QVERIFY2(answer.startsWith("System>A @Start Er: "), qPrintable(answer));
    QVERIFY(a->next().startsWith("System>A @EvEndMeas Er: "));
    a->send("A>B marker");
    QCOMPARE(b->next(), QString("A>B marker"));
}

void tst_RelayServer::receiverNotConnected()
{
    TestNode *a = loggedIn("A");
    a->send("A.sub>Nobody.remote Start 1");
    const QString answer = a->next();
    QVERIFY2(answer.startsWith("System>A.sub @Start Er: "), qPrintable(answer));
    QVERIFY(answer.contains("Nobody"));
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

void tst_RelayServer::secondLoginRefused()
{
    TestNode *first = loggedIn("A");
    auto *second = new TestNode(m_nodes.get());
    const QString reply = second->login(m_port, "A", {"a1", "a2", "a3"});
    QVERIFY2(reply.startsWith("System>A Er: "), qPrintable(reply));
    QVERIFY(second->waitClosed());

    // Each challenge picks its own key: every key but the chosen one is refused.
    for (int shift = 1; shift < 3; ++shift) {
        TestNode wrong;
        wrong.connectTo(m_port);
        const qint64 ch = wrong.next().toLongLong();
        const QString key = QStringList{"a1", "a2", "a3"}.at(KeyFile::indexFor(ch + shift, 3));
        wrong.socket()->write("B " + key.toLatin1() + "\n");
        QVERIFY(wrong.next().startsWith("System>B Er: "));
        QVERIFY(wrong.waitClosed());
    }
    first->send("A>System listnodes");
    QCOMPARE(first->next(), QString("System>A @listnodes A"));
}

void tst_RelayServer::keyNeverLogged()
{
    loggedIn("A");
    TestNode wrong;
    wrong.loginLine(m_port, "B wrong-secret-xyz");
    QVERIFY(wrong.waitClosed());
    QVERIFY(m_log.size() >= 2);
    for (const QString &l : std::as_const(m_log)) {
        QVERIFY2(!l.contains("wrong-secret-xyz") && !l.contains("a1") && !l.contains("a2") &&
                     !l.contains("a3"),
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
    QVERIFY(m_log.last().contains("no login"));
}

void tst_RelayServer::overlongLineDropsOnlyThatNode()
{
    TestNode *a = loggedIn("A");
    TestNode *b = loggedIn("B");
    a->send("A>System flgon C");
    QCOMPARE(a->next(), QString("System>A @flgon Ok:"));
    TestNode *c = loggedIn("C");
    QCOMPARE(a->next(), QString("C>A _Connected"));
    c->socket()->write("C>A " + QByteArray((1 << 20) + 100, 'x'));
    QCOMPARE(a->next(), QString("C>A _Disconnected"));
    QVERIFY(c->waitClosed());
    QVERIFY(m_log.join('\n').contains("longer than"));
    a->send("A>B still here");
    QCOMPARE(b->next(), QString("A>B still here"));
}

void tst_RelayServer::partialLineLostOnDisconnect()
{
    TestNode *a = loggedIn("A");
    auto *b = loggedIn("B");
    b->send("B>A whole");
    b->socket()->write("B>A half a li");
    QCOMPARE(a->next(), QString("B>A whole"));
    delete b;
    TestNode *c = loggedIn("C");
    c->send("C>A marker");
    QCOMPARE(a->next(), QString("C>A marker"));
}

void tst_RelayServer::slowReaderDoesNotStallOthers()
{
    TestNode *a = loggedIn("A");
    TestNode *b = loggedIn("B");
    TestNode *c = loggedIn("C");
    TestNode *d = loggedIn("D");
    // C takes almost nothing out of its socket, so the kernel buffers fill up and the relay
    // has to keep the rest.
    c->socket()->setReadBufferSize(16);
    const QString big = "D>C " + QString(60000, 'y');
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

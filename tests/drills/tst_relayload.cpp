// orvel-relay under load and under attack: many nodes exchanging many lines (none lost, none
// duplicated, none delivered to the wrong node), then logins with wrong keys, unknown and
// invalid names, and spoofed senders (all refused, nothing delivered).

#include "drillsupport.h"
#include "helperprocess.h"

#include "relay/keyfile.h"
#include "relay/relaylink.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// Drives a real relay over local TCP sockets, all served by the event loop of one thread. Each
// Peer answers the relay's challenge in Harness::read and then collects whatever lines arrive,
// which the tests compare with what was sent. The load test logs in 200 nodes and leaves them
// connected; the login test needs them as witnesses that nothing forbidden gets through, so the
// order of the slots matters. Names are padded to three digits, as in N007.
QString nodeName(int i)
{
    return QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0'));
}

// One connection to the relay, logged in or trying to.
struct Peer
{
    QString name;
    QStringList keys;      // the key is the one the challenge picks...
    QByteArray loginKey;   // ...or, without keys, this one
    QByteArray afterLogin; // sent in the same write as the login line
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    // Together with reply this gives the state of the login: challenge awaited, answer awaited
    // (reply still null), logged in or refused.
    bool challenged = false;
    QString reply;           // the relay's answer to the login line
    QList<QByteArray> lines; // everything after the login reply
};

// Owns every peer until it is destroyed; the pointers handed out by open() are valid only that
// long.
class Harness
{
public:
    explicit Harness(quint16 port)
        : m_port(port)
    {
    }

    // Returns before the connection is up; the login goes on in read() whenever events are
    // processed. The peer lives on the heap, so the returned pointer and the one held by the
    // lambda stay valid when the vector grows.
    Peer *open(const QString &name, const QStringList &keys, const QByteArray &loginKey = {},
               const QByteArray &afterLogin = {})
    {
        auto peer = std::make_unique<Peer>();
        Peer *p = peer.get();
        p->name = name;
        p->keys = keys;
        p->loginKey = loginKey;
        p->afterLogin = afterLogin;
        QObject::connect(p->socket.get(), &QTcpSocket::readyRead, [p] { read(p); });
        p->socket->connectToHost(QStringLiteral("127.0.0.1"), m_port);
        m_peers.push_back(std::move(peer));
        return p;
    }

private:
    static void read(Peer *p)
    {
        // One readyRead may bring several lines or only part of one. The loop takes all whole
        // lines, and an unfinished one stays in the socket's buffer until its rest arrives.
        while (p->socket->canReadLine()) {
            QByteArray line = p->socket->readLine();
            line.chop(1);
            if (!p->challenged) {
                p->challenged = true;
                // The first line from the relay is the challenge, and its number selects which of
                // the peer's keys to use. A peer without keys sends loginKey whatever the
                // challenge says.
                const qint64 challenge = RelayLogin::challengeOf(QString::fromLatin1(line));
                const QString key =
                    p->keys.isEmpty()
                        ? QString::fromLatin1(p->loginKey)
                        : p->keys.value(KeyFile::indexFor(challenge, int(p->keys.size())));
                // One write, so the extra lines go out with the login and do not wait for the
                // relay's verdict on it.
                p->socket->write(RelayLogin::loginLine(p->name, key) + p->afterLogin);
            } else if (p->reply.isNull()) {
                p->reply = QString::fromUtf8(line);
            } else {
                p->lines << line;
            }
        }
    }

    quint16 m_port;
    std::vector<std::unique_ptr<Peer>> m_peers;
};

} // namespace

class TestRelayLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void manyNodesManyLines();
    void hostileLogins();

private:
    QTemporaryDir m_work;
    QString m_keyDir;
    // Three keys per name, in the order of the lines in the key file, because the challenge picks
    // a key by its position.
    QHash<QString, QStringList> m_keys;
    HelperProcess m_relay{QStringLiteral("orvel-relay")};
    quint16 m_port = 0;
    std::unique_ptr<Harness> m_harness;
    // Position i holds node i. The peers belong to m_harness; the list is filled by
    // manyNodesManyLines and read again by hostileLogins.
    QList<Peer *> m_nodes;
    int m_lines = 0;
};

void TestRelayLoad::initTestCase()
{
    Drill::startCapture();
    QVERIFY(m_work.isValid());
    m_keyDir = m_work.filePath(QStringLiteral("keys"));
    QVERIFY(QDir().mkpath(m_keyDir));
    // Locked has a key file but is never logged in with its own keys, so a login under that name
    // can only be a wrong one. Mallory logs in properly and then misuses the connection.
    QStringList names{QStringLiteral("Locked"), QStringLiteral("Mallory")};
    for (int i = 0; i < 200; ++i)
        names << nodeName(i);
    for (const QString &name : names) {
        QByteArray content;
        for (int k = 0; k < 3; ++k) {
            m_keys[name] << QString::fromLatin1(Drill::randomKey());
            content += m_keys[name].last().toLatin1() + '\n';
        }
        QVERIFY(Drill::writePrivateFile(m_keyDir + u'/' + name + QStringLiteral(".key"), content));
    }
    QVERIFY(m_relay.start(QStringLiteral(TOLVANE_ORVEL_RELAY),
                          {QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                           QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--keys"),
                           m_keyDir}));
    m_port = m_relay.listeningPort();
    QVERIFY2(m_port != 0, qPrintable(m_relay.tail()));
    m_harness = std::make_unique<Harness>(m_port);
}

void TestRelayLoad::cleanupTestCase()
{
    // The sockets close first, then the relay stops, and only then is its output read, so the
    // search for keys covers what it wrote up to the end.
    m_harness.reset();
    m_relay.stop();
    QCOMPARE(m_relay.crashes(), 0);
    const QString output = m_relay.output();
    for (const QStringList &keys : std::as_const(m_keys)) {
        for (const QString &k : keys)
            QVERIFY2(!output.contains(k) && !Drill::capturedMessages().contains(k),
                     "a key shows in the relay's output or the test's messages");
    }
    Drill::stopCapture();
}

// Each node sends its share of lines to receivers chosen at random; every line carries its
// number, so the receiving side can tell a lost, doubled or misrouted line.
void TestRelayLoad::manyNodesManyLines()
{
    const int nodes = 200;
    m_lines = Drill::size(20000, 1000000);
    const int perNode = m_lines / nodes;
    m_lines = perNode * nodes;

    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < nodes; ++i)
        m_nodes << m_harness->open(nodeName(i), m_keys.value(nodeName(i)));
    // Waits for an answer of either kind; the loop below then checks for Ok, so a refusal fails
    // with its own text and not as a timeout.
    QVERIFY2(QTest::qWaitFor(
                 [this] {
                     for (Peer *p : std::as_const(m_nodes)) {
                         if (p->reply.isNull())
                             return false;
                     }
                     return true;
                 },
                 60000),
             qPrintable(m_relay.tail()));
    for (Peer *p : std::as_const(m_nodes))
        QVERIFY2(p->reply.startsWith(QStringLiteral("System>%1 Ok:").arg(p->name)),
                 qPrintable(p->reply));
    // restart() returns the login time and sets the clock to zero for the exchange.
    const qint64 loginMs = clock.restart();

    // Receiver of line n; the line text is "Nsss>Nrrr M n".
    std::vector<quint16> receiverOf(m_lines);
    // The fixed seed gives the same receivers in every run.
    QRandomGenerator random(4711);
    for (int s = 0; s < nodes; ++s) {
        QByteArray batch;
        for (int k = 0; k < perNode; ++k) {
            const int n = s * perNode + k;
            // Draws from 0 to 198 and steps over the sender: for s = 5, a draw of 4 stays 4 and a
            // draw of 5 becomes 6. No node writes to itself, and the other 199 are equally likely.
            int r = int(random.bounded(nodes - 1));
            if (r >= s)
                ++r;
            receiverOf[n] = quint16(r);
            batch += nodeName(s).toLatin1() + '>' + nodeName(r).toLatin1() + " M " +
                     QByteArray::number(n) + '\n';
            // Writes in pieces of about 64 KiB; the write after the loop sends the remainder. What
            // a socket cannot pass on at once stays buffered and goes out during the wait below.
            if (batch.size() > (1 << 16)) {
                m_nodes.at(s)->socket->write(batch);
                batch.clear();
            }
        }
        m_nodes.at(s)->socket->write(batch);
    }
    const int timeoutMs = Drill::size(120000, 1200000);
    // Only the total is counted here, so a doubled line could hide a lost one; the tally by number
    // below tells them apart. A timeout does not end the test yet, so the figures are still
    // reported.
    const bool arrived = QTest::qWaitFor(
        [this] {
            qsizetype n = 0;
            for (Peer *p : std::as_const(m_nodes))
                n += p->lines.size();
            return n >= m_lines;
        },
        timeoutMs);
    const qint64 exchangeMs = clock.elapsed();
    // Anything late or extra has its chance to show up too.
    QTest::qWait(200);

    std::vector<quint8> seen(m_lines, 0);
    int foreign = 0;
    int misdelivered = 0;
    int doubled = 0;
    for (int r = 0; r < nodes; ++r) {
        for (const QByteArray &line : std::as_const(m_nodes.at(r)->lines)) {
            const QList<QByteArray> parts = line.split(' ');
            bool ok = false;
            // value(2) is empty for a line with too few parts, and the conversion then leaves ok
            // false.
            const int n = parts.value(2).toInt(&ok);
            if (parts.size() != 3 || parts.at(1) != "M" || !ok || n < 0 || n >= m_lines) {
                ++foreign;
                continue;
            }
            // Both the peer that got the line and the names written in it must agree with what was
            // sent, so a rewritten sender counts as misdelivered as well.
            const QByteArray expected =
                nodeName(n / perNode).toLatin1() + '>' + nodeName(receiverOf[n]).toLatin1();
            if (receiverOf[n] != r || parts.at(0) != expected)
                ++misdelivered;
            // The first arrival finds 0 and is not counted; three copies of a line count as two
            // duplicates.
            if (seen[n]++)
                ++doubled;
        }
    }
    const auto lost = std::count(seen.begin(), seen.end(), quint8(0));

    // Reported before the checks, so a failing run still shows its numbers.
    Drill::figure(QStringLiteral("relay load"),
                  QStringLiteral("%1 nodes logged in in %2 ms and exchanged %3 lines in %4 s "
                                 "(%5 lines/s): %6 lost, %7 duplicated, %8 misdelivered, %9 "
                                 "unexpected")
                      .arg(nodes)
                      .arg(loginMs)
                      .arg(m_lines)
                      .arg(exchangeMs / 1000.0, 0, 'f', 1)
                      .arg(qint64(m_lines * 1000.0 / qMax<qint64>(exchangeMs, 1)))
                      .arg(lost)
                      .arg(doubled)
                      .arg(misdelivered)
                      .arg(foreign));
    QVERIFY2(arrived, qPrintable(m_relay.tail()));
    QCOMPARE(lost, 0);
    QCOMPARE(doubled, 0);
    QCOMPARE(misdelivered, 0);
    QCOMPARE(foreign, 0);
}

// Every attempt must be refused with an "Er:" line and closed, and none of the lines sent
// with or after it may reach any node.
void TestRelayLoad::hostileLogins()
{
    // Those peers are the ones searched for smuggled lines; without them the test would pass with
    // nobody listening.
    QVERIFY2(!m_nodes.isEmpty(), "needs the logged-in nodes of manyNodesManyLines");
    // One round in six is spoofing by a logged-in node, the rest are logins: 200 or 1000.
    const int attempts = Drill::size(240, 1200);

    // A logged-in node that tries to speak for others.
    Peer *mallory =
        m_harness->open(QStringLiteral("Mallory"), m_keys.value(QStringLiteral("Mallory")));
    QTRY_VERIFY_WITH_TIMEOUT(!mallory->reply.isNull(), 20000);
    QVERIFY(mallory->reply.startsWith(QStringLiteral("System>Mallory Ok:")));

    QElapsedTimer clock;
    clock.start();
    int refused = 0;
    int spoofsSent = 0;
    QStringList triedKeys;
    // Waves of 50 limit how many sockets are open at once beside the logged-in nodes.
    const int batch = 50;
    for (int first = 0; first < attempts; first += batch) {
        QList<Peer *> wave;
        int spoofs = 0;
        for (int a = first; a < qMin(attempts, first + batch); ++a) {
            const QByteArray wrong = "wrong-" + Drill::randomKey();
            // Holds only the invented keys. The real keys borrowed in cases 1 and 4 are searched
            // for in cleanupTestCase.
            triedKeys << QString::fromLatin1(wrong);
            // Names two nodes that are logged in, so a relay that let it pass would deliver it to
            // a peer under watch.
            const QByteArray smuggled = "N001>N002 M smuggled\n";
            switch (a % 6) {
            case 0: // a known name, not logged in, wrong key
                wave << m_harness->open(QStringLiteral("Locked"), {}, wrong, smuggled);
                break;
            case 1: // the name of a node that is logged in: another node's key
                // For a = 7 this is the name N007 with the first key of N008, a key that is valid
                // in the relay's folder but under another name.
                wave << m_harness->open(nodeName(a % 200), {},
                                        m_keys.value(nodeName((a + 1) % 200)).first().toLatin1(),
                                        "Locked>N003 M smuggled\n");
                break;
            case 2: // no key file for the name
                wave << m_harness->open(QStringLiteral("Ghost%1").arg(a), {}, wrong, smuggled);
                break;
            case 3: { // names the relay never accepts
                // a / 6 counts the rounds, so a = 3 takes the first name, a = 9 the second, and a
                // = 39 starts again at the first.
                static const QStringList bad{
                    QStringLiteral("System"),   QStringLiteral("../keys/N000"),
                    QStringLiteral("N000.sub"), QString(),
                    QString(300, u'N'),         QStringLiteral("N\xe9")};
                wave << m_harness->open(bad.at((a / 6) % bad.size()), {}, wrong, smuggled);
                break;
            }
            case 4: // the right key of another node
                wave << m_harness->open(QStringLiteral("Locked"), {},
                                        m_keys.value(nodeName(a % 200)).first().toLatin1(),
                                        smuggled);
                break;
            default: // a logged-in node sends as someone else
                // For a = 5 Mallory sends a line as N005 to N012, then one to N012 as the relay
                // itself, then one under a dotted form of N001. Each must bring its own refusal,
                // hence the 3 added to spoofs.
                mallory->socket->write(nodeName(a % 200).toLatin1() + '>' +
                                       nodeName((a + 7) % 200).toLatin1() + " M spoofed\n");
                mallory->socket->write("System>" + nodeName((a + 7) % 200).toLatin1() +
                                       " _Disconnected\n");
                mallory->socket->write(QByteArray("N001.remote>N004 M spoofed\n"));
                spoofs += 3;
                break;
            }
        }
        // The sockets left this state when they began to connect, so being back in it means that
        // the connection has ended.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         for (Peer *p : std::as_const(wave)) {
                             if (p->socket->state() != QAbstractSocket::UnconnectedState)
                                 return false;
                         }
                         return true;
                     },
                     60000),
                 qPrintable(m_relay.tail()));
        for (Peer *p : std::as_const(wave)) {
            // A connection that ended without an answer has an empty reply and is not counted as
            // refused, so the comparison at the end fails.
            if (p->reply.contains(QStringLiteral(" Er:")) &&
                !p->reply.contains(QStringLiteral(" Ok:")))
                ++refused;
            else
                qWarning() << "attempt as" << p->name.left(40) << "got" << p->reply;
        }
        spoofsSent += spoofs;
    }
    // Mallory stays connected and gets a refusal for each line sent as another node.
    QVERIFY(mallory->socket->state() == QAbstractSocket::ConnectedState);
    // The refusals arrive while events are processed: 240 attempts hold 40 spoofing rounds, so 120
    // lines are awaited.
    QTRY_VERIFY_WITH_TIMEOUT(mallory->lines.size() >= spoofsSent, 30000);
    int spoofRefusals = 0;
    for (const QByteArray &l : std::as_const(mallory->lines))
        spoofRefusals += l.contains(" Er: ") ? 1 : 0;
    // Late deliveries get their chance to show up.
    QTest::qWait(200);
    qsizetype smuggled = 0;
    for (Peer *p : std::as_const(m_nodes)) {
        // The forged _Disconnected line carries neither marker word, so any line from System that
        // a node received after its login counts too.
        for (const QByteArray &l : std::as_const(p->lines))
            smuggled += l.contains("smuggled") || l.contains("spoofed") || l.startsWith("System>");
    }
    const qint64 ms = clock.elapsed();

    const QString output = m_relay.output();
    int keysInLog = 0;
    for (const QString &k : std::as_const(triedKeys))
        keysInLog += output.contains(k) ? 1 : 0;

    // Every sixth attempt is a spoofing round, so 240 attempts leave 200 logins. This is exact
    // because both sizes are multiples of 6.
    const int loginAttempts = attempts - attempts / 6;
    Drill::figure(QStringLiteral("hostile logins"),
                  QStringLiteral("%1 attempts in %2 s: %3 of %4 logins (wrong keys, logged-in "
                                 "names, unknown and invalid names, other nodes' keys) refused, "
                                 "%5 spoofed lines refused; %6 smuggled or spoofed lines "
                                 "delivered; %7 tried keys in the relay's log")
                      .arg(attempts)
                      .arg(ms / 1000.0, 0, 'f', 1)
                      .arg(refused)
                      .arg(loginAttempts)
                      .arg(spoofRefusals)
                      .arg(smuggled)
                      .arg(keysInLog));
    QCOMPARE(refused, loginAttempts);
    QCOMPARE(smuggled, 0);
    // Equality also catches surplus refusals, which the wait above would let through.
    QCOMPARE(spoofRefusals, spoofsSent);
    QCOMPARE(keysInLog, 0);
}

DRILL_MAIN(TestRelayLoad)
#include "tst_relayload.moc"

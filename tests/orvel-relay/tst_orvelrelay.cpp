/*
 * Runs the relay program as a child process and judges it by its exit code, its error output and
 * what TestNode clients receive. initTestCase() writes the key files the serving tests share.
 * Those tests let the system choose a port, wait for the "listening on" line to learn it, and only
 * then connect. The last test also starves the relay of file descriptors and measures its CPU
 * time.
 */
#include "relay/keyfile.h"
#include "testnode.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

// The orvel-relay program itself: command line, start-up, shutdown.
class tst_OrvelRelay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void help();
    void refusedCommandLines_data();
    void refusedCommandLines();
    void servesAndExitsCleanlyOnSignal_data();
    void servesAndExitsCleanlyOnSignal();
    void openFileLimit();

private:
    QTemporaryDir m_tmp;
};

void tst_OrvelRelay::initTestCase()
{
    QVERIFY(QDir(m_tmp.path()).mkdir(u"keys"_s));
    for (const char *name : {"A", "B"}) {
        // The file name is the node's name and its content the node's key: A logs in with
        // "secret-A".
        QFile f(m_tmp.filePath(QStringLiteral("keys/%1.key").arg(QLatin1String(name))));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("secret-") + name + "\n");
    }
}

void tst_OrvelRelay::help()
{
    QProcess p;
    p.start(QStringLiteral(ORVEL_RELAY_EXE), {u"--help"_s});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    QVERIFY2(out.contains(u"Usage:"_s) && out.contains(u"--keys"_s) && out.contains(u"--verbose"_s),
             qPrintable(out));
}

// Rows about other options pass the current directory as key folder, so that the folder isn't the
// reason for the refusal.
void tst_OrvelRelay::refusedCommandLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option")
        << QStringList{u"--keys"_s, u"."_s, u"--bogus"_s} << "Unknown option";
    QTest::newRow("no key folder") << QStringList{} << "--keys";
    QTest::newRow("missing key folder")
        << QStringList{u"--keys"_s, u"/nonexistent/keys"_s} << "can't read key folder";
    QTest::newRow("port not a number")
        << QStringList{u"--keys"_s, u"."_s, u"--port"_s, u"x"_s} << "not a port number";
    QTest::newRow("max-pending of zero")
        << QStringList{u"--keys"_s, u"."_s, u"--max-pending"_s, u"0"_s} << "--max-pending";
    QTest::newRow("max-follow not a number")
        << QStringList{u"--keys"_s, u"."_s, u"--max-follow"_s, u"x"_s} << "--max-follow";
    QTest::newRow("host not an address")
        << QStringList{u"--keys"_s, u"."_s, u"--host"_s, u"nowhere"_s} << "not an IP address";
}

void tst_OrvelRelay::refusedCommandLines()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QProcess p;
    p.start(QStringLiteral(ORVEL_RELAY_EXE), args);
    QVERIFY(p.waitForFinished(30000));
    // The program must end by itself with an error code; a crash would give a different exit
    // status.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY(p.exitCode() != 0);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(err.contains(message), qPrintable(err));
}

void tst_OrvelRelay::servesAndExitsCleanlyOnSignal_data()
{
    QTest::addColumn<int>("signum");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void tst_OrvelRelay::servesAndExitsCleanlyOnSignal()
{
    QFETCH(int, signum);
    QProcess p;
    QString err;
    // Error output is gathered whenever the event loop runs, so the waits below must be ones that
    // run it, as QTRY_VERIFY does.
    connect(&p, &QProcess::readyReadStandardError, this,
            [&] { err += QString::fromLocal8Bit(p.readAllStandardError()); });
    // Port 0 makes the system pick a free port, so parallel runs don't collide; the number is read
    // back from the log. The route line checked below is looked for with --verbose on.
    p.start(QStringLiteral(ORVEL_RELAY_EXE),
            {u"--port"_s, u"0"_s, u"--keys"_s, m_tmp.filePath(u"keys"_s), u"--verbose"_s});
    QVERIFY(p.waitForStarted(30000));
    static const QRegularExpression re(u"listening on 127\\.0\\.0\\.1:(\\d+)"_s);
    QTRY_VERIFY_WITH_TIMEOUT(re.match(err).hasMatch(), 30000);
    const quint16 port = quint16(re.match(err).captured(1).toUInt());

    TestNode a, b;
    QVERIFY(a.login(port, u"A"_s, {u"secret-A"_s}).startsWith(u"System>A Ok:"_s));
    QVERIFY(b.login(port, u"B"_s, {u"secret-B"_s}).startsWith(u"System>B Ok:"_s));
    a.send(u"A>B SelectAtom 29"_s);
    // login() has already taken the challenge and the reply, so the next line B sees is the routed
    // one, unchanged.
    QCOMPARE(b.next(), u"A>B SelectAtom 29"_s);
    QTRY_VERIFY_WITH_TIMEOUT(err.contains(u"route A>B SelectAtom 29"_s), 30000);
    QVERIFY(err.contains(u"node A logged in"_s));
    // Both keys start with "secret-", so this one check shows that neither was logged, even with
    // --verbose.
    QVERIFY(!err.contains(u"secret-"_s));

    ::kill(pid_t(p.processId()), signum);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    // Picks up output not yet delivered through the signal, such as the last message before the
    // exit.
    err += QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(err.contains(u"stopped"_s), qPrintable(err));
    // The client sees its connection end as well.
    QVERIFY(a.waitClosed());
}

namespace {
// CPU seconds used so far by a process, user and system time together, from Linux's /proc; -1 when
// its entry can't be opened.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The program name in parentheses may contain blanks, so fields are counted after the closing
    // one. The state is then index 0, and user and system time are 11 and 12, in clock ticks: 150
    // + 50 ticks at 100 a second make 2 s.
    const QList<QByteArray> f = stat.readAll().split(')').value(1).trimmed().split(' ');
    return (f.value(11).toDouble() + f.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}
} // namespace

// At the limit of open files the accept loop used to spin at full CPU and new logins hung;
// now the soft limit is raised to the hard one, and at the hard one the relay closes new
// connections, logs it once, and serves again as soon as descriptors come free.
void tst_OrvelRelay::openFileLimit()
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer runtime opens a pipe to test every pointer it checks; with no descriptor
    // left it reports a fault in every member call, so the relay is stopped by its own build.
    QSKIP("at the limit of open files the sanitizer runtime has no descriptor for its checks");
#endif
    // Low enough for a small crowd of clients to use up, yet above the soft limit of 16 set below.
    constexpr rlim_t hardLimit = 48;
    QProcess p;
    // Runs in the child process before the relay is started, so the test's own limits stay as they
    // are.
    p.setChildProcessModifier([] {
        const struct rlimit limit = {16, hardLimit};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    QString err;
    connect(&p, &QProcess::readyReadStandardError, this,
            [&] { err += QString::fromLocal8Bit(p.readAllStandardError()); });
    p.start(QStringLiteral(ORVEL_RELAY_EXE),
            {u"--port"_s, u"0"_s, u"--keys"_s, m_tmp.filePath(u"keys"_s)});
    QVERIFY(p.waitForStarted(30000));
    static const QRegularExpression re(u"listening on 127\\.0\\.0\\.1:(\\d+)"_s);
    QTRY_VERIFY_WITH_TIMEOUT(re.match(err).hasMatch(), 30000);
    const quint16 port = quint16(re.match(err).captured(1).toUInt());
    // Shows that the relay raised its soft limit from 16 to 48 by itself.
    QTRY_VERIFY_WITH_TIMEOUT(err.contains(u"open files: at most %1"_s.arg(hardLimit)), 30000);

    std::vector<std::unique_ptr<TestNode>> crowd;
    // 58 connections are more than 48 descriptors can hold, the relay's own files not even
    // counted. They are opened without logging in or waiting for an answer.
    for (rlim_t i = 0; i < hardLimit + 10; ++i) {
        crowd.push_back(std::make_unique<TestNode>());
        crowd.back()->connectTo(port);
    }
    QTRY_VERIFY_WITH_TIMEOUT(err.contains(u"at the limit of open files"_s), 30000);
    // Only the difference counts, which leaves out the CPU time of the start-up. A loop spinning
    // on one core would use about 1 s in this second, twice the allowed share.
    const double before = cpuSeconds(p.processId());
    QTest::qWait(1000);
    const double busy = cpuSeconds(p.processId()) - before;
    QVERIFY2(busy < 0.5, qPrintable(u"%1 s of CPU in 1 s at the limit"_s.arg(busy)));
    // Counted after the wait, so a message repeated on each refused connection would show up here.
    QCOMPARE(err.count(u"at the limit of open files"_s), 1);

    // Destroying the nodes closes their sockets, which lets the relay free its descriptors.
    crowd.clear();
    // The relay needs a moment to notice the closed connections, so the login is tried again with
    // a new node until one succeeds or the time is up.
    QVERIFY(QTest::qWaitFor(
        [port] {
            TestNode a;
            return a.login(port, u"A"_s, {u"secret-A"_s}).startsWith(u"System>A Ok:"_s);
        },
        30000));
    p.terminate();
    QVERIFY(p.waitForFinished(30000));
}

QTEST_GUILESS_MAIN(tst_OrvelRelay)
#include "tst_orvelrelay.moc"

/*
 * Runs the built simulator program as a separate process and judges it by exit code, output and
 * its logins at a relay. initTestCase() puts good and bad key files into one temporary folder,
 * which the command line tests pass to the program and the login test also gives to its relay.
 * That relay lives in the test process, so it is served only while the test runs its event loop.
 */
#include "orvel-relay/relayserver.h"
#include "testnode.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

// The kandor-sim program itself: command line and its life on a relay that comes and goes.
class tst_KandorSimMain : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void help();
    void refusedCommandLines_data();
    void refusedCommandLines();
    void logsInAgainWhenRelayReturns();

private:
    QTemporaryDir m_tmp;
};

void tst_KandorSimMain::initTestCase()
{
    // This file is used twice: by the program through --key and by the relay, which is given the
    // whole folder.
    QFile key(m_tmp.filePath(u"Kandor.key"_s));
    QVERIFY(key.open(QIODevice::WriteOnly));
    key.write("k-secret\n");
    QFile japanese(m_tmp.filePath(u"Japanese.key"_s));
    QVERIFY(japanese.open(QIODevice::WriteOnly));
    japanese.write("k-secret\n秘密の鍵です\n");
    // Nobody ever writes to this FIFO. An ordinary blocking open for reading would wait forever,
    // so the program has to recognise the file type to finish within the time limit.
    QCOMPARE(::mkfifo(QFile::encodeName(m_tmp.filePath(u"Fifo.key"_s)).constData(), 0600), 0);
}

void tst_KandorSimMain::help()
{
    QProcess p;
    p.start(QStringLiteral(KANDOR_SIM_EXE), {u"--help"_s});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    // Help must go to standard output with exit code 0, whereas refusals are looked for on
    // standard error.
    for (const char *opt : {"--key", "--time-scale", "--data-dir", "--journal", "--fail-start",
                            "--fail-holder", "--remote-error-after", "--never-end", "--drop-after"})
        QVERIFY2(out.contains(QLatin1String(opt)), opt);
}

void tst_KandorSimMain::refusedCommandLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString key = m_tmp.filePath(u"Kandor.key"_s);
    QTest::newRow("unknown option")
        << QStringList{u"--key"_s, key, u"--fast"_s} << "Unknown option";
    // With no arguments at all, the message has to name the option that is required.
    QTest::newRow("no key file") << QStringList{} << "--key";
    QTest::newRow("unreadable key file")
        << QStringList{u"--key"_s, m_tmp.filePath(u"none.key"_s)} << "Can't open key file";
    QTest::newRow("key outside printable ASCII")
        << QStringList{u"--key"_s, m_tmp.filePath(u"Japanese.key"_s)} << "line 2";
    QTest::newRow("key file that is a FIFO")
        << QStringList{u"--key"_s, m_tmp.filePath(u"Fifo.key"_s)} << "not a regular file";
    // These counters start at 1, so 0 is refused rather than taken as "off".
    QTest::newRow("counter of zero")
        << QStringList{u"--key"_s, key, u"--fail-start"_s, u"0"_s} << "--fail-start";
    QTest::newRow("time scale not a number")
        << QStringList{u"--key"_s, key, u"--time-scale"_s, u"x"_s} << "--time-scale";
    QTest::newRow("missing data folder")
        << QStringList{u"--key"_s, key, u"--data-dir"_s, m_tmp.filePath(u"nope"_s)}
        << "Data folder";
    // A dot separates a node from the part behind it, as in Kandor.remote, so it cannot belong to
    // the name.
    QTest::newRow("node name with a dot")
        << QStringList{u"--key"_s, key, u"--name"_s, u"K.x"_s} << "not a node name";
}

void tst_KandorSimMain::refusedCommandLines()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QProcess p;
    p.start(QStringLiteral(KANDOR_SIM_EXE), args);
    QVERIFY(p.waitForFinished(30000));
    // A crash could also give a nonzero code; asking for a normal exit first makes sure the
    // program refused by itself.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY(p.exitCode() != 0);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(err.contains(message), qPrintable(err));
}

void tst_KandorSimMain::logsInAgainWhenRelayReturns()
{
    auto relay = std::make_unique<RelayServer>(m_tmp.path());
    QVERIFY(relay->listen(QHostAddress::LocalHost, 0));
    const quint16 port = relay->serverPort();

    QProcess sim;
    sim.start(QStringLiteral(KANDOR_SIM_EXE),
              {u"--port"_s, QString::number(port), u"--key"_s, m_tmp.filePath(u"Kandor.key"_s),
               u"--data-dir"_s, m_tmp.path()});
    QVERIFY(sim.waitForStarted(30000));
    QTRY_COMPARE_WITH_TIMEOUT(relay->connectedNodes(), QStringList{u"Kandor"_s}, 30000);

    relay.reset();
    relay = std::make_unique<RelayServer>(m_tmp.path());
    QVERIFY(relay->listen(QHostAddress::LocalHost, port));
    // The new relay starts with an empty list, so Kandor can only appear through a fresh login.
    // The check after it shows that the same process did this without being restarted.
    QTRY_COMPARE_WITH_TIMEOUT(relay->connectedNodes(), QStringList{u"Kandor"_s}, 30000);
    QCOMPARE(sim.state(), QProcess::Running);

    sim.terminate();
    QVERIFY(sim.waitForFinished(30000));
    const QString err = QString::fromLocal8Bit(sim.readAllStandardError());
    // Standard error is read after the program has ended, so the whole log is covered. It must
    // mention the lost connection and must not contain the key.
    QVERIFY(err.contains(u"Lost the relay"_s));
    QVERIFY(!err.contains(u"k-secret"_s));
}

QTEST_GUILESS_MAIN(tst_KandorSimMain)
#include "tst_kandorsimmain.moc"

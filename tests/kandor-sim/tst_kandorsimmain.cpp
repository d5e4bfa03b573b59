#include "orvel-relay/relayserver.h"
#include "testnode.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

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
    QFile key(m_tmp.filePath("Kandor.key"));
    QVERIFY(key.open(QIODevice::WriteOnly));
    key.write("k-secret\n");
    QFile japanese(m_tmp.filePath("Japanese.key"));
    QVERIFY(japanese.open(QIODevice::WriteOnly));
    japanese.write("k-secret\n秘密の鍵です\n");
    QCOMPARE(::mkfifo(QFile::encodeName(m_tmp.filePath("Fifo.key")).constData(), 0600), 0);
}

void tst_KandorSimMain::help()
{
    QProcess p;
    p.start(KANDOR_SIM_EXE, {"--help"});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    for (const char *opt : {"--key", "--time-scale", "--data-dir", "--journal", "--fail-start",
                            "--fail-holder", "--remote-error-after", "--never-end", "--drop-after"})
        QVERIFY2(out.contains(opt), opt);
}

void tst_KandorSimMain::refusedCommandLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString key = m_tmp.filePath("Kandor.key");
    QTest::newRow("unknown option") << QStringList{"--key", key, "--fast"} << "Unknown option";
    QTest::newRow("no key file") << QStringList{} << "--key";
    QTest::newRow("unreadable key file")
        << QStringList{"--key", m_tmp.filePath("none.key")} << "Can't open key file";
    QTest::newRow("key outside printable ASCII")
        << QStringList{"--key", m_tmp.filePath("Japanese.key")} << "line 2";
    QTest::newRow("key file that is a FIFO")
        << QStringList{"--key", m_tmp.filePath("Fifo.key")} << "not a regular file";
    QTest::newRow("counter of zero")
        << QStringList{"--key", key, "--fail-start", "0"} << "--fail-start";
    QTest::newRow("time scale not a number")
        << QStringList{"--key", key, "--time-scale", "x"} << "--time-scale";
    QTest::newRow("missing data folder")
        << QStringList{"--key", key, "--data-dir", m_tmp.filePath("nope")} << "Data folder";
    QTest::newRow("node name with a dot")
        << QStringList{"--key", key, "--name", "K.x"} << "not a node name";
}

void tst_KandorSimMain::refusedCommandLines()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QProcess p;
    p.start(KANDOR_SIM_EXE, args);
    QVERIFY(p.waitForFinished(30000));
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
    sim.start(KANDOR_SIM_EXE, {"--port", QString::number(port), "--key",
                               m_tmp.filePath("Kandor.key"), "--data-dir", m_tmp.path()});
    QVERIFY(sim.waitForStarted(30000));
    QTRY_COMPARE_WITH_TIMEOUT(relay->connectedNodes(), QStringList{"Kandor"}, 30000);

    relay.reset();
    relay = std::make_unique<RelayServer>(m_tmp.path());
    QVERIFY(relay->listen(QHostAddress::LocalHost, port));
    QTRY_COMPARE_WITH_TIMEOUT(relay->connectedNodes(), QStringList{"Kandor"}, 30000);
    QCOMPARE(sim.state(), QProcess::Running);

    sim.terminate();
    QVERIFY(sim.waitForFinished(30000));
    const QString err = QString::fromLocal8Bit(sim.readAllStandardError());
    QVERIFY(err.contains("Lost the relay"));
    QVERIFY(!err.contains("k-secret"));
}

QTEST_GUILESS_MAIN(tst_KandorSimMain)
#include "tst_kandorsimmain.moc"

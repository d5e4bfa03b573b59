#include "elements/xraydatabase.h"
#include "kandor-sim/kandorsim.h"
#include "orvel-relay/relayserver.h"
#include "testnode.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
QString ans(const QString &s)
{
    return "Kandor.remote>Belvin @" + s;
}
QString ev(const QString &s)
{
    return "Kandor>Belvin _" + s;
}
} // namespace

// The simulated node against a relay in this process, driven by a raw "Belvin" node.
class tst_KandorSim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void quickMeasurementInOrder();
    void stepMeasurementOfStandardSet();
    void userDefinedBlocks();
    void blockCount_data();
    void blockCount();
    void commandErrors_data();
    void commandErrors();
    void answersOnlyCommandsToItself();
    void stopEndsMeasurement();
    void unwritableDataFileReported();
    void failStart();
    void failHolder();
    void remoteErrorAfter();
    void neverEnd();
    void dropAfterThenLogsInAgain();
    void logsInAgainWhenRelayReturns();

private:
    bool startSim(KandorSimOptions o = {});
    void cmd(const QString &c);
    QStringList upTo(const QString &last) { return m_belvin->until(last); }
    QString dataFile(const QString &name) const { return QDir(m_data->path()).filePath(name); }
    QStringList dataRows(const QString &path) const;

    QTemporaryDir m_keys;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<RelayServer> m_server;
    std::unique_ptr<KandorSim> m_sim;
    std::unique_ptr<TestNode> m_belvin;
    QStringList m_sent;
    quint16 m_port = 0;
};

void tst_KandorSim::initTestCase()
{
    QVERIFY(xrayDataBase.readDataFile(TOLVANE_SOURCE_DIR "/src/app/XrayDataBase2.txt"));
    for (const auto &[name, keys] : {std::pair{"Kandor", "kk1\nkk2\nkk3\n"}, {"Belvin", "bb\n"}}) {
        QFile f(m_keys.filePath(QStringLiteral("%1.key").arg(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(keys);
    }
}

void tst_KandorSim::init()
{
    m_sent.clear();
    m_data = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<RelayServer>(m_keys.path());
    QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
    m_port = m_server->serverPort();
    m_belvin = std::make_unique<TestNode>();
    QVERIFY(m_belvin->login(m_port, "Belvin", {"bb"}).startsWith("System>Belvin Ok:"));
    m_belvin->send("Belvin>System flgon Kandor");
    QCOMPARE(m_belvin->next(), QString("System>Belvin @flgon Ok:"));
}

void tst_KandorSim::cleanup()
{
    m_sim.reset();
    m_belvin.reset();
    m_server.reset();
}

bool tst_KandorSim::startSim(KandorSimOptions o)
{
    o.port = m_port;
    o.keyFile = m_keys.filePath("Kandor.key");
    o.dataDir = m_data->path();
    o.timeScale = 0.001;
    o.retryMs = 50;
    m_sim = std::make_unique<KandorSim>(o);
    if (!m_sim->start()) {
        qWarning() << m_sim->errorString();
        return false;
    }
    return m_belvin->next() == ev("Connected");
}

void tst_KandorSim::cmd(const QString &c)
{
    const QString line = "Belvin>Kandor.remote " + c;
    m_sent << line;
    m_belvin->send(line);
}

QStringList tst_KandorSim::dataRows(const QString &path) const
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {"<missing " + path + ">"};
    QStringList rows;
    for (const QString &l : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
        rows << l;
    return rows;
}

void tst_KandorSim::quickMeasurementInOrder()
{
    KandorSimOptions o;
    o.journal = m_data->filePath("journal.txt");
    QVERIFY(startSim(o));

    // The commands of one schedule line, stage by stage as the executor sends them.
    for (const char *c : {"SetTolvane 1", "RemoteOn", "SelectAtom 29", "SelectEdge 0"})
        cmd(c);
    QCOMPARE(upTo(ans("SelectEdge Ok:")),
             QStringList({ans("SetTolvane Ok:"), ans("RemoteOn Ok:"), ans("SelectAtom Ok:"),
                          ans("SelectEdge Ok:")}));
    cmd("SetCurrentEnergy 8.679");
    QCOMPARE(
        upTo(ev("EvMovingCurTh 0")),
        QStringList({ans("SetCurrentEnergy Ok:"), ev("EvMovingCurTh 1"), ev("EvMovingCurTh 0")}));
    cmd("MoveSHolderTo 3");
    QCOMPARE(
        upTo(ev("EvChangerMoving 0")),
        QStringList({ans("MoveSHolderTo Ok:"), ev("EvChangerMoving 1"), ev("EvChangerMoving 0")}));
    for (const char *c : {"SetXafsMode 1", "SelectXafsMeasMode 5", "SetXafsFileName cu foil.dat",
                          "SetXafsMeasComment  two  blanks", "SelectXafsMeasType 0", "GetBlockNum"})
        cmd(c);
    QCOMPARE(upTo(ans("GetBlockNum")),
             QStringList({ans("SetXafsMode Ok:"), ans("SelectXafsMeasMode Ok:"),
                          ans("SetXafsFileName Ok:"), ans("SetXafsMeasComment Ok:"),
                          ans("SelectXafsMeasType Ok:"), ans("GetBlockNum 1")}));
    cmd("SetMeasTime 0 60");
    cmd("SetMeasDarkTime 10");
    cmd("MeasDark");
    QCOMPARE(upTo(ev("EvEndDarkMeas")),
             QStringList({ans("SetMeasTime Ok:"), ans("SetMeasDarkTime Ok:"), ans("MeasDark Ok:"),
                          ev("EvEndDarkMeas")}));
    cmd("SetMeasDarkMode 1");
    cmd("Start");
    QSignalSpy written(m_sim.get(), &KandorSim::dataFileWritten);
    QCOMPARE(upTo(ev("EvEndQMeas")), QStringList({ans("SetMeasDarkMode Ok:"), ans("Start Ok:"),
                                                  ev("EvStartQMeas"), ev("EvEndQMeas")}));
    QCOMPARE(written.size(), 1);

    const QStringList rows = dataRows(dataFile("cu foil.dat"));
    QVERIFY(
        rows.contains("# Comment:  two  blanks")); // the blank after the command is the separator
    QVERIFY(rows.contains("# Element: Cu (Z 29)  Edge: K  Edge energy (eV): 8979"));
    QVERIFY(rows.contains("# Mode: Quick  MeasMode: 5  Blocks: standard type 0"));
    QVERIFY(rows.contains("# Quick time (s): 60"));
    QStringList data;
    for (const QString &r : rows)
        if (!r.startsWith('#'))
            data << r;
    QCOMPARE(data.size(), 4665 + 1);
    QVERIFY(data.first().startsWith("8679.000\t"));
    QVERIFY(data.last().startsWith("10079.000\t"));

    cmd("Stop");
    cmd("SetTolvane 0");
    QCOMPARE(upTo(ans("SetTolvane Ok:")), QStringList({ans("Stop Ok:"), ans("SetTolvane Ok:")}));
    QFile journal(o.journal);
    QVERIFY(journal.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(journal.readAll()), m_sent.join('\n') + '\n');
}

void tst_KandorSim::stepMeasurementOfStandardSet()
{
    QVERIFY(startSim());
    for (const char *c : {"SelectAtom 26", "SelectEdge 0", "SetXafsMode 0",
                          "SetXafsFileName fe.dat", "SelectXafsMeasType 3", "GetBlockNum"})
        cmd(c);
    QCOMPARE(upTo(ans("GetBlockNum")).last(), ans("GetBlockNum 3"));
    // XANES: 40, 300 and 45 points; 40 * 1 + 300 * 2 + 45 * 1 s
    for (const char *c : {"SetMeasTime 0 1", "SetMeasTime 1 2", "SetMeasTime 2 1", "Start"})
        cmd(c);
    QCOMPARE(upTo(ev("EvEndMeas")),
             QStringList({ans("SetMeasTime Ok:"), ans("SetMeasTime Ok:"), ans("SetMeasTime Ok:"),
                          ans("Start Ok:"), ev("EvStartMeas"), ev("EvEndMeas")}));
    const QStringList rows = dataRows(dataFile("fe.dat"));
    QVERIFY(rows.contains("# Block 1: 7072 .. 7162 eV, 300 points, 2 s/point"));
    int data = 0;
    for (const QString &r : rows)
        data += r.startsWith('#') ? 0 : 1;
    QCOMPARE(data, 40 + 300 + 45 + 1);
    // The same name again: a new file beside the first.
    cmd("Start");
    QCOMPARE(upTo(ev("EvEndMeas")),
             QStringList({ans("Start Ok:"), ev("EvStartMeas"), ev("EvEndMeas")}));
    QVERIFY(QFile::exists(dataFile("fe_1.dat")));
}

void tst_KandorSim::userDefinedBlocks()
{
    QVERIFY(startSim());
    for (const char *c : {"SelectAtom 29", "SetXafsMode 0", "SetBlockUnit 1", "SetBlockNum 2",
                          "SetBlock 0 8.9 8.95 0 0.1 50", "SetBlock 1 8.95 9.1 0 0.2 30",
                          "SetXafsFileName user.dat", "Start"})
        cmd(c);
    const QStringList lines = upTo(ev("EvEndMeas"));
    QCOMPARE(lines.mid(lines.size() - 3),
             QStringList({ans("Start Ok:"), ev("EvStartMeas"), ev("EvEndMeas")}));
    QVERIFY(!lines.join('\n').contains("Er:"));
    QStringList data;
    for (const QString &r : dataRows(dataFile("user.dat")))
        if (!r.startsWith('#'))
            data << r;
    QCOMPARE(data.size(), 50 + 30 + 1);
    QVERIFY(data.first().startsWith("8900.000\t"));
    QVERIFY(data.at(50).startsWith("8950.000\t"));
    QVERIFY(data.last().startsWith("9100.000\t"));
}

void tst_KandorSim::blockCount_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("typeAnswer");
    QTest::addColumn<QString>("count");
    QTest::newRow("quick XAFS") << "1"
                                << "0"
                                << "Ok:"
                                << "1";
    QTest::newRow("quick XANES") << "1"
                                 << "3"
                                 << "Ok:"
                                 << "1";
    QTest::newRow("step XAFS") << "0"
                               << "0"
                               << "Ok:"
                               << "4";
    QTest::newRow("step XANES") << "0"
                                << "3"
                                << "Ok:"
                                << "3";
    QTest::newRow("step EXAFS") << "0"
                                << "2"
                                << "Ok:"
                                << "4";
    QTest::newRow("unknown type keeps the last one")
        << "0"
        << "1"
        << "Er: SelectXafsMeasType needs a standard type 0, 2 or 3"
        << "3";
}

void tst_KandorSim::blockCount()
{
    QFETCH(QString, mode);
    QFETCH(QString, type);
    QFETCH(QString, typeAnswer);
    QFETCH(QString, count);
    QVERIFY(startSim());
    cmd("SelectXafsMeasType 3");
    cmd("SetXafsMode " + mode);
    cmd("SelectXafsMeasType " + type);
    cmd("GetBlockNum");
    QCOMPARE(upTo(ans("GetBlockNum")),
             QStringList({ans("SelectXafsMeasType Ok:"), ans("SetXafsMode Ok:"),
                          ans("SelectXafsMeasType " + typeAnswer), ans("GetBlockNum " + count)}));
}

void tst_KandorSim::commandErrors_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answer");
    QTest::newRow("unknown command") << "Bogus 1 2"
                                     << "Bogus Er: Unknown command [Bogus]";
    QTest::newRow("atom not a number") << "SelectAtom Cu"
                                       << "SelectAtom Er: SelectAtom needs an atomic number";
    QTest::newRow("edge out of range") << "SelectEdge 4"
                                       << "SelectEdge Er: SelectEdge needs an edge number 0 to 3";
    QTest::newRow("energy not finite, no move")
        << "SetCurrentEnergy nan"
        << "SetCurrentEnergy Er: SetCurrentEnergy needs an energy in keV";
    QTest::newRow("negative time") << "SetMeasTime 0 -1"
                                   << "SetMeasTime Er: SetMeasTime needs a block number and a time";
    QTest::newRow("block before its count") << "SetBlock 0 1 2 0 1 10"
                                            << "SetBlock Er: SetBlock needs a block number below "
                                               "the block count, start, end, 0, time, points";
    QTest::newRow("mode neither quick nor step")
        << "SetXafsMode 2"
        << "SetXafsMode Er: SetXafsMode needs 1 (quick) or 0 (step)";
    // Commands before the last one ("a;b") are answered Ok.
    QTest::newRow("energy beyond any beamline") << "SetCurrentEnergy 1e308"
                                                << "SetCurrentEnergy Er: SetCurrentEnergy needs "
                                                   "an energy in keV";
    QTest::newRow("block energies that overflow")
        << "SetBlockNum 1;SetBlockUnit 1;SetBlock 0 1e308 -1e308 0 1 10"
        << "SetBlock Er: SetBlock needs a block number below the block count, start, end, 0, "
           "time, points";
    QTest::newRow("more points than a block can have")
        << "SetBlockNum 1;SetBlock 0 8000 9000 0 1 1000000"
        << "SetBlock Er: SetBlock needs a block number below the block count, start, end, 0, "
           "time, points";
    QTest::newRow("more points than a measurement can have")
        << "SetXafsMode 0;SetBlockNum 5;SetBlock 0 8000 9000 0 0.001 10000;"
           "SetBlock 1 9000 10000 0 0.001 10000;SetBlock 2 10000 11000 0 0.001 10000;"
           "SetBlock 3 11000 12000 0 0.001 10000;SetBlock 4 12000 13000 0 0.001 10000;Start"
        << "Start Er: A measurement may have at most 40000 points, not 50000";
}

void tst_KandorSim::commandErrors()
{
    QFETCH(QString, command);
    QFETCH(QString, answer);
    QVERIFY(startSim());
    const QStringList commands = command.split(u';');
    QStringList expected;
    for (const QString &c : commands) {
        cmd(c);
        if (&c != &commands.last())
            expected << ans(c.section(u' ', 0, 0) + QStringLiteral(" Ok:"));
    }
    expected << ans(answer);
    cmd("GetBlockNum");
    // No event either: the next line is the answer that follows.
    const QString blocks = command.contains(QStringLiteral("SetBlockNum"))
                               ? QStringLiteral("GetBlockNum 4")
                               : QStringLiteral("GetBlockNum 4");
    expected << ans(blocks);
    QCOMPARE(upTo(ans("GetBlockNum")), expected);
}

void tst_KandorSim::answersOnlyCommandsToItself()
{
    QVERIFY(startSim());
    m_belvin->send("Belvin>Kandor RemoteOn");
    m_belvin->send("Belvin>Kandor @Hello Hi");
    m_belvin->send("Belvin>Kandor _EvSomething");
    m_belvin->send("Belvin.x>Kandor.other GetBlockNum");
    QCOMPARE(m_belvin->next(), QString("Kandor>Belvin @RemoteOn Ok:"));
    QCOMPARE(m_belvin->next(), QString("Kandor.other>Belvin.x @GetBlockNum 4"));
}

void tst_KandorSim::stopEndsMeasurement()
{
    QVERIFY(startSim());
    cmd("SetXafsMode 1");
    cmd("SetMeasTime 0 1000000");
    cmd("Start");
    QCOMPARE(upTo(ev("EvStartQMeas")).last(), ev("EvStartQMeas"));
    cmd("Stop");
    QCOMPARE(upTo(ev("EvEndQMeas")), QStringList({ans("Stop Ok:"), ev("EvEndQMeas")}));
    QVERIFY(QDir(m_data->path()).entryList(QDir::Files).isEmpty());
}

void tst_KandorSim::unwritableDataFileReported()
{
    QVERIFY(startSim());
    QVERIFY(m_data->remove());
    cmd("SetXafsFileName lost.dat");
    cmd("Start");
    const QStringList lines = upTo(ev("EvEndMeas"));
    QCOMPARE(lines.size(), 5);
    QVERIFY2(lines.at(3).startsWith(ev("EvErrRemote Can't create data file")),
             qPrintable(lines.at(3)));
    QVERIFY(lines.at(3).contains("lost.dat"));
}

void tst_KandorSim::failStart()
{
    KandorSimOptions o;
    o.failStart = 2;
    QVERIFY(startSim(o));
    cmd("SetXafsMode 1");
    cmd("Start");
    QCOMPARE(upTo(ev("EvEndQMeas")).last(), ev("EvEndQMeas"));
    cmd("Start");
    cmd("GetBlockNum");
    QCOMPARE(upTo(ans("GetBlockNum")),
             QStringList({ans("Start Ok:"),
                          ev("EvErrStartXAFSMeas Simulated failure to start measurement 2"),
                          ans("GetBlockNum 1")}));
    cmd("Start");
    QCOMPARE(upTo(ev("EvEndQMeas")),
             QStringList({ans("Start Ok:"), ev("EvStartQMeas"), ev("EvEndQMeas")}));
}

void tst_KandorSim::failHolder()
{
    KandorSimOptions o;
    o.failHolderSet = true;
    o.failHolder = "B 7";
    QVERIFY(startSim(o));
    cmd("MoveSHolderTo B 7");
    QCOMPARE(upTo(ev("EvChangerMoving 0")),
             QStringList({ans("MoveSHolderTo Ok:"), ev("EvChangerMoving 1"),
                          ev("EvErrChangerMove Sample holder [B 7] could not be reached"),
                          ev("EvChangerMoving 0")}));
    cmd("MoveSHolderTo B");
    QCOMPARE(
        upTo(ev("EvChangerMoving 0")),
        QStringList({ans("MoveSHolderTo Ok:"), ev("EvChangerMoving 1"), ev("EvChangerMoving 0")}));
}

void tst_KandorSim::remoteErrorAfter()
{
    KandorSimOptions o;
    o.remoteErrorAfter = 2;
    QVERIFY(startSim(o));
    for (const char *c : {"RemoteOn", "SetTolvane 1", "GetBlockNum"})
        cmd(c);
    QCOMPARE(upTo(ans("GetBlockNum")),
             QStringList({ans("RemoteOn Ok:"), ans("SetTolvane Ok:"),
                          ev("EvErrRemote Simulated remote error after command 2"),
                          ans("GetBlockNum 4")}));
}

void tst_KandorSim::neverEnd()
{
    KandorSimOptions o;
    o.neverEnd = 1;
    QVERIFY(startSim(o));
    cmd("SetXafsMode 1");
    cmd("SetMeasTime 0 0");
    cmd("Start");
    QCOMPARE(upTo(ev("EvStartQMeas")).last(), ev("EvStartQMeas"));
    cmd("Start");
    cmd("Stop");
    cmd("Start");
    QCOMPARE(upTo(ev("EvEndQMeas")),
             QStringList({ans("Start Er: A measurement is in progress"), ans("Stop Ok:"),
                          ans("Start Ok:"), ev("EvStartQMeas"), ev("EvEndQMeas")}));
}

void tst_KandorSim::dropAfterThenLogsInAgain()
{
    KandorSimOptions o;
    o.dropAfter = 2;
    QVERIFY(startSim(o));
    cmd("RemoteOn");
    cmd("SetTolvane 1");
    QCOMPARE(upTo(ev("Connected")), QStringList({ans("RemoteOn Ok:"), ans("SetTolvane Ok:"),
                                                 ev("Disconnected"), ev("Connected")}));
    cmd("RemoteOn");
    QCOMPARE(m_belvin->next(), ans("RemoteOn Ok:"));
}

void tst_KandorSim::logsInAgainWhenRelayReturns()
{
    QVERIFY(startSim());
    QSignalSpy loggedIn(m_sim.get(), &KandorSim::loggedIn);
    m_belvin.reset();
    m_server.reset();
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->linkState(), KandorSim::LinkState::Disconnected, 30000);

    m_server = std::make_unique<RelayServer>(m_keys.path());
    QVERIFY(m_server->listen(QHostAddress::LocalHost, m_port));
    QVERIFY(loggedIn.wait(30000));
    QCOMPARE(m_server->connectedNodes(), QStringList{"Kandor"});
    m_belvin = std::make_unique<TestNode>();
    QVERIFY(m_belvin->login(m_port, "Belvin", {"bb"}).startsWith("System>Belvin Ok:"));
    cmd("GetBlockNum");
    QCOMPARE(m_belvin->next(), ans("GetBlockNum 4"));
}

QTEST_GUILESS_MAIN(tst_KandorSim)
#include "tst_kandorsim.moc"

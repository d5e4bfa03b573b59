/*
 * Checks a simulated measurement node by sending it remote commands through a relay and comparing
 * the lines that come back. init() builds a fresh relay and a logged-in Belvin, a test then calls
 * startSim() to add the simulator, sends with cmd() and collects with upTo(). The order is fixed:
 * the simulator needs the relay's port, and startSim() waits for the login event that init() asked
 * for with flgon. Most expected lists are compared whole, so an extra, missing or misplaced line
 * fails the test. Scaled time keeps the simulated measurements short.
 */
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

using namespace Qt::StringLiterals;

namespace {
// Builds an answer as Belvin receives it. cmd() writes to Kandor.remote, so the answer comes from
// that address with an @ before the command name: ans("Stop Ok:") gives "Kandor.remote>Belvin
// @Stop Ok:".
QString ans(const QString &s)
{
    return u"Kandor.remote>Belvin @"_s + s;
}
// Events carry an underscore and come from plain Kandor, even when the command that caused them
// went to Kandor.remote.
QString ev(const QString &s)
{
    return u"Kandor>Belvin _"_s + s;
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
    // The result includes the awaited line itself. The argument may be just the beginning of that
    // line: waiting for ans("GetBlockNum") also ends on "@GetBlockNum 3", so a test can compare
    // the number afterwards.
    QStringList upTo(const QString &last) { return m_belvin->until(last); }
    QString dataFile(const QString &name) const { return QDir(m_data->path()).filePath(name); }
    QStringList dataRows(const QString &path) const;

    // Shared by both sides: the relay is given the folder, the simulator the Kandor.key inside it.
    QTemporaryDir m_keys;
    // Replaced before each test, so file numbering starts afresh and a test may delete the folder.
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<RelayServer> m_server;
    std::unique_ptr<KandorSim> m_sim;
    std::unique_ptr<TestNode> m_belvin;
    // Complete lines in the order sent, to be compared with the simulator's journal.
    QStringList m_sent;
    // Kept apart from the server because one test destroys the relay and opens another on the same
    // port.
    quint16 m_port = 0;
};

// The simulator runs in this process, so the element data is loaded here once. Expected values
// such as 8979 eV for the copper K edge rest on it.
void tst_KandorSim::initTestCase()
{
    QVERIFY(
        xrayDataBase.readDataFile(QStringLiteral(TOLVANE_SOURCE_DIR "/src/app/XrayDataBase2.txt")));
    // Each file is closed at the end of its pass, which puts the keys on disk before a relay or
    // the simulator reads them.
    for (const auto &[name, keys] : {std::pair{"Kandor", "kk1\nkk2\nkk3\n"}, {"Belvin", "bb\n"}}) {
        QFile f(m_keys.filePath(u"%1.key"_s.arg(QLatin1String(name))));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(keys);
    }
}

// Port 0 lets the system pick a free port, which is then remembered for the simulator. The flgon
// request has to be answered before the simulator starts, or its Connected event could be missed
// and startSim() would fail.
void tst_KandorSim::init()
{
    m_sent.clear();
    m_data = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<RelayServer>(m_keys.path());
    QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
    m_port = m_server->serverPort();
    m_belvin = std::make_unique<TestNode>();
    QVERIFY(m_belvin->login(m_port, u"Belvin"_s, {u"bb"_s}).startsWith(u"System>Belvin Ok:"_s));
    m_belvin->send(u"Belvin>System flgon Kandor"_s);
    QCOMPARE(m_belvin->next(), u"System>Belvin @flgon Ok:"_s);
}

// The clients go before the relay, so the simulator is not left retrying against a relay that has
// vanished. Qt Test also calls this after a failed test; resetting a pointer that was never filled
// does nothing.
void tst_KandorSim::cleanup()
{
    m_sim.reset();
    m_belvin.reset();
    m_server.reset();
}

// Port, key file, data folder, time scale and retry delay are overwritten whatever the caller
// passed; the journal path and the failure switches are kept. Reading the Connected event here
// confirms the login and also removes that line, which would otherwise head the first upTo() list.
bool tst_KandorSim::startSim(KandorSimOptions o)
{
    o.port = m_port;
    o.keyFile = m_keys.filePath(u"Kandor.key"_s);
    o.dataDir = m_data->path();
    // A scan of 60 simulated seconds takes about 60 ms.
    o.timeScale = 0.001;
    o.retryMs = 50;
    m_sim = std::make_unique<KandorSim>(o);
    if (!m_sim->start()) {
        qWarning() << m_sim->errorString();
        return false;
    }
    return m_belvin->next() == ev(u"Connected"_s);
}

// Only lines sent through here reach m_sent. A test that checks the journal must therefore not
// call send() on the node directly.
void tst_KandorSim::cmd(const QString &c)
{
    const QString line = u"Belvin>Kandor.remote "_s + c;
    m_sent << line;
    m_belvin->send(line);
}

QStringList tst_KandorSim::dataRows(const QString &path) const
{
    QFile f(path);
    // A missing file yields one marker row instead of an empty list. The marker does not start
    // with #, so callers that drop the comment rows count it as one data row.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {u"<missing "_s + path + u">"_s};
    QStringList rows;
    for (const QString &l : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
        rows << l;
    return rows;
}

void tst_KandorSim::quickMeasurementInOrder()
{
    KandorSimOptions o;
    o.journal = m_data->filePath(u"journal.txt"_s);
    QVERIFY(startSim(o));

    // The commands of one schedule line, stage by stage as the executor sends them.
    for (const QString &c :
         {u"SetTolvane 1"_s, u"RemoteOn"_s, u"SelectAtom 29"_s, u"SelectEdge 0"_s})
        cmd(c);
    QCOMPARE(upTo(ans(u"SelectEdge Ok:"_s)),
             QStringList({ans(u"SetTolvane Ok:"_s), ans(u"RemoteOn Ok:"_s),
                          ans(u"SelectAtom Ok:"_s), ans(u"SelectEdge Ok:"_s)}));
    // A move is answered first and then reported by two events, 1 at its start and 0 at its end.
    // Waiting for the 0 keeps the next command from arriving during the move. The command takes
    // keV: 8.679 is 8679 eV, where the scan below begins.
    cmd(u"SetCurrentEnergy 8.679"_s);
    QCOMPARE(upTo(ev(u"EvMovingCurTh 0"_s)),
             QStringList({ans(u"SetCurrentEnergy Ok:"_s), ev(u"EvMovingCurTh 1"_s),
                          ev(u"EvMovingCurTh 0"_s)}));
    cmd(u"MoveSHolderTo 3"_s);
    QCOMPARE(upTo(ev(u"EvChangerMoving 0"_s)),
             QStringList({ans(u"MoveSHolderTo Ok:"_s), ev(u"EvChangerMoving 1"_s),
                          ev(u"EvChangerMoving 0"_s)}));
    for (const QString &c :
         {u"SetXafsMode 1"_s, u"SelectXafsMeasMode 5"_s, u"SetXafsFileName cu foil.dat"_s,
          u"SetXafsMeasComment  two  blanks"_s, u"SelectXafsMeasType 0"_s, u"GetBlockNum"_s})
        cmd(c);
    QCOMPARE(upTo(ans(u"GetBlockNum"_s)),
             QStringList({ans(u"SetXafsMode Ok:"_s), ans(u"SelectXafsMeasMode Ok:"_s),
                          ans(u"SetXafsFileName Ok:"_s), ans(u"SetXafsMeasComment Ok:"_s),
                          ans(u"SelectXafsMeasType Ok:"_s), ans(u"GetBlockNum 1"_s)}));
    // Block 0 gets 60 s. In quick mode this is the time of the whole scan and appears in the file
    // as "Quick time (s): 60".
    cmd(u"SetMeasTime 0 60"_s);
    cmd(u"SetMeasDarkTime 10"_s);
    cmd(u"MeasDark"_s);
    QCOMPARE(upTo(ev(u"EvEndDarkMeas"_s)),
             QStringList({ans(u"SetMeasTime Ok:"_s), ans(u"SetMeasDarkTime Ok:"_s),
                          ans(u"MeasDark Ok:"_s), ev(u"EvEndDarkMeas"_s)}));
    cmd(u"SetMeasDarkMode 1"_s);
    cmd(u"Start"_s);
    // The spy has to exist before upTo() waits, because the file is written by the time EvEndQMeas
    // has been read.
    QSignalSpy written(m_sim.get(), &KandorSim::dataFileWritten);
    QCOMPARE(upTo(ev(u"EvEndQMeas"_s)),
             QStringList({ans(u"SetMeasDarkMode Ok:"_s), ans(u"Start Ok:"_s), ev(u"EvStartQMeas"_s),
                          ev(u"EvEndQMeas"_s)}));
    QCOMPARE(written.size(), 1);

    const QStringList rows = dataRows(dataFile(u"cu foil.dat"_s));
    QVERIFY(rows.contains(
        u"# Comment:  two  blanks"_s)); // the blank after the command is the separator
    QVERIFY(rows.contains(u"# Element: Cu (Z 29)  Edge: K  Edge energy (eV): 8979"_s));
    QVERIFY(rows.contains(u"# Mode: Quick  MeasMode: 5  Blocks: standard type 0"_s));
    QVERIFY(rows.contains(u"# Quick time (s): 60"_s));
    QStringList data;
    for (const QString &r : rows)
        if (!r.startsWith(u'#'))
            data << r;
    // The scan covers 300 eV below the edge to 1100 eV above it: 8979 - 300 = 8679 and 8979 + 1100
    // = 10079. The end energy has a row of its own after the 4665 points.
    QCOMPARE(data.size(), 4665 + 1);
    QVERIFY(data.first().startsWith(u"8679.000\t"_s));
    QVERIFY(data.last().startsWith(u"10079.000\t"_s));

    // The measurement is already over, so Stop is only answered and causes no second EvEndQMeas.
    cmd(u"Stop"_s);
    cmd(u"SetTolvane 0"_s);
    QCOMPARE(upTo(ans(u"SetTolvane Ok:"_s)),
             QStringList({ans(u"Stop Ok:"_s), ans(u"SetTolvane Ok:"_s)}));
    // The simulator is still running here, so the journal must reach the disk as commands arrive.
    // It holds the full lines with both addresses, not just the command text.
    QFile journal(o.journal);
    QVERIFY(journal.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(journal.readAll()), m_sent.join(u'\n') + u'\n');
}

void tst_KandorSim::stepMeasurementOfStandardSet()
{
    QVERIFY(startSim());
    for (const QString &c :
         {u"SelectAtom 26"_s, u"SelectEdge 0"_s, u"SetXafsMode 0"_s, u"SetXafsFileName fe.dat"_s,
          u"SelectXafsMeasType 3"_s, u"GetBlockNum"_s})
        cmd(c);
    QCOMPARE(upTo(ans(u"GetBlockNum"_s)).last(), ans(u"GetBlockNum 3"_s));
    // XANES: 40, 300 and 45 points; 40 * 1 + 300 * 2 + 45 * 1 s
    for (const QString &c :
         {u"SetMeasTime 0 1"_s, u"SetMeasTime 1 2"_s, u"SetMeasTime 2 1"_s, u"Start"_s})
        cmd(c);
    QCOMPARE(upTo(ev(u"EvEndMeas"_s)),
             QStringList({ans(u"SetMeasTime Ok:"_s), ans(u"SetMeasTime Ok:"_s),
                          ans(u"SetMeasTime Ok:"_s), ans(u"Start Ok:"_s), ev(u"EvStartMeas"_s),
                          ev(u"EvEndMeas"_s)}));
    const QStringList rows = dataRows(dataFile(u"fe.dat"_s));
    QVERIFY(rows.contains(u"# Block 1: 7072 .. 7162 eV, 300 points, 2 s/point"_s));
    int data = 0;
    for (const QString &r : rows)
        data += r.startsWith(u'#') ? 0 : 1;
    // A block writes its points but not its end energy, which is the first point of the next
    // block. Only the last end gets an extra row: 40 + 300 + 45 + 1 = 386.
    QCOMPARE(data, 40 + 300 + 45 + 1);
    // The same name again: a new file beside the first.
    cmd(u"Start"_s);
    // The settings outlast a measurement, so a lone Start repeats it with the same blocks and file
    // name.
    QCOMPARE(upTo(ev(u"EvEndMeas"_s)),
             QStringList({ans(u"Start Ok:"_s), ev(u"EvStartMeas"_s), ev(u"EvEndMeas"_s)}));
    QVERIFY(QFile::exists(dataFile(u"fe_1.dat"_s)));
}

// SetBlockNum has to come before SetBlock, which refuses numbers at or above the count. With unit
// 1 the energies are in keV, while the file has eV: 8.9 becomes 8900.000.
void tst_KandorSim::userDefinedBlocks()
{
    QVERIFY(startSim());
    for (const QString &c :
         {u"SelectAtom 29"_s, u"SetXafsMode 0"_s, u"SetBlockUnit 1"_s, u"SetBlockNum 2"_s,
          u"SetBlock 0 8.9 8.95 0 0.1 50"_s, u"SetBlock 1 8.95 9.1 0 0.2 30"_s,
          u"SetXafsFileName user.dat"_s, u"Start"_s})
        cmd(c);
    const QStringList lines = upTo(ev(u"EvEndMeas"_s));
    QCOMPARE(lines.mid(lines.size() - 3),
             QStringList({ans(u"Start Ok:"_s), ev(u"EvStartMeas"_s), ev(u"EvEndMeas"_s)}));
    // The answers to the setup commands are not compared one by one; this makes sure that none of
    // them was refused.
    QVERIFY(!lines.join(u'\n').contains(u"Er:"_s));
    QStringList data;
    for (const QString &r : dataRows(dataFile(u"user.dat"_s)))
        if (!r.startsWith(u'#'))
            data << r;
    QCOMPARE(data.size(), 50 + 30 + 1);
    QVERIFY(data.first().startsWith(u"8900.000\t"_s));
    // The first block fills rows 0 to 49, so row 50 is the start of the second. The shared energy
    // of 8950 eV is written once.
    QVERIFY(data.at(50).startsWith(u"8950.000\t"_s));
    QVERIFY(data.last().startsWith(u"9100.000\t"_s));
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
    // Type 3 was selected beforehand and has 3 blocks in step mode. Falling back to type 0 would
    // give 4, so the count shows which type is in force.
    QTest::newRow("unknown type keeps the last one")
        << "0"
        << "1"
        << "Er: SelectXafsMeasType needs a standard type 0, 2 or 3"
        << "3";
}

// Type 3 is selected first so that every row starts from a known type. The mode is set before the
// type under test, and the count is asked for last because it depends on both.
void tst_KandorSim::blockCount()
{
    QFETCH(QString, mode);
    QFETCH(QString, type);
    QFETCH(QString, typeAnswer);
    QFETCH(QString, count);
    QVERIFY(startSim());
    cmd(u"SelectXafsMeasType 3"_s);
    cmd(u"SetXafsMode "_s + mode);
    cmd(u"SelectXafsMeasType "_s + type);
    cmd(u"GetBlockNum"_s);
    QCOMPARE(
        upTo(ans(u"GetBlockNum"_s)),
        QStringList({ans(u"SelectXafsMeasType Ok:"_s), ans(u"SetXafsMode Ok:"_s),
                     ans(u"SelectXafsMeasType "_s + typeAnswer), ans(u"GetBlockNum "_s + count)}));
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
    // Qt parses "nan" as a valid double, so a successful conversion is not enough to accept an
    // energy.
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
    // 1e308 fits a double, but unit 1 means keV, and the conversion to eV multiplies by 1000,
    // which exceeds the largest double of about 1.8e308.
    QTest::newRow("block energies that overflow")
        << "SetBlockNum 1;SetBlockUnit 1;SetBlock 0 1e308 -1e308 0 1 10"
        << "SetBlock Er: SetBlock needs a block number below the block count, start, end, 0, "
           "time, points";
    QTest::newRow("more points than a block can have")
        << "SetBlockNum 1;SetBlock 0 8000 9000 0 1 1000000"
        << "SetBlock Er: SetBlock needs a block number below the block count, start, end, 0, "
           "time, points";
    // Each block passes by itself and is answered Ok. Only Start sees the sum, 5 * 10000 = 50000
    // points, and refuses it.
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
        // Comparing addresses rather than text picks out the last element even if an earlier
        // command reads the same. It relies on the list being const, so that last() does not
        // detach and copy it.
        if (&c != &commands.last())
            expected << ans(c.section(u' ', 0, 0) + u" Ok:"_s);
    }
    expected << ans(answer);
    cmd(u"GetBlockNum"_s);
    // No event either: the next line is the answer that follows.
    const QString blocks =
        command.contains(u"SetBlockNum"_s) ? u"GetBlockNum 4"_s : u"GetBlockNum 4"_s;
    expected << ans(blocks);
    QCOMPARE(upTo(ans(u"GetBlockNum"_s)), expected);
}

// Four lines go out and two answers come back. A reply to the @ answer or the _ event would be
// read in place of the GetBlockNum answer and fail the second comparison. Each answer uses the
// very addresses of its command, including the part after the dot on both sides.
void tst_KandorSim::answersOnlyCommandsToItself()
{
    QVERIFY(startSim());
    m_belvin->send(u"Belvin>Kandor RemoteOn"_s);
    m_belvin->send(u"Belvin>Kandor @Hello Hi"_s);
    m_belvin->send(u"Belvin>Kandor _EvSomething"_s);
    m_belvin->send(u"Belvin.x>Kandor.other GetBlockNum"_s);
    QCOMPARE(m_belvin->next(), u"Kandor>Belvin @RemoteOn Ok:"_s);
    QCOMPARE(m_belvin->next(), u"Kandor.other>Belvin.x @GetBlockNum 4"_s);
}

void tst_KandorSim::stopEndsMeasurement()
{
    QVERIFY(startSim());
    cmd(u"SetXafsMode 1"_s);
    // Even scaled down this lasts about 1000 s, so the end event seen below can only come from
    // Stop.
    cmd(u"SetMeasTime 0 1000000"_s);
    cmd(u"Start"_s);
    QCOMPARE(upTo(ev(u"EvStartQMeas"_s)).last(), ev(u"EvStartQMeas"_s));
    cmd(u"Stop"_s);
    QCOMPARE(upTo(ev(u"EvEndQMeas"_s)), QStringList({ans(u"Stop Ok:"_s), ev(u"EvEndQMeas"_s)}));
    // A stopped measurement leaves no data file behind.
    QVERIFY(QDir(m_data->path()).entryList(QDir::Files).isEmpty());
}

void tst_KandorSim::unwritableDataFileReported()
{
    QVERIFY(startSim());
    QVERIFY(m_data->remove());
    cmd(u"SetXafsFileName lost.dat"_s);
    cmd(u"Start"_s);
    const QStringList lines = upTo(ev(u"EvEndMeas"_s));
    // Two answers, the start event, the error and the end event make five lines, with the error at
    // index 3. The end event still follows a failed write, so a client waiting for it is not left
    // hanging.
    QCOMPARE(lines.size(), 5);
    QVERIFY2(lines.at(3).startsWith(ev(u"EvErrRemote Can't create data file"_s)),
             qPrintable(lines.at(3)));
    QVERIFY(lines.at(3).contains(u"lost.dat"_s));
}

// The number picks the second measurement: the first and third run normally. The failing Start is
// still answered Ok, and an error event takes the place of the start event.
void tst_KandorSim::failStart()
{
    KandorSimOptions o;
    o.failStart = 2;
    QVERIFY(startSim(o));
    cmd(u"SetXafsMode 1"_s);
    cmd(u"Start"_s);
    QCOMPARE(upTo(ev(u"EvEndQMeas"_s)).last(), ev(u"EvEndQMeas"_s));
    cmd(u"Start"_s);
    // A failed start sends no end event to wait for, so the answer to a further command marks the
    // end of the list.
    cmd(u"GetBlockNum"_s);
    QCOMPARE(upTo(ans(u"GetBlockNum"_s)),
             QStringList({ans(u"Start Ok:"_s),
                          ev(u"EvErrStartXAFSMeas Simulated failure to start measurement 2"_s),
                          ans(u"GetBlockNum 1"_s)}));
    cmd(u"Start"_s);
    QCOMPARE(upTo(ev(u"EvEndQMeas"_s)),
             QStringList({ans(u"Start Ok:"_s), ev(u"EvStartQMeas"_s), ev(u"EvEndQMeas"_s)}));
}

// The holder name contains a blank, so it must be taken as everything after the command. The
// failed move still ends with EvChangerMoving 0, after the error.
void tst_KandorSim::failHolder()
{
    KandorSimOptions o;
    o.failHolderSet = true;
    o.failHolder = u"B 7"_s;
    QVERIFY(startSim(o));
    cmd(u"MoveSHolderTo B 7"_s);
    QCOMPARE(upTo(ev(u"EvChangerMoving 0"_s)),
             QStringList({ans(u"MoveSHolderTo Ok:"_s), ev(u"EvChangerMoving 1"_s),
                          ev(u"EvErrChangerMove Sample holder [B 7] could not be reached"_s),
                          ev(u"EvChangerMoving 0"_s)}));
    // "B" is only the beginning of the failing name and has to succeed, which rules out a match on
    // part of the name.
    cmd(u"MoveSHolderTo B"_s);
    QCOMPARE(upTo(ev(u"EvChangerMoving 0"_s)),
             QStringList({ans(u"MoveSHolderTo Ok:"_s), ev(u"EvChangerMoving 1"_s),
                          ev(u"EvChangerMoving 0"_s)}));
}

// The error follows the answer to the second command, which itself still succeeds, and the third
// command is served as usual.
void tst_KandorSim::remoteErrorAfter()
{
    KandorSimOptions o;
    o.remoteErrorAfter = 2;
    QVERIFY(startSim(o));
    for (const QString &c : {u"RemoteOn"_s, u"SetTolvane 1"_s, u"GetBlockNum"_s})
        cmd(c);
    QCOMPARE(upTo(ans(u"GetBlockNum"_s)),
             QStringList({ans(u"RemoteOn Ok:"_s), ans(u"SetTolvane Ok:"_s),
                          ev(u"EvErrRemote Simulated remote error after command 2"_s),
                          ans(u"GetBlockNum 4"_s)}));
}

void tst_KandorSim::neverEnd()
{
    KandorSimOptions o;
    o.neverEnd = 1;
    QVERIFY(startSim(o));
    cmd(u"SetXafsMode 1"_s);
    // With a time of 0 the measurement would normally end at once, so the missing end event is due
    // to the option alone.
    cmd(u"SetMeasTime 0 0"_s);
    cmd(u"Start"_s);
    QCOMPARE(upTo(ev(u"EvStartQMeas"_s)).last(), ev(u"EvStartQMeas"_s));
    cmd(u"Start"_s);
    cmd(u"Stop"_s);
    cmd(u"Start"_s);
    // Stop gets its answer but no EvEndQMeas here, unlike in stopEndsMeasurement(). It still frees
    // the simulator: the Start before it is refused, the one after it runs to its end.
    QCOMPARE(upTo(ev(u"EvEndQMeas"_s)),
             QStringList({ans(u"Start Er: A measurement is in progress"_s), ans(u"Stop Ok:"_s),
                          ans(u"Start Ok:"_s), ev(u"EvStartQMeas"_s), ev(u"EvEndQMeas"_s)}));
}

// The second command is answered before the link drops. Belvin stays logged in throughout and so
// sees both the logout and the new login, which follows after the short retry delay set in
// startSim().
void tst_KandorSim::dropAfterThenLogsInAgain()
{
    KandorSimOptions o;
    o.dropAfter = 2;
    QVERIFY(startSim(o));
    cmd(u"RemoteOn"_s);
    cmd(u"SetTolvane 1"_s);
    QCOMPARE(upTo(ev(u"Connected"_s)),
             QStringList({ans(u"RemoteOn Ok:"_s), ans(u"SetTolvane Ok:"_s), ev(u"Disconnected"_s),
                          ev(u"Connected"_s)}));
    cmd(u"RemoteOn"_s);
    QCOMPARE(m_belvin->next(), ans(u"RemoteOn Ok:"_s));
}

void tst_KandorSim::logsInAgainWhenRelayReturns()
{
    QVERIFY(startSim());
    QSignalSpy loggedIn(m_sim.get(), &KandorSim::loggedIn);
    m_belvin.reset();
    m_server.reset();
    // The simulator has to notice the loss before a new relay opens, so that the login below is
    // certainly a second one.
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->linkState(), KandorSim::LinkState::Disconnected, 30000);

    m_server = std::make_unique<RelayServer>(m_keys.path());
    // The same port is needed because the simulator keeps trying the one it was started with.
    QVERIFY(m_server->listen(QHostAddress::LocalHost, m_port));
    QVERIFY(loggedIn.wait(30000));
    QCOMPARE(m_server->connectedNodes(), QStringList{u"Kandor"_s});
    // The new Belvin sends no flgon, so the first line it reads after its login is the answer to
    // its command.
    m_belvin = std::make_unique<TestNode>();
    QVERIFY(m_belvin->login(m_port, u"Belvin"_s, {u"bb"_s}).startsWith(u"System>Belvin Ok:"_s));
    cmd(u"GetBlockNum"_s);
    QCOMPARE(m_belvin->next(), ans(u"GetBlockNum 4"_s));
}

QTEST_GUILESS_MAIN(tst_KandorSim)
#include "tst_kandorsim.moc"

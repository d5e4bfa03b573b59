/*
 * Checks a schedule executor by the exact commands, prompts, log entries and signals it emits as a
 * run moves from line to line. The fixture builds a fresh executor with signal spies for each test
 * and owns the schedule lines handed to it. A test starts the run, ticks it by hand, clears the
 * flags the executor waits on, and reads the recorded commands in order, since reading them also
 * empties the record. The configuration, option tables and element table are global and loaded
 * once, so a test that loads another configuration has to restore the usual one. Apart from the
 * last test, nothing here waits in the event loop, so the run advances only where a test ticks it.
 */
#include "core/configfile.h"
#include "core/optiontables.h"
#include "elements/xraydatabase.h"
#include "exec/exec.h"
#include "schedule/blockset.h"
#include "schedule/scheduleline.h"

#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// Makes the enum usable as a column type in resumeModes_data.
Q_DECLARE_METATYPE(Exec::ResumeMode)

namespace {

// Given to the executor in init and expected by takeSent as the receiver of each recorded command.
const QString target = u"Kandor.remote"_s;

// The shortest text that reads back as the same double, so 8.8 gives "8.8" and not
// "8.8000000000000007". Expected commands are compared as text and need the same digits as the
// sent ones.
QString real(double x)
{
    return QString::number(x, 'g', QLocale::FloatingPointShortest);
}

// The first line of a run has no line before it but still asks for everything, so the text names
// the same edge on both sides.
const QString cuGases = u"ICGases Changing.\nThe Target Edge is changing (from Cu-K to Cu-K).\n"
                        "Do any action for that.\nThen Click Ok."_s;
// The range in brackets comes from the mirror mode table of the loaded configuration; editing that
// table in config.cfg changes this text.
const QString cuMirror = u"Higher Order Cut Mirror Mode Should Change\nfrom Mode "
                         "1(7000[eV]-23000[eV]) to Mode 1(7000[eV]-23000[eV]).\n"
                         "Do any action for that.\nThen Click Ok."_s;
const QString cuMono = u"Monochromator Mode Should Change\nfrom Mode 0(2000[eV]-20000[eV]) to "
                       "Mode 0(2000[eV]-20000[eV]).\nDo any action for that.\nThen Click Ok."_s;

// The configuration object is global, so it is cleared before reading; otherwise entries of the
// file read before could remain. The option tables are derived from it and have to be rebuilt
// after each load.
void loadConfig(const QString &path)
{
    config.clear();
    QVERIFY(config.readFile(path));
    buildOptionTables(config);
}

} // namespace

// Drives the executor tick by tick, with the node's events and the operator's OKs played by
// direct calls of the flag slots; every command it sends is recorded.
class tst_Exec : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void copperQuickStandardLine();
    void userDefinedBlocks_data();
    void userDefinedBlocks();
    void definitionFileIsReloaded();
    void unreadableDefinitionFileEndsRun_data();
    void unreadableDefinitionFileEndsRun();
    void refusedSetupEndsRun_data();
    void refusedSetupEndsRun();
    void standardLayoutSelectsNodeSet_data();
    void standardLayoutSelectsNodeSet();
    void standardSetTimesPerReportedBlock_data();
    void standardSetTimesPerReportedBlock();
    void energyInKeVWhateverTheUnit_data();
    void energyInKeVWhateverTheUnit();
    void movesOnlyWhenChanged_data();
    void movesOnlyWhenChanged();
    void promptsForSecondLine_data();
    void promptsForSecondLine();
    void promptOksInAnyOrder();
    void unconfiguredModeRange();
    void uncheckedLineDoesNotHideMove();
    void allLinesUnchecked();
    void resumeModes_data();
    void resumeModes();
    void resumeAfterEnd();
    void errorEventsEndRun_data();
    void errorEventsEndRun();
    void remoteErrorKeepsRunning();
    void skipPolicyGoesOnWithNextLine_data();
    void skipPolicyGoesOnWithNextLine();
    void lateRefusalsOfAGivenUpLineAreIgnored();
    void holderErrorStopsWhateverThePolicy();
    void stopAfterThisLine();
    void gateLeavesLineUnstarted();
    void flagsSurviveStopAndStart();
    void offersStateToMainWindow();
    void runsOnItsOwnTimer();

private:
    ScheduleLine *newLine(const QString &holder, const QString &elm = u"Cu"_s,
                          const QString &core = u"K"_s);
    void startRun(Exec::ResumeMode mode = Exec::FromInit);
    void tick();
    // One tick, then every prompt answered and both motors stopped, as operator and node would.
    void tickAnswered();
    QStringList takeSent();
    // Clears whatever the line waits for, as node and operator would, until the measurement
    // runs (waiting at the line's end); the commands sent meanwhile are dropped.
    void runUntilMeasuring(int blockNum = 1);
    void finishMeasurement();

    static void setText(ScheduleLine *line, const char *name, const QString &text);
    static void setIndex(ScheduleLine *line, const char *name, int idx);

    // Held by pointer so that init can replace the executor and its spies for every test and
    // cleanup can destroy them in a chosen order.
    std::unique_ptr<Exec> m_exec;
    std::unique_ptr<QSignalSpy> m_sent;
    std::unique_ptr<QSignalSpy> m_prompts;
    std::unique_ptr<QSignalSpy> m_finished;
    std::unique_ptr<QSignalSpy> m_executing;
    std::unique_ptr<QSignalSpy> m_log;
    // Owns the lines made by newLine, in the order in which they run; an index reported by the
    // executor is an index into this list.
    QList<ScheduleLine *> m_lines;
    // Kept so that unconfiguredModeRange can load the usual configuration again.
    QString m_configPath;
};

// Runs once for the whole program. The element table and config.cfg come from the source tree, and
// the energies, atomic numbers and mode ranges expected below depend on them.
void tst_Exec::initTestCase()
{
    QVERIFY(
        xrayDataBase.readDataFile(QStringLiteral(TOLVANE_SOURCE_DIR "/src/app/XrayDataBase2.txt")));
    m_configPath = QStringLiteral(TOLVANE_SOURCE_DIR "/config.cfg");
    loadConfig(m_configPath);
}

// QtTest calls this before every test function and again for every data row, so flags, the failure
// policy and the list of failed lines do not carry over from one row to the next. The spies are
// attached after setup, so they record only what the test itself brings about.
void tst_Exec::init()
{
    m_exec = std::make_unique<Exec>();
    m_exec->setup(nullptr, target);
    m_sent = std::make_unique<QSignalSpy>(m_exec.get(), &Exec::sendCmd);
    m_prompts = std::make_unique<QSignalSpy>(m_exec.get(), &Exec::newPrompt);
    m_finished = std::make_unique<QSignalSpy>(m_exec.get(), &Exec::finished);
    m_executing = std::make_unique<QSignalSpy>(m_exec.get(), &Exec::executing);
    m_log = std::make_unique<QSignalSpy>(m_exec.get(), &Exec::log);
}

// Called after a failed test too. The executor was handed pointers to the lines, so it is
// destroyed before them.
void tst_Exec::cleanup()
{
    m_sent.reset();
    m_prompts.reset();
    m_finished.reset();
    m_executing.reset();
    m_log.reset();
    m_exec.reset();
    qDeleteAll(m_lines);
    m_lines.clear();
}

// The line is put into m_lines first, so cleanup frees it whatever follows. The target is set
// before checkValues and newTargetSelected, which work on the finished entries; a test that
// changes blocks does so on the returned line. With the defaults, Cu K, the scan starts at 8679
// eV.
ScheduleLine *tst_Exec::newLine(const QString &holder, const QString &elm, const QString &core)
{
    auto *line = new ScheduleLine;
    m_lines.append(line);
    setText(line, "HolderNo", holder);
    setText(line, "TargetElm", elm);
    setText(line, "TargetCore", core);
    line->checkValues();
    line->newTargetSelected();
    return line;
}

// The field is looked up by name, and an unknown name fails the test with that name instead of
// writing to whichever field the zero-initialised variable stands for.
void tst_Exec::setText(ScheduleLine *line, const char *name, const QString &text)
{
    ScheduleLine::Field f{};
    QVERIFY2(ScheduleLine::fieldNamed(QLatin1String(name), &f), name);
    line->setText(f, text);
}

// The index is read back, so a choice the line does not accept fails here and not later as a
// puzzling difference in the commands.
void tst_Exec::setIndex(ScheduleLine *line, const char *name, int idx)
{
    ScheduleLine::Field f{};
    QVERIFY2(ScheduleLine::fieldNamed(QLatin1String(name), &f), name);
    line->setIndex(f, idx);
    QCOMPARE(line->index(f), idx);
}

// Hands over all lines made so far, checked or not; leaving out the unchecked ones is up to the
// executor.
void tst_Exec::startRun(Exec::ResumeMode mode)
{
    m_exec->start(mode, m_lines);
}

// The slot is called by name, and the check fails if no such slot can be invoked. The direct
// connection runs it before invokeMethod returns, so its commands are recorded when tick() ends.
void tst_Exec::tick()
{
    QVERIFY(QMetaObject::invokeMethod(m_exec.get(), "ticExec", Qt::DirectConnection));
}

// The answers are given whether or not something was asked, which does no harm as they only clear
// flags. The flags for the dark measurement, the block number and the measurement are left as they
// are.
void tst_Exec::tickAnswered()
{
    tick();
    m_exec->noticedPromptOk(ICGases);
    m_exec->noticedPromptOk(HOCMMode);
    m_exec->noticedPromptOk(MonoMode);
    m_exec->setMainThIsMoving(false);
    m_exec->setSHolderIsMoving(false);
}

QStringList tst_Exec::takeSent()
{
    QStringList cmds;
    for (const QList<QVariant> &args : std::as_const(*m_sent)) {
        // QCOMPARE contains a plain return, which does not compile in a function that returns a
        // list, hence the lambda returning nothing. After a mismatch the test is marked as failed
        // and the collecting goes on.
        [&] {
            QCOMPARE(args.at(0).toString(), QString());
            QCOMPARE(args.at(1).toString(), target);
        }();
        cmds << args.at(2).toString();
    }
    // Emptying the record makes the next call return only later commands, so a test has to take
    // them in the order in which they are sent.
    m_sent->clear();
    return cmds;
}

void tst_Exec::runUntilMeasuring(int blockNum)
{
    // A standard line needs about six answered ticks to reach its measurement. The bound of 50
    // turns a run that hangs into a failed check below instead of an endless loop.
    for (int i = 0; i < 50; ++i) {
        // Tested before ticking, so a line that is already measuring is not ticked again.
        if (m_exec->stage() == Exec::Stage::LineEnd && m_exec->flag(ExecCtrl::InXAFSMeas))
            break;
        tickAnswered();
        // Answered only while the question is open. Without an answer the executor stays at this
        // point, because it needs the number to send the measuring times.
        if (m_exec->flag(ExecCtrl::BusyAskingBlockNum))
            m_exec->setReceivedBlockNum(blockNum);
        m_exec->setInDarkMeas(false);
    }
    QCOMPARE(m_exec->stage(), Exec::Stage::LineEnd);
    QVERIFY(m_exec->flag(ExecCtrl::InXAFSMeas));
    // Prompts are dropped together with the commands, so a test that calls this can count the next
    // line's prompts from zero.
    m_sent->clear();
    m_prompts->clear();
}

// The single tick after the flag is cleared closes the line and, in the same step, either starts
// the next checked line or ends the run. lineIndex() has therefore moved on when this returns, but
// the new line has not yet been set up.
void tst_Exec::finishMeasurement()
{
    m_exec->setInXafsMeas(false);
    tick();
}

// The whole command sequence of one line: Cu K, quick scan, standard set 0, dark "Y".
void tst_Exec::copperQuickStandardLine()
{
    ScheduleLine *line = newLine(u"3"_s);
    setText(line, "DataFile", u"cu-foil.dat"_s);
    setText(line, "Comment", u"Cu foil, 10 um"_s);
    setIndex(line, "MeasDark", 1);
    QSignalSpy stages(m_exec.get(), &Exec::currentStage);

    startRun();
    // Taking over the node and announcing the first line happen inside start(), before any tick.
    QCOMPARE(takeSent(), QStringList{u"SetTolvane 1"_s});
    QCOMPARE(m_executing->count(), 1);
    QCOMPARE(m_executing->at(0).at(0).toInt(), 0);

    // The first tick covers two stages: it selects element and edge and raises the three prompts.
    tick();
    QCOMPARE(stages.takeFirst().at(0).toString(), u"Initialize"_s);
    // The element goes out as its atomic number, 29 for Cu, and the edge as a number, 0 for K.
    QCOMPARE(takeSent(), (QStringList{u"SelectAtom 29"_s, u"SelectEdge 0"_s}));
    QCOMPARE(m_prompts->count(), 3);
    QCOMPARE(m_prompts->at(0).at(0).toString(), cuGases);
    QCOMPARE(m_prompts->at(0).at(1).value<PromptType>(), ICGases);
    QCOMPARE(m_prompts->at(1).at(0).toString(), cuMirror);
    QCOMPARE(m_prompts->at(1).at(1).value<PromptType>(), HOCMMode);
    QCOMPARE(m_prompts->at(2).at(0).toString(), cuMono);
    QCOMPARE(m_prompts->at(2).at(1).value<PromptType>(), MonoMode);
    QVERIFY(m_exec->flag(ExecCtrl::ICGasesChanging));
    QVERIFY(m_exec->flag(ExecCtrl::HOCMChanging));
    QVERIFY(m_exec->flag(ExecCtrl::MonoChanging));

    // Held at the guard: no work, no stage signal.
    tick();
    QVERIFY(takeSent().isEmpty());
    QVERIFY(stages.isEmpty());

    m_exec->noticedPromptOk(ICGases);
    m_exec->noticedPromptOk(HOCMMode);
    m_exec->noticedPromptOk(MonoMode);
    tick();
    QCOMPARE(stages.takeFirst().at(0).toString(), u"Move Mono. and S. Holder"_s);
    // The start of the first block, 8679 eV, is sent in keV as 8.679. The holder goes out as the
    // text that was entered.
    QCOMPARE(takeSent(), (QStringList{u"SetCurrentEnergy 8.679"_s, u"MoveSHolderTo 3"_s}));
    QVERIFY(m_exec->flag(ExecCtrl::MainThMoving));
    QVERIFY(m_exec->flag(ExecCtrl::SHolderMoving));
    QCOMPARE(m_log->count(), 2);
    QCOMPARE(m_log->at(0).at(0).toString(), u"ExecP = 0, new Start = 8679, old Start = 8679"_s);
    QCOMPARE(m_log->at(1).at(0).toString(), u"ExecP = 0, new Holder = 3, old Holder = 3"_s);
    QCOMPARE(m_log->at(1).at(1).value<QColor>(), QColor(Qt::red));

    // One motor has stopped and the other has not, so the following tick must send nothing; the
    // measurement may be set up only when both are at rest.
    m_exec->setMainThIsMoving(false);
    tick();
    QVERIFY(takeSent().isEmpty());
    m_exec->setSHolderIsMoving(false);
    tick();
    // The question for the number of blocks comes last in this stage. In a standard set the node
    // decides on the blocks, and the times cannot be sent until it has told how many there are.
    QCOMPARE(takeSent(),
             (QStringList{u"SetXafsMode 1"_s, u"SelectXafsMeasMode 0"_s,
                          u"SetXafsFileName cu-foil.dat"_s, u"SetXafsMeasComment Cu foil, 10 um"_s,
                          u"SelectXafsMeasType 0"_s, u"GetBlockNum"_s}));
    QVERIFY(m_exec->flag(ExecCtrl::BusyAskingBlockNum));

    tick();
    QVERIFY(takeSent().isEmpty());
    m_exec->setReceivedBlockNum(1);
    QVERIFY(!m_exec->flag(ExecCtrl::BusyAskingBlockNum));
    tick();
    // One block was reported, so one time is sent, for block 0.
    QCOMPARE(takeSent(), QStringList{u"SetMeasTime 0 300"_s});

    tick();
    // Choice 1 makes the node measure the dark values anew before the scan; compare
    // userDefinedBlocks, where choice 2 sends the mode alone.
    QCOMPARE(takeSent(),
             (QStringList{u"SetMeasDarkTime 10"_s, u"MeasDark"_s, u"SetMeasDarkMode 1"_s}));
    QVERIFY(m_exec->flag(ExecCtrl::DarkMeasuring));
    // The scan must not start while the dark measurement is under way, so this tick has to stay
    // silent.
    tick();
    QVERIFY(takeSent().isEmpty());
    m_exec->setInDarkMeas(false);

    tick();
    QCOMPARE(takeSent(), QStringList{u"Start"_s});
    QVERIFY(m_exec->flag(ExecCtrl::InXAFSMeas));
    tick();
    QVERIFY(takeSent().isEmpty());
    QVERIFY(m_finished->isEmpty());

    stages.clear();
    finishMeasurement();
    // There is no further line, so the tick that closes this one also stops the node, gives it
    // back and reports a good end.
    QCOMPARE(takeSent(), (QStringList{u"Stop"_s, u"SetTolvane 0"_s}));
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(m_finished->at(0).at(0).toBool(), true);
    QCOMPARE(stages.last().at(0).toString(), u"Not In Exec"_s);
    QVERIFY(!m_exec->running());
}

void tst_Exec::userDefinedBlocks_data()
{
    QTest::addColumn<int>("unit");
    QTest::newRow("eV") << 0;
    QTest::newRow("keV") << 1;
    QTest::newRow("Angstrom") << 2;
}

// Step scan, fluorescence, three user blocks: the blocks go with their times, no SetMeasTime.
void tst_Exec::userDefinedBlocks()
{
    QFETCH(int, unit);
    ScheduleLine *line = newLine(u"1"_s);
    setText(line, "DataFile", u"step.dat"_s);
    // Chosen before the blocks are touched, because currentBlocks() depends on the scan type; the
    // comparison below confirms that the step blocks are the ones being edited.
    setIndex(line, "ScanType", 1);
    setIndex(line, "MeasMode", 1);
    setIndex(line, "BlockDefType", 2);
    setIndex(line, "MeasDark", 2);
    line->setBlocks(3);
    // Commas and spaces are mixed on purpose: both separate, and the three times have to come out
    // as 1, 2 and 5.
    setText(line, "MeasTimes", u"1, 2 5"_s);
    BlockSet *blocks = &line->currentBlocks();
    QCOMPARE(blocks, &line->stepBlocks());
    // Three blocks need four positions: the end of a block is the start of the next one, and the
    // fourth entry only closes the last block.
    const QStringList starts = {u"8800"_s, u"8900"_s, u"9100"_s, u"9500"_s};
    for (int i = 0; i < 4; ++i)
        blocks->setStartText(i, starts.at(i));
    for (int i = 0; i < 3; ++i)
        blocks->setPointsText(i, QString::number(10 * (i + 1)));
    setIndex(line, "BlockUnit", unit);

    startRun();
    QStringList sent;
    // No block number has to be reported here, because the line defines its own blocks, so
    // answering prompts and motors is enough to reach the measurement.
    for (int i = 0; i < 8 && !m_exec->flag(ExecCtrl::InXAFSMeas); ++i)
        tickAnswered();
    sent = takeSent();

    // Converts a position entered in eV to the unit of the row. For 8800 eV this gives 8.8 in keV
    // and 12.3984 / 8.8, about 1.4089, in Angstrom.
    auto shown = [unit](double eV) {
        switch (unit) {
        case 1:
            return eV / 1000;
        case 2:
            return 12.398424360742055 / (eV / 1000);
        default:
            return eV;
        }
    };
    const QList<double> times = {1, 2, 5};
    QStringList expected = {u"SetTolvane 1"_s,
                            u"SelectAtom 29"_s,
                            u"SelectEdge 0"_s,
                            u"SetCurrentEnergy 8.8"_s,
                            u"MoveSHolderTo 1"_s,
                            u"SetXafsMode 0"_s,
                            u"SelectXafsMeasMode 1"_s,
                            u"SetXafsFileName step.dat"_s,
                            u"SetXafsMeasComment "_s + line->text(ScheduleLine::Field::Comment),
                            u"SetBlockUnit %1"_s.arg(unit),
                            u"SetBlockNum 3"_s};
    for (int i = 0; i < 3; ++i) {
        // In the keV row the first command reads "SetBlock 0 8.8 8.9 0 1 10": block, start, end, a
        // constant 0, time and points.
        expected << u"SetBlock %1 %2 %3 0 %4 %5"_s.arg(
            QString::number(i), real(shown(starts.at(i).toDouble())),
            real(shown(starts.at(i + 1).toDouble())), real(times.at(i)),
            QString::number(blocks->points(i)));
    }
    // The file name is sent a second time after the blocks. Choice 2 for the dark values sends the
    // mode without measuring them.
    expected << u"SetXafsFileName step.dat"_s << u"SetMeasDarkMode 1"_s << u"Start"_s;
    QCOMPARE(sent, expected);
}

void tst_Exec::definitionFileIsReloaded()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"blocks.prm"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    // The quick section ends at 9900 while the step section ends at 8900, so reading the quick
    // blocks for this step scan would show in the commands checked below.
    file.write("N 2\nU 0\nB 0 8700 10 1\nB 1 8800 20 1\nB 2 8900 0 0\n"
               "QN 1\nQB 0 8700 100 300\nQB 1 9900 0 0\n"
               "SN 2\nSB 0 8700 10 1\nSB 1 8800 20 1\nSB 2 8900 0 0\n");
    // Closed here so that the content is on disk before the executor opens the file.
    file.close();

    ScheduleLine *line = newLine(u"1"_s);
    setIndex(line, "ScanType", 1);
    setIndex(line, "BlockDefType", 1);
    line->setBlocks(2);
    setText(line, "BlockDefFile", path);
    startRun();
    // Stops at the dark stage, when the blocks have been sent and the measurement has not started.
    // The comparison relies on the order of the stages in the enum.
    for (int i = 0; i < 6 && m_exec->stage() < Exec::Stage::Dark; ++i)
        tickAnswered();
    const QStringList sent = takeSent();
    QVERIFY2(m_finished->isEmpty(), qPrintable(m_exec->ctrl()->errMsg()));
    QCOMPARE(m_exec->stage(), Exec::Stage::Dark);
    QVERIFY(sent.contains(u"SetBlockNum 2"_s));
    // The space in the pattern keeps SetBlockNum and SetBlockUnit out of the count.
    const QStringList setBlocks = sent.filter(QRegularExpression(u"^SetBlock "_s));
    QCOMPARE(setBlocks.size(), 2);
    QVERIFY2(setBlocks.at(0).startsWith(u"SetBlock 0 8700 8800 0 "_s), qPrintable(setBlocks.at(0)));
    QVERIFY2(setBlocks.at(1).startsWith(u"SetBlock 1 8800 8900 0 "_s), qPrintable(setBlocks.at(1)));
    QCOMPARE(sent.count(u"SetXafsFileName "_s + line->text(ScheduleLine::Field::DataFile)), 2);
}

void tst_Exec::unreadableDefinitionFileEndsRun_data()
{
    // The test tells null from empty: QByteArray() writes no file, while QByteArray("") writes one
    // without content.
    QTest::addColumn<QByteArray>("content"); // null: no file at all
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("9809 data file") << QByteArray("  9809     KEK-PF   BL9C\nCu foil\n");
    // The quick scan is shown, with one block.
    QTest::newRow("empty file") << QByteArray("");
    QTest::newRow("garbage") << QByteArray("\x7f\x01ELF\x02\nzz top\n");
    // Announces a million blocks but gives one and its end. The count has to be checked against
    // the rows that are there.
    QTest::newRow("count the file does not fill")
        << QByteArray("QN 1000000\nQB R-300 40 300\nQB R+500 0 0\n");
    QTest::newRow("NaN position") << QByteArray("QN 1\nQB nan 4665 300\nQB R+1100 0 0\n");
    // "nan" and "inf" are texts that a number parser may accept, so positions have to be checked
    // for being finite as well as for being readable.
    QTest::newRow("infinite end") << QByteArray("QN 1\nQB R-300 4665 300\nQB inf 0 0\n");
    QTest::newRow("negative energy") << QByteArray("QN 1\nQB -100 4665 300\nQB R+1100 0 0\n");
    QTest::newRow("absurd points") << QByteArray("QN 1\nQB R-300 2000000000 300\nQB R+1100 0 0\n");
}

// Running on with the blocks the line held before would measure the wrong scan.
void tst_Exec::unreadableDefinitionFileEndsRun()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"gone.prm"_s);
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    ScheduleLine *line = newLine(u"1"_s);
    setIndex(line, "BlockDefType", 1);
    setText(line, "BlockDefFile", path);
    newLine(u"2"_s); // never reached

    startRun();
    for (int i = 0; i < 6 && m_exec->running(); ++i)
        tickAnswered();
    const QStringList sent = takeSent();
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(m_finished->at(0).at(0).toBool(), false);
    // Without a space the pattern also matches SetBlockUnit and SetBlockNum: no part of the block
    // definition may reach the node.
    QVERIFY(sent.filter(QRegularExpression(u"^SetBlock"_s)).isEmpty());
    QVERIFY(!sent.contains(u"Start"_s));
    QCOMPARE(sent.mid(sent.size() - 2), (QStringList{u"Stop"_s, u"SetTolvane 0"_s}));
    QVERIFY(m_exec->ctrl()->errMsg().contains(path));
    QVERIFY(!m_log->isEmpty());
    // The last log entry names the file, so the operator learns which definition to repair.
    QVERIFY(m_log->last().at(0).toString().contains(path));
    // The index stays on the failed line, from which the run can be taken up again.
    QCOMPARE(m_exec->lineIndex(), 0);
}

void tst_Exec::refusedSetupEndsRun_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("ends");

    QTest::newRow("Er to a block") << u"SetBlock"_s << u" Er: SetBlock needs points"_s << true;
    QTest::newRow("Er to the file name")
        << u"SetXafsFileName"_s << u" Er: no such folder"_s << true;
    QTest::newRow("Er to the element") << u"SelectAtom"_s << u" Er: no"_s << true;
    QTest::newRow("Ok to a block") << u"SetBlock"_s << u" Ok:"_s << false;
    // A failed move is reported through setErrSHolderMove, so a refusal in the plain answer must
    // not end the run a second way.
    QTest::newRow("Er to a move, which has its own error event")
        << u"MoveSHolderTo"_s << u" Er: busy"_s << false;
}

// A node that refuses a setting keeps its old one: the measurement would be the wrong one under
// this line's name.
void tst_Exec::refusedSetupEndsRun()
{
    QFETCH(QString, command);
    QFETCH(QString, answer);
    QFETCH(bool, ends);

    ScheduleLine *line = newLine(u"1"_s);
    setIndex(line, "ScanType", 1);
    setIndex(line, "BlockDefType", 2);
    startRun();
    // At the dark stage the settings have all been sent and none has been answered, so the test
    // can choose which one the node refuses.
    for (int i = 0; i < 6 && m_exec->stage() < Exec::Stage::Dark; ++i)
        tickAnswered();
    QCOMPARE(m_exec->stage(), Exec::Stage::Dark);
    const QStringList sent = takeSent();
    // The word boundary keeps "SetBlock" from matching SetBlockNum or SetBlockUnit, which are sent
    // earlier.
    const QString first = sent.filter(QRegularExpression(u"^"_s + command + u"\\b"_s)).value(0);
    QVERIFY(!first.isEmpty());
    // An answer carries only the name of its command, so it belongs to the oldest command of that
    // name still unanswered. With the first block accepted, the refusal concerns the second.
    if (command == u"SetBlock"_s) // the second SetBlock is answered after the first
        m_exec->noticedAnswer(command, u" Ok:"_s);
    m_exec->noticedAnswer(command, answer);
    QCOMPARE(m_finished->count(), ends ? 1 : 0);
    if (!ends) {
        QVERIFY(m_exec->running());
        return;
    }
    QCOMPARE(m_finished->at(0).at(0).toBool(), false);
    QCOMPARE(takeSent(), (QStringList{u"Stop"_s, u"SetTolvane 0"_s}));
    const QString said = m_log->last().at(0).toString();
    // The message has to quote the refused command in full: entry 1, the second SetBlock, for the
    // block row, and the only match otherwise.
    const QString expected = command == u"SetBlock"_s
                                 ? sent.filter(QRegularExpression(u"^SetBlock "_s)).value(1)
                                 : first;
    // The message counts lines from 1, while lineIndex() counts from 0, and shows the answer
    // without its leading space.
    QCOMPARE(said, u"The node refused \"%1\" of line 1 (%2); the run is stopped."_s.arg(
                       expected, answer.trimmed()));
    QCOMPARE(m_log->last().at(1).value<QColor>(), QColor(Qt::red));
    QCOMPARE(m_exec->ctrl()->errMsg(), said);
}

void tst_Exec::standardLayoutSelectsNodeSet_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("expected");

    // The node numbers its sets otherwise than the line's choice lists them.
    QTest::newRow("XAFS") << 0 << u"SelectXafsMeasType 0"_s;
    QTest::newRow("XANES") << 1 << u"SelectXafsMeasType 3"_s;
    QTest::newRow("EXAFS") << 2 << u"SelectXafsMeasType 2"_s;
}

void tst_Exec::standardLayoutSelectsNodeSet()
{
    QFETCH(int, layout);
    QFETCH(QString, expected);

    ScheduleLine *line = newLine(u"1"_s);
    setIndex(line, "StdBlockType", layout);
    startRun();
    for (int i = 0; i < 6 && !m_exec->flag(ExecCtrl::BusyAskingBlockNum); ++i)
        tickAnswered();
    const QStringList sent = takeSent();
    // The selection is the command just before GetBlockNum. The size is tested first so that a
    // short list gives a failed comparison and not an access outside the list.
    QCOMPARE(sent.size() >= 2 ? sent.at(sent.size() - 2) : QString(), expected);
    QCOMPARE(sent.last(), u"GetBlockNum"_s);
}

void tst_Exec::standardSetTimesPerReportedBlock_data()
{
    QTest::addColumn<int>("reported");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("logged");

    // Two times are entered for four blocks; blocks without a time of their own take the last one,
    // 2.5.
    QTest::newRow("four blocks, last time repeats")
        << 4
        << QStringList{u"SetMeasTime 0 1"_s, u"SetMeasTime 1 2.5"_s, u"SetMeasTime 2 2.5"_s,
                       u"SetMeasTime 3 2.5"_s}
        << false;
    QTest::newRow("zero raised to one block") << 0 << QStringList{u"SetMeasTime 0 1"_s} << true;
    // Ten is the largest number of blocks for which times are sent, so a report of 1000000 gives
    // the blocks 0 to 9.
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << u"SetMeasTime %1 %2"_s.arg(i).arg(i == 0 ? u"1"_s : u"2.5"_s);
    QTest::newRow("huge count limited to the block sets") << 1000000 << ten << true;
    QTest::newRow("negative count raised to one block")
        << -3 << QStringList{u"SetMeasTime 0 1"_s} << true;
}

void tst_Exec::standardSetTimesPerReportedBlock()
{
    QFETCH(int, reported);
    QFETCH(QStringList, expected);
    QFETCH(bool, logged);

    ScheduleLine *line = newLine(u"1"_s);
    setText(line, "MeasTimes", u"1, 2.5"_s);
    startRun();
    for (int i = 0; i < 6 && !m_exec->flag(ExecCtrl::BusyAskingBlockNum); ++i)
        tickAnswered();
    QCOMPARE(takeSent().last(), u"GetBlockNum"_s);
    QCOMPARE(m_exec->stage(), Exec::Stage::MeasTimes);
    // Emptied so that an entry found below can come only from the reported number.
    m_log->clear();

    m_exec->setReceivedBlockNum(reported);
    // A number within limits is taken silently. One that had to be changed is logged with the
    // value the node reported, not the corrected one.
    QCOMPARE(m_log->isEmpty(), !logged);
    if (logged)
        QVERIFY(m_log->at(0).at(0).toString().contains(QString::number(reported)));
    tick();
    QCOMPARE(takeSent(), expected);
}

void tst_Exec::energyInKeVWhateverTheUnit_data()
{
    QTest::addColumn<int>("unit");
    QTest::newRow("eV") << 0;
    QTest::newRow("keV") << 1;
    QTest::newRow("Angstrom") << 2;
    QTest::newRow("deg") << 3;
}

void tst_Exec::energyInKeVWhateverTheUnit()
{
    QFETCH(int, unit);
    ScheduleLine *a = newLine(u"1"_s);
    setIndex(a, "BlockUnit", unit);
    ScheduleLine *b = newLine(u"1"_s);
    setIndex(b, "BlockUnit", unit);
    // The start is given in eV whatever unit the line shows, so 8700 has to reach the node as 8.7
    // in all four rows.
    b->currentBlocks().setStartText(0, u"8700"_s);

    startRun();
    // Ticked by hand because runUntilMeasuring drops the commands on its way, among them the
    // energy to be checked.
    tick();
    m_exec->noticedPromptOk(ICGases);
    m_exec->noticedPromptOk(HOCMMode);
    m_exec->noticedPromptOk(MonoMode);
    tick();
    QCOMPARE(takeSent().filter(u"SetCurrentEnergy"_s), QStringList{u"SetCurrentEnergy 8.679"_s});
    runUntilMeasuring();
    finishMeasurement();
    // The first of the two ticks sets up element and edge; the second sends the move. The target
    // is unchanged, so no prompt stands between them.
    tick();
    tick();
    QCOMPARE(takeSent().filter(u"SetCurrentEnergy"_s), QStringList{u"SetCurrentEnergy 8.7"_s});
}

void tst_Exec::movesOnlyWhenChanged_data()
{
    QTest::addColumn<QString>("firstHolder");
    QTest::addColumn<QString>("secondHolder");
    QTest::addColumn<QString>("secondStart"); // empty: as the first line
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("same holder, same start") << u"1"_s << u"1"_s << QString() << QStringList();
    // Holders are compared as the text entered, not as numbers, so "01" after "1" counts as
    // another holder.
    QTest::newRow("holder 1 and 01 differ")
        << u"1"_s << u"01"_s << QString() << QStringList{u"MoveSHolderTo 01"_s};
    // R counts from the absorption edge. The default start of 8679 eV lies 300 below it, at 8979,
    // so R-250 is 8729 eV or 8.729 keV.
    QTest::newRow("other start, same holder")
        << u"4"_s << u"4"_s << u"R-250"_s << QStringList{u"SetCurrentEnergy 8.729"_s};
    QTest::newRow("both changed") << u"4"_s << u"5"_s << u"9000"_s
                                  << QStringList{u"SetCurrentEnergy 9"_s, u"MoveSHolderTo 5"_s};
}

void tst_Exec::movesOnlyWhenChanged()
{
    QFETCH(QString, firstHolder);
    QFETCH(QString, secondHolder);
    QFETCH(QString, secondStart);
    QFETCH(QStringList, expected);

    newLine(firstHolder);
    ScheduleLine *second = newLine(secondHolder);
    if (!secondStart.isEmpty())
        second->currentBlocks().setStartText(0, secondStart);

    startRun();
    runUntilMeasuring();
    finishMeasurement();
    QCOMPARE(m_exec->lineIndex(), 1);
    tick(); // stages 0 and 1
    QVERIFY(m_prompts->isEmpty());
    takeSent();
    tick(); // stage 2
    QCOMPARE(takeSent(), expected);
    // Only a motor that was sent a command may be marked as moving. A flag raised without a
    // command would get no stop event and would hold the run.
    QCOMPARE(m_exec->flag(ExecCtrl::MainThMoving), expected.join(u' ').contains(u"Energy"_s));
    QCOMPARE(m_exec->flag(ExecCtrl::SHolderMoving), expected.join(u' ').contains(u"Holder"_s));
    if (expected.isEmpty()) {
        // Nothing to wait for: stage 3 follows on the next tick.
        tick();
        QCOMPARE(takeSent().value(0), u"SetXafsMode 1"_s);
    }
}

void tst_Exec::promptsForSecondLine_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("edge");
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QString>("gasesText");

    QTest::newRow("Cu K again: none") << u"Cu"_s << u"K"_s << QList<int>() << QString();
    // Another element means other gases, but Zn K still falls into the same mirror and
    // monochromator modes, so those two prompts are left out.
    QTest::newRow("Zn K, same mode positions: gases only")
        << u"Zn"_s << u"K"_s << QList<int>{ICGases}
        << u"ICGases Changing.\nThe Target Edge is changing (from Cu-K to Zn-K).\n"
           "Do any action for that.\nThen Click Ok."_s;
    QTest::newRow("Ag K, other mirror and mono range: all three")
        << u"Ag"_s << u"K"_s << QList<int>{ICGases, HOCMMode, MonoMode}
        << u"ICGases Changing.\nThe Target Edge is changing (from Cu-K to Ag-K).\n"
           "Do any action for that.\nThen Click Ok."_s;
    // "29" and "Cu" name the same element, so the comparison has to work on the element found and
    // not on the text.
    QTest::newRow("atomic number of the same element: none")
        << u"29"_s << u"K"_s << QList<int>() << QString();
}

void tst_Exec::promptsForSecondLine()
{
    QFETCH(QString, element);
    QFETCH(QString, edge);
    QFETCH(QList<int>, types);
    QFETCH(QString, gasesText);

    newLine(u"1"_s);
    newLine(u"1"_s, element, edge);
    startRun();
    runUntilMeasuring();
    finishMeasurement();
    tick();
    // Collected as plain numbers to match the data column. The order counts too: gases, mirror,
    // monochromator.
    QList<int> got;
    for (const QList<QVariant> &args : std::as_const(*m_prompts))
        got << int(args.at(1).value<PromptType>());
    QCOMPARE(got, types);
    if (!gasesText.isEmpty())
        QCOMPARE(m_prompts->at(0).at(0).toString(), gasesText);
    if (types.contains(HOCMMode)) {
        QCOMPARE(m_prompts->at(1).at(0).toString(),
                 u"Higher Order Cut Mirror Mode Should Change\nfrom Mode 1(7000[eV]-23000[eV]) "
                 "to Mode 2(23000[eV]-60000[eV]).\nDo any action for that.\nThen Click Ok."_s);
    }
}

void tst_Exec::promptOksInAnyOrder()
{
    newLine(u"1"_s);
    startRun();
    tick();
    QCOMPARE(m_prompts->count(), 3);
    takeSent();

    // A value outside the enum must neither clear a flag nor fail.
    m_exec->noticedPromptOk(PromptType(7)); // no such type: nothing
    m_exec->noticedPromptOk(MonoMode);
    QVERIFY(!m_exec->flag(ExecCtrl::MonoChanging));
    QVERIFY(m_exec->flag(ExecCtrl::ICGasesChanging));
    QVERIFY(m_exec->flag(ExecCtrl::HOCMChanging));
    // Two prompts are still open, so the tick is held at the guard; the move may start only after
    // the third OK.
    tick();
    QVERIFY(takeSent().isEmpty());

    m_exec->noticedPromptOk(ICGases);
    QVERIFY(!m_exec->flag(ExecCtrl::ICGasesChanging));
    QVERIFY(m_exec->flag(ExecCtrl::HOCMChanging));
    tick();
    QVERIFY(takeSent().isEmpty());

    m_exec->noticedPromptOk(HOCMMode);
    tick();
    QCOMPARE(takeSent().value(0), u"SetCurrentEnergy 8.679"_s);

    // An OK that arrives after the run was stopped still clears its flag.
    m_exec->stop(true);
    m_exec->setICGasesChanging(true);
    m_exec->noticedPromptOk(ICGases);
    QVERIFY(!m_exec->flag(ExecCtrl::ICGasesChanging));
}

// Mode positions outside their table never read outside it; the prompt says so.
void tst_Exec::unconfiguredModeRange()
{
    QTemporaryDir dir;
    QFile real(m_configPath);
    QVERIFY(real.open(QIODevice::ReadOnly | QIODevice::Text));
    // The fixture is the usual configuration without its mirror mode lines, so everything else
    // keeps its normal values and the monochromator prompt can be checked against cuMono.
    QByteArray text;
    while (!real.atEnd()) {
        const QByteArray line = real.readLine();
        if (!line.trimmed().toLower().startsWith("hocmode") &&
            !line.trimmed().toLower().startsWith("defaulthocmode"))
            text += line;
    }
    // Names a mode position although the table is empty, so a lookup without a range check would
    // read past its end.
    text += "DefaultHOCMode 3\n";
    const QString path = dir.filePath(u"nomirror.cfg"_s);
    QFile fixture(path);
    QVERIFY(fixture.open(QIODevice::WriteOnly | QIODevice::Text));
    fixture.write(text);
    fixture.close();
    // Loaded before the line is made, so the line is built with the empty mirror table already in
    // place.
    loadConfig(path);
    QVERIFY(hocModes.isEmpty());

    newLine(u"1"_s);
    startRun();
    tick();
    // Restored before the checks: a failing check leaves the function at once, and later tests
    // would then run without mirror modes.
    loadConfig(m_configPath);

    QCOMPARE(m_prompts->count(), 3);
    const QString mirror = m_prompts->at(1).at(0).toString();
    QVERIFY2(mirror.startsWith(u"Higher Order Cut Mirror Mode Should Change\nfrom Mode "_s),
             qPrintable(mirror));
    // Twice, for the "from" side and the "to" side of the text.
    QCOMPARE(mirror.count(u"(range not configured)"_s), 2);
    QVERIFY(!mirror.contains(u"[eV]"_s));
    QCOMPARE(m_prompts->at(2).at(0).toString(), cuMono);
}

// A, B (unchecked) and C: C is compared with A, the line that ran, not with B.
void tst_Exec::uncheckedLineDoesNotHideMove()
{
    newLine(u"1"_s);
    ScheduleLine *b = newLine(u"2"_s);
    b->setExec(false);
    newLine(u"2"_s);

    startRun();
    runUntilMeasuring();
    finishMeasurement();
    QCOMPARE(m_exec->lineIndex(), 2);
    // The unchecked line is passed over without being announced; the second signal is for index 2.
    QCOMPARE(m_executing->count(), 2);
    QCOMPARE(m_executing->at(1).at(0).toInt(), 2);
    tick();
    tick();
    // The holder goes from 1 to 2. Measured against the unchecked line, which also has holder 2,
    // there would be no move and the sample would stay in the wrong place.
    QCOMPARE(takeSent().filter(u"MoveSHolderTo"_s), QStringList{u"MoveSHolderTo 2"_s});
}

void tst_Exec::allLinesUnchecked()
{
    for (const QString &holder : {u"1"_s, u"2"_s})
        newLine(holder)->setExec(false);
    startRun();
    // With nothing to run, the whole sequence happens inside start(): the node is taken over,
    // stopped and given back without a tick.
    QCOMPARE(takeSent(), (QStringList{u"SetTolvane 1"_s, u"Stop"_s, u"SetTolvane 0"_s}));
    QCOMPARE(m_finished->count(), 1);
    // An empty run counts as a good end, not as a failure.
    QCOMPARE(m_finished->at(0).at(0).toBool(), true);
    QVERIFY(m_executing->isEmpty());
    QVERIFY(!m_exec->running());
}

void tst_Exec::resumeModes_data()
{
    QTest::addColumn<Exec::ResumeMode>("mode");
    QTest::addColumn<int>("line");
    QTest::newRow("FromHere repeats the stopped line") << Exec::FromHere << 1;
    QTest::newRow("FromInit starts at the first line") << Exec::FromInit << 0;
    QTest::newRow("FromNext goes on after it") << Exec::FromNext << 2;
}

// The first line of every start is set up in full: all three prompts and both moves.
void tst_Exec::resumeModes()
{
    QFETCH(Exec::ResumeMode, mode);
    QFETCH(int, line);
    // The three lines are alike, so a move or prompt seen after resuming can only come from the
    // rule that the first line of a start is set up in full.
    for (const QString &holder : {u"1"_s, u"1"_s, u"1"_s})
        newLine(holder);

    startRun();
    runUntilMeasuring();
    finishMeasurement();
    runUntilMeasuring();
    m_exec->stop(true);
    // Stopping leaves the index on the interrupted line; the three resume modes count from it.
    QCOMPARE(m_exec->lineIndex(), 1);
    m_exec->setInXafsMeas(false); // as the main window does before every start
    m_executing->clear();
    m_sent->clear();

    m_exec->start(mode, m_lines);
    QCOMPARE(m_executing->count(), 1);
    QCOMPARE(m_executing->at(0).at(0).toInt(), line);
    tick();
    // runUntilMeasuring has emptied the prompt record, so these three belong to the resumed line.
    QCOMPARE(m_prompts->count(), 3);
    m_exec->noticedPromptOk(ICGases);
    m_exec->noticedPromptOk(HOCMMode);
    m_exec->noticedPromptOk(MonoMode);
    tick();
    // Skips the first three commands: SetTolvane 1, SelectAtom and SelectEdge.
    QCOMPARE(takeSent().mid(3), (QStringList{u"SetCurrentEnergy 8.679"_s, u"MoveSHolderTo 1"_s}));
}

void tst_Exec::resumeAfterEnd()
{
    newLine(u"1"_s);
    startRun();
    runUntilMeasuring();
    finishMeasurement();
    QCOMPARE(m_finished->count(), 1);
    // After a complete run the index is one past the last line, so neither mode below has a line
    // left to run.
    QCOMPARE(m_exec->lineIndex(), 1);

    for (Exec::ResumeMode mode : {Exec::FromNext, Exec::FromHere}) {
        m_sent->clear();
        m_finished->clear();
        m_executing->clear();
        m_exec->start(mode, m_lines);
        QCOMPARE(takeSent(), (QStringList{u"SetTolvane 1"_s, u"Stop"_s, u"SetTolvane 0"_s}));
        QCOMPARE(m_finished->count(), 1);
        QCOMPARE(m_finished->at(0).at(0).toBool(), true);
        QVERIFY(m_executing->isEmpty());
    }
}

void tst_Exec::errorEventsEndRun_data()
{
    QTest::addColumn<bool>("holderError");
    QTest::newRow("error starting the measurement") << false;
    QTest::newRow("sample holder move failed") << true;
}

void tst_Exec::errorEventsEndRun()
{
    QFETCH(bool, holderError);
    newLine(u"1"_s);
    newLine(u"2"_s);
    startRun();
    runUntilMeasuring();
    finishMeasurement();
    QCOMPARE(m_exec->lineIndex(), 1);

    if (holderError) {
        tick();
        // The two lines differ only in their holder, so the next tick starts that one motor.
        m_exec->noticedPromptOk(ICGases);
        tick();
        QVERIFY(m_exec->flag(ExecCtrl::SHolderMoving));
        takeSent();
        m_exec->setErrSHolderMove(true, u" cannot reach 2"_s);
        QVERIFY(m_exec->flag(ExecCtrl::ErrSHolderMove));
        // The error also clears the moving flag; left set, it would hold the next run at its first
        // tick.
        QVERIFY(!m_exec->flag(ExecCtrl::SHolderMoving));
    } else {
        runUntilMeasuring();
        m_exec->setErrStartingXAFSMeas(true, u"no beam"_s);
        QVERIFY(m_exec->flag(ExecCtrl::ErrStartingXafsMeas));
        // A measurement that could not start will send no end event, so the error itself has to
        // clear this flag.
        QVERIFY(!m_exec->flag(ExecCtrl::InXAFSMeas));
        QCOMPARE(m_exec->ctrl()->errMsg(), u"no beam"_s);
    }
    QCOMPARE(takeSent(), (QStringList{u"Stop"_s, u"SetTolvane 0"_s}));
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(m_finished->at(0).at(0).toBool(), false);
    QVERIFY(!m_exec->running());
    // The index stays on the line that failed, so FromHere repeats it.
    QCOMPARE(m_exec->lineIndex(), 1);

    // Idle: the error slots only show the error.
    m_finished->clear();
    m_exec->setErrStartingXAFSMeas(true, u"again"_s);
    m_exec->setErrSHolderMove(true, QString());
    QVERIFY(takeSent().isEmpty());
    QVERIFY(m_finished->isEmpty());
}

void tst_Exec::remoteErrorKeepsRunning()
{
    newLine(u"1"_s);
    newLine(u"1"_s);
    // Left over from an earlier run: the start of a line clears these two, not ErrRemote.
    m_exec->setErrStartingXAFSMeas(true, u"old"_s);
    m_exec->setErrSHolderMove(true, QString());
    m_exec->setErrRemote(true, u" old remote"_s);

    startRun();
    QVERIFY(!m_exec->flag(ExecCtrl::ErrStartingXafsMeas));
    QVERIFY(!m_exec->flag(ExecCtrl::ErrSHolderMove));
    QVERIFY(m_exec->ctrl()->errMsg().isEmpty());
    // This flag describes the state of the node and not of a line, so it lasts until
    // setErrRemote(false) clears it.
    QVERIFY(m_exec->flag(ExecCtrl::ErrRemote));
    QCOMPARE(m_exec->ctrl()->errRemoteMsg(), u" old remote"_s);

    runUntilMeasuring();
    m_exec->setErrRemote(true, u" detector hot"_s);
    QVERIFY(m_exec->running());
    QCOMPARE(m_exec->ctrl()->errRemoteMsg(), u" detector hot"_s);
    // A remote error is shown but sends nothing; in particular the node is not told to stop.
    QVERIFY(takeSent().isEmpty());
    finishMeasurement();
    QCOMPARE(m_exec->lineIndex(), 1);
    runUntilMeasuring();
    finishMeasurement();
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(m_finished->at(0).at(0).toBool(), true);

    m_exec->setErrRemote(false, QString());
    QVERIFY(!m_exec->flag(ExecCtrl::ErrRemote));
    QVERIFY(m_exec->ctrl()->errRemoteMsg().isEmpty());
}

void tst_Exec::skipPolicyGoesOnWithNextLine_data()
{
    QTest::addColumn<bool>("unreadableFile");
    QTest::newRow("node cannot start the measurement") << false;
    QTest::newRow("block-definition file unreadable") << true;
}

// Under the skip policy a line that fails on its own account is given up: the node is told to
// stop it, and the next checked line is compared with the line that failed after its moves.
void tst_Exec::skipPolicyGoesOnWithNextLine()
{
    QFETCH(bool, unreadableFile);
    QTemporaryDir dir;
    newLine(u"1"_s);
    ScheduleLine *second = newLine(u"2"_s);
    ScheduleLine *unchecked = newLine(u"7"_s);
    unchecked->setExec(false);
    // Has the holder of the failing second line, which makes it visible which line it is compared
    // with.
    newLine(u"2"_s);
    if (unreadableFile) {
        setIndex(second, "BlockDefType", 1);
        setText(second, "BlockDefFile", dir.filePath(u"missing.prm"_s));
    }
    m_exec->setLineFailurePolicy(Exec::LineFailurePolicy::SkipLine);
    QSignalSpy failed(m_exec.get(), &Exec::lineFailed);
    startRun();
    runUntilMeasuring();
    finishMeasurement();
    QCOMPARE(m_exec->lineIndex(), 1);

    if (unreadableFile) {
        // This line never reaches a measurement, so runUntilMeasuring cannot be used. The loop
        // ends at the failure, before the next line has been ticked.
        for (int i = 0; i < 10 && failed.isEmpty(); ++i) {
            tick();
            m_exec->noticedPromptOk(ICGases);
            m_exec->setMainThIsMoving(false);
            m_exec->setSHolderIsMoving(false);
        }
    } else {
        runUntilMeasuring();
        m_exec->setErrStartingXAFSMeas(true, u"no beam"_s);
    }
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toInt(), 1);
    // The reason is logged once, in the line that says the run goes on.
    const QString cause = unreadableFile ? u"missing.prm"_s : u"no beam"_s;
    QStringList told;
    for (const QList<QVariant> &entry : std::as_const(*m_log)) {
        if (entry.at(0).toString().contains(cause))
            told << entry.at(0).toString();
    }
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.at(0).startsWith(u"Line 2 failed: "_s), qPrintable(told.at(0)));
    QVERIFY(told.at(0).endsWith(u"; the run goes on with the next line."_s));
    QVERIFY(m_exec->running());
    QVERIFY(m_finished->isEmpty());
    QCOMPARE(m_exec->failedLines(), QList<int>{1});
    // Both flags hold the executor at its guard, so giving up a line has to clear them or the next
    // line would wait for events that do not come.
    QVERIFY(!m_exec->flag(ExecCtrl::InXAFSMeas));
    QVERIFY(!m_exec->flag(ExecCtrl::BusyAskingBlockNum));
    // The unchecked line is passed over; the fourth line is next.
    QCOMPARE(m_exec->lineIndex(), 3);
    QCOMPARE(m_executing->last().at(0).toInt(), 3);
    QVERIFY(takeSent().contains(u"Stop"_s));
    // The message belonged to the failed line and is cleared when the next one starts;
    // failedLines() keeps the record.
    QVERIFY(m_exec->ctrl()->errMsg().isEmpty());

    // Same holder and start as the failed line: no move, no prompt.
    tick();
    tick();
    const QStringList sent = takeSent();
    QVERIFY2(!sent.contains(u"MoveSHolderTo 2"_s), qPrintable(sent.join(u'|')));
    QVERIFY(!sent.contains(u"SetCurrentEnergy 8.679"_s));
    QVERIFY(m_prompts->isEmpty());
    runUntilMeasuring();
    finishMeasurement();
    QCOMPARE(m_finished->count(), 1);
    // The run still ends as good with a failed line in it; callers have to look at failedLines()
    // to learn of that.
    QCOMPARE(m_finished->at(0).at(0).toBool(), true);
    QCOMPARE(m_exec->failedLines(), QList<int>{1});
}

// The node refuses two settings of line 1: the first refusal gives the line up, the second,
// arriving while line 2 runs, is still line 1's. A refusal of line 2's own setting fails line 2.
void tst_Exec::lateRefusalsOfAGivenUpLineAreIgnored()
{
    newLine(u"1"_s);
    newLine(u"1"_s);
    m_exec->setLineFailurePolicy(Exec::LineFailurePolicy::SkipLine);
    QSignalSpy failed(m_exec.get(), &Exec::lineFailed);
    startRun();
    runUntilMeasuring();
    m_exec->noticedAnswer(u"SetXafsMode"_s, u" Er: no"_s);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(m_exec->lineIndex(), 1);
    m_exec->noticedAnswer(u"SelectXafsMeasMode"_s, u" Er: no"_s);
    QCOMPARE(failed.count(), 1);
    QVERIFY(m_exec->running());
    // Only the first refusal is told, once.
    const QStringList told = [this] {
        QStringList l;
        for (const QList<QVariant> &entry : std::as_const(*m_log))
            l << entry.at(0).toString();
        return l.filter(u"Er: no"_s);
    }();
    QCOMPARE(told, QStringList{u"Line 1 failed: The node refused \"SetXafsMode 1\" of line 1 "
                               u"(Er: no).; the run goes on with the next line."_s});

    runUntilMeasuring();
    m_exec->noticedAnswer(u"SelectXafsMeasMode"_s, u" Er: still no"_s);
    QCOMPARE(failed.count(), 2);
    QCOMPARE(failed.at(1).at(0).toInt(), 1);
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(m_exec->failedLines(), (QList<int>{0, 1}));
}

// A holder that did not move makes every later line wrong: the run ends under either policy.
void tst_Exec::holderErrorStopsWhateverThePolicy()
{
    newLine(u"1"_s);
    newLine(u"2"_s);
    m_exec->setLineFailurePolicy(Exec::LineFailurePolicy::SkipLine);
    QSignalSpy failed(m_exec.get(), &Exec::lineFailed);
    startRun();
    tick();
    m_exec->noticedPromptOk(ICGases);
    m_exec->noticedPromptOk(HOCMMode);
    m_exec->noticedPromptOk(MonoMode);
    tick();
    QVERIFY(m_exec->flag(ExecCtrl::SHolderMoving));
    m_exec->setErrSHolderMove(true, u" stuck"_s);
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(m_finished->at(0).at(0).toBool(), false);
    // The run ended as a whole, so no single line is reported as given up.
    QVERIFY(failed.isEmpty());
    QCOMPARE(m_exec->lineIndex(), 0);
}

void tst_Exec::stopAfterThisLine()
{
    newLine(u"1"_s);
    newLine(u"2"_s);
    newLine(u"3"_s);
    QSignalSpy requests(m_exec.get(), &Exec::stopAfterLineChanged);
    startRun();
    runUntilMeasuring();
    // Asked and withdrawn during the first line: the run goes on.
    m_exec->setStopAfterLine(true);
    m_exec->setStopAfterLine(false);
    finishMeasurement();
    QCOMPARE(m_exec->lineIndex(), 1);
    QVERIFY(m_exec->running());

    runUntilMeasuring();
    m_exec->setStopAfterLine(true);
    // The request alone sends nothing; it is looked at only when the line has ended.
    QVERIFY(takeSent().isEmpty());
    finishMeasurement();
    QCOMPARE(takeSent(), (QStringList{u"Stop"_s, u"SetTolvane 0"_s}));
    QCOMPARE(m_finished->count(), 1);
    // Stopping as requested is a good end, told apart from a completed run by endReason().
    QCOMPARE(m_finished->at(0).at(0).toBool(), true);
    QCOMPARE(m_executing->count(), 2);
    QVERIFY(m_exec->endReason().contains(u"after line 2"_s));
    // Done with: the request does not carry over, and "This(here)" goes on with line 3.
    QVERIFY(!m_exec->stopAfterLineRequested());
    // On, off and on again come from the test; the fourth change is the executor clearing the
    // request when it has been carried out.
    QCOMPARE(requests.count(), 4);
    QCOMPARE(m_exec->lineIndex(), 2);
    startRun(Exec::FromHere);
    QCOMPARE(m_executing->last().at(0).toInt(), 2);
    QVERIFY(m_exec->endReason().isEmpty());
}

void tst_Exec::gateLeavesLineUnstarted()
{
    newLine(u"1"_s);
    newLine(u"2"_s);
    QList<int> asked;
    // An empty answer lets the line start. Any other text keeps it from starting and becomes the
    // reason for the end of the run.
    m_exec->setLineGate([&asked](int idx) {
        asked << idx;
        return idx == 1 ? u"too late"_s : QString();
    });
    QSignalSpy notStarted(m_exec.get(), &Exec::lineNotStarted);
    startRun();
    runUntilMeasuring();
    finishMeasurement();
    QCOMPARE(asked, (QList<int>{0, 1}));
    QCOMPARE(notStarted.count(), 1);
    QCOMPARE(notStarted.at(0).at(0).toInt(), 1);
    QCOMPARE(m_executing->count(), 1);
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(m_finished->at(0).at(0).toBool(), true);
    QCOMPARE(m_exec->endReason(), u"too late"_s);
    // The index stays on the line that was held back, not on the one after it.
    QCOMPARE(m_exec->lineIndex(), 1);
}

// A flag left set holds the next run at its first tick until the event that clears it.
void tst_Exec::flagsSurviveStopAndStart()
{
    newLine(u"1"_s);
    QSignalSpy stages(m_exec.get(), &Exec::currentStage);
    startRun();
    runUntilMeasuring();
    m_exec->stop(true);
    QVERIFY(m_exec->flag(ExecCtrl::InXAFSMeas));

    m_sent->clear();
    startRun();
    // The start itself is not held, only the first tick: the node is taken over although a
    // measurement is still marked as running.
    QCOMPARE(takeSent(), QStringList{u"SetTolvane 1"_s});
    QVERIFY(m_exec->flag(ExecCtrl::InXAFSMeas));
    stages.clear();
    tick();
    tick();
    QVERIFY(takeSent().isEmpty());
    QVERIFY(stages.isEmpty());

    m_exec->setInXafsMeas(false);
    tick();
    // Once the flag is cleared, the very next tick does the work that was held back; nothing is
    // lost by the ticks in between.
    QCOMPARE(takeSent(), (QStringList{u"SelectAtom 29"_s, u"SelectEdge 0"_s}));
}

void tst_Exec::offersStateToMainWindow()
{
    QVERIFY(m_exec->ctrl());
    QVERIFY(!m_exec->isTargetReady());
    m_exec->setTargetIsReady(true);
    QVERIFY(m_exec->isTargetReady());
    QCOMPARE(m_exec->ctrl()->indicator(ExecCtrl::TargetReady)->styleSheet(),
             u"background-color: rgb(211, 255, 241);"_s);

    newLine(u"1"_s);
    QVERIFY(!m_exec->running());
    startRun();
    QVERIFY(m_exec->running());
    m_sent->clear();
    startRun(); // ignored while running
    QVERIFY(m_sent->isEmpty());
    m_exec->stop(true);
    m_exec->stop(true); // ignored while idle
    // The run was stopped once, so the second stop must not report another end.
    QCOMPARE(m_finished->count(), 1);

    m_exec->showExecStat(true);
    QVERIFY(m_exec->ctrl()->isVisible());
    m_exec->showExecStat(false);
    QVERIFY(!m_exec->ctrl()->isVisible());

    m_exec->noticedPrompterStat(2);
    QCOMPARE(m_exec->prompterCount(), 2);
    // A value outside the enum gets the idle name instead of reading past the stage names.
    QCOMPARE(m_exec->stageName(static_cast<Exec::Stage>(42)), u"Not In Exec"_s);
}

// The same run on the real 10 ms timer, with a stand-in node answering every command.
void tst_Exec::runsOnItsOwnTimer()
{
    newLine(u"1"_s);
    newLine(u"2"_s, u"Zn"_s);
    Exec *exec = m_exec.get();
    connect(exec, &Exec::newPrompt, exec, [exec](const QString &, PromptType t) {
        // Answered a millisecond later, not inside the signal, so the tick that raised the prompt
        // is over before its flag is cleared. The executor is the timer's context, so a pending
        // answer is dropped when it is destroyed.
        QTimer::singleShot(1, exec, [exec, t] { exec->noticedPromptOk(t); });
    });
    connect(exec, &Exec::sendCmd, exec,
            [exec](const QString &, const QString &, const QString &cmd) {
                // Answers only the commands that make the executor wait; the others are settings
                // that need no event to go on.
                auto later = [exec](auto f) { QTimer::singleShot(1, exec, f); };
                if (cmd.startsWith(u"SetCurrentEnergy"_s))
                    later([exec] { exec->setMainThIsMoving(false); });
                else if (cmd.startsWith(u"MoveSHolderTo"_s))
                    later([exec] { exec->setSHolderIsMoving(false); });
                else if (cmd == u"GetBlockNum"_s)
                    later([exec] { exec->setReceivedBlockNum(1); });
                else if (cmd == u"Start"_s)
                    later([exec] { exec->setInXafsMeas(false); });
            });

    startRun();
    // Waiting runs the event loop, which lets the executor's timer and the delayed answers work.
    // It returns at the signal; the 20 seconds only limit a run that hangs.
    QVERIFY(m_finished->wait(20000));
    QCOMPARE(m_finished->at(0).at(0).toBool(), true);
    const QStringList sent = takeSent();
    QCOMPARE(sent.count(u"Start"_s), 2);
    // Both lines went through their own setup, in order: 29 for Cu and 30 for Zn.
    QCOMPARE(sent.filter(u"SelectAtom"_s), (QStringList{u"SelectAtom 29"_s, u"SelectAtom 30"_s}));
    QCOMPARE(sent.mid(sent.size() - 2), (QStringList{u"Stop"_s, u"SetTolvane 0"_s}));
}

// The executor's status display consists of widgets, so the test program needs the application
// object with GUI support that this macro creates.
QTEST_MAIN(tst_Exec)
#include "tst_exec.moc"

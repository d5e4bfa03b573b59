// The program is killed (SIGKILL) in the middle of a line. Started again on the same folders,
// it says so, offers the autosaved schedule of that run with the interrupted line selected, and
// starts nothing by itself; once the offer is accepted and Resume pressed, the schedule
// completes. The program that is killed runs in a child process of this same test program.

#include "drillsupport.h"
#include "helperprocess.h"

#include "exec/execctrl.h"
#include "exec/prompt.h"
#include "mainwindow/body.h"
#include "mainwindow/runassistant.h"
#include "mainwindow/runjournal.h"
#include "mainwindow/unattendedrun.h"
#include "relay/connectstat.h"
#include "relay/orvel.h"
#include "schedule/scheduleedit.h"
#include "schedule/scheduleline.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QStringList nodes{u"Belvin"_s, u"Kandor"_s};
const char childOption[] = "--crash-child";
// Printed by the child once the line to be interrupted is being measured.
const char measuringMark[] = "crash-child: line 2 measuring";

// Every %1 in the template takes the line number, so i = 2 gives "2,Cu-2,Cu
// foil,,crash-2.dat,...". The distinct data-file names let the final check tell which line left a
// file.
QByteArray schedule()
{
    QByteArray csv;
    for (int i = 1; i <= 3; ++i) {
        csv += QStringLiteral("%1,Cu-%1,Cu foil,,crash-%1.dat,Cu,K,-,-,-,Quick,Trans,standard,"
                              "XAFS,MyBlock.prm,8,1,eV,R-300,4665,0.300107\n")
                   .arg(i)
                   .toLatin1();
    }
    return csv;
}

// Prompts without a button named PromptOk are passed over and stay open.
void acknowledgeAll(Body *body)
{
    for (Prompt *p : body->prompts()->prompts()) {
        if (auto *ok = p->findChild<QPushButton *>(u"PromptOk"_s))
            ok->click();
    }
}

// Polls while events keep running, and returns false on timeout. A connected relay is not enough:
// the executor must also see its target ready.
bool waitReady(Body &body, int timeoutMs = 30000)
{
    return QTest::qWaitFor(
        [&body] {
            return body.relay()->connectionState() == ConnectStat::Connected &&
                   body.executor()->isTargetReady();
        },
        timeoutMs);
}

// The program that gets killed: loads the schedule, starts it, says when line 2 measures and
// then runs on until the kill.
int runChild(int argc, char **argv, const QString &work, quint16 port)
{
    QApplication app(argc, argv);
    QDir::setCurrent(work);
    if (!Drill::configure(work, port, work + u"/keys/Belvin.key"_s))
        return 2;
    Body body;
    // Queued, so the buttons are clicked from the event loop and not while the prompter is still
    // emitting its signal.
    QObject::connect(
        body.prompts(), &Prompter::changedMsgs, &body, [&body] { acknowledgeAll(&body); },
        Qt::QueuedConnection);
    body.loadScheduleFrom(work + u"/schedule.csv"_s);
    if (body.schedule().size() != 3 || !waitReady(body))
        return 3;
    body.findChild<QPushButton *>(u"Go"_s)->click();
    Exec &exec = *body.executor();
    if (!QTest::qWaitFor(
            [&] {
                return exec.lineIndex() == 1 && exec.stage() == Exec::Stage::LineEnd &&
                       exec.flag(ExecCtrl::InXAFSMeas);
            },
            60000))
        return 4;
    // The autosave of the filled-in schedule is written once the edits settle.
    body.runAssistant()->settle();
    // Must stay after settle(): the parent kills as soon as it reads the mark, and the autosave
    // has to be written by then.
    std::fputs(measuringMark, stdout);
    std::fputs("\n", stdout);
    // Without the flush the mark could sit in the stdio buffer, and the parent would wait for it
    // in vain.
    std::fflush(stdout);
    return app.exec();
}

} // namespace

class TestCrashRecovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Drill::startCapture(); }
    void cleanupTestCase() { Drill::stopCapture(); }
    void killedInTheMiddleOfALine();
};

void TestCrashRecovery::killedInTheMiddleOfALine()
{
    const int rounds = Drill::size(1, 5);
    QElapsedTimer clock;
    clock.start();

    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString keyDir = work.filePath(u"keys"_s);
        const QString dataDir = work.filePath(u"data"_s);
        QVERIFY(QDir().mkpath(keyDir) && QDir().mkpath(dataDir));
        for (const QString &node : nodes) {
            QByteArray lines;
            for (int i = 0; i < 3; ++i)
                lines += Drill::randomKey() + '\n';
            QVERIFY(Drill::writePrivateFile(keyDir + u'/' + node + u".key"_s, lines));
        }
        QVERIFY(Drill::writePrivateFile(work.filePath(u"schedule.csv"_s), schedule()));

        // Comes first because port 0 lets the system pick a free port, which the simulator and
        // both runs of the program need to be told.
        HelperProcess relay(u"orvel-relay"_s);
        QVERIFY(
            relay.start(QStringLiteral(TOLVANE_ORVEL_RELAY),
                        {u"--host"_s, u"127.0.0.1"_s, u"--port"_s, u"0"_s, u"--keys"_s, keyDir}));
        const quint16 port = relay.listeningPort();
        QVERIFY(port != 0);
        HelperProcess sim(u"kandor-sim"_s);
        QVERIFY(sim.start(QStringLiteral(TOLVANE_KANDOR_SIM),
                          {u"--host"_s, u"127.0.0.1"_s, u"--port"_s, QString::number(port),
                           u"--key"_s, keyDir + u"/Kandor.key"_s, u"--data-dir"_s, dataDir,
                           u"--time-scale"_s, u"0.25"_s}));
        QVERIFY(sim.waitForOutput(u"Logged in"_s));

        HelperProcess child(u"tolvane (killed)"_s);
        QVERIFY(
            child.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(childOption), work.path(), QString::number(port)}));
        QVERIFY2(child.waitForOutput(QString::fromLatin1(measuringMark), 1, 60000),
                 qPrintable(child.tail()));
        child.kill();
        QVERIFY(!child.isRunning());
        // The open-line file outlives the kill and marks a line that was begun and not ended.
        // Further down it must be gone once the offer is up, so the same crash is not reported at
        // another start.
        QVERIFY(QFileInfo::exists(work.filePath(RunJournal::openLineFileName())));

        // The program started again on the same folders.
        QDir::setCurrent(work.path());
        QVERIFY(Drill::configure(work.path(), port, keyDir + u"/Belvin.key"_s));
        {
            // The scope destroys Body before the relay and the simulator are stopped and before
            // the folder is removed.
            Body body;
            QSignalSpy finished(body.executor(), &Exec::finished);
            connect(
                body.prompts(), &Prompter::changedMsgs, &body, [&body] { acknowledgeAll(&body); },
                Qt::QueuedConnection);
            // The offer follows the window's first frame (here a window never shown).
            QTRY_VERIFY2(body.unattended()->recoveryOffer(), qPrintable(Drill::logText(body)));
            QMessageBox *offer = body.unattended()->recoveryOffer();
            QVERIFY(offer->isVisible());
            QVERIFY(Drill::logText(body).contains(u"ended while line 2 was running"_s));
            QVERIFY(!QFileInfo::exists(work.filePath(RunJournal::openLineFileName())));
            QVERIFY(waitReady(body));
            // Checked only after waitReady, when a run could have started; an earlier check would
            // prove little.
            QVERIFY(!body.executor()->running());

            offer->button(QMessageBox::Yes)->click();
            QTRY_COMPARE(body.schedule().size(), 3);
            QVERIFY(body.findChild<QRadioButton *>(u"ResumeFromHere"_s)->isChecked());
            QCOMPARE(body.executor()->lineIndex(), 1);
            QVERIFY(!body.executor()->running());

            body.findChild<QPushButton *>(u"Resume"_s)->click();
            QVERIFY(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 120000));
            QCOMPARE(finished.at(0).at(0).toBool(), true);
            // One past the last index, so all three lines are done.
            QCOMPARE(body.executor()->lineIndex(), 3);
            for (const ScheduleLine *line : body.schedule()) {
                const QString name = line->dataFile();
                QVERIFY2(QFileInfo::exists(QDir(dataDir).filePath(name)), qPrintable(name));
            }
        }
        // Leaves the work folder before QTemporaryDir deletes it at the end of the round.
        QDir::setCurrent(QDir::tempPath());
        sim.stop();
        relay.stop();
        QCOMPARE(relay.crashes(), 0);
        QCOMPARE(sim.crashes(), 0);
    }

    Drill::figure(QStringLiteral("crash recovery"),
                  QStringLiteral("%1 runs, the program killed (SIGKILL) while line 2 of 3 "
                                 "measured; at every restart the log named the line and the "
                                 "offer loaded the autosave with line 2 selected, nothing "
                                 "started by itself; Resume completed the schedule, 3 of 3 data "
                                 "files each time; %2 s")
                      .arg(rounds)
                      .arg(clock.elapsed() / 1000.0, 0, 'f', 1));
}

int main(int argc, char **argv)
{
    qputenv("QT_LOGGING_RULES", "*.debug=true;qt.*.debug=false");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Decided before the QApplication below, since runChild makes its own and a process may have
    // only one, and before QTest sees arguments it does not know.
    if (argc >= 4 && qstrcmp(argv[1], childOption) == 0)
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]),
                        quint16(QByteArray(argv[3]).toUInt()));
    QApplication app(argc, argv);
    TestCrashRecovery tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_crashrecovery.moc"

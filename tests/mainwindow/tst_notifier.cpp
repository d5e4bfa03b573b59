/*
 * Checks how the result of a schedule run is handed to an external notification program, first
 * through placeholder expansion and command parsing on their own, then through runs in a real main
 * window. For a run, makeBody writes a configuration and connects a Body to the fake relay,
 * playNode installs the scripted answers of the node, addLine fills the schedule, and a click on
 * Go starts it. makeBody has to come first, because addLine and the signal spies work on the body
 * it creates. What happened is then read from programDone, the log window and the file the
 * recorder script leaves behind. The temporary directory and the relay serve the whole test run,
 * while the body, the relay callback and the recorded file are dropped after each test.
 */
#include "core/configfile.h"
#include "core/optiontables.h"
#include "elements/xraydatabase.h"
#include "exec/execctrl.h"
#include "log/logarea.h"
#include "mainwindow/body.h"
#include "mainwindow/notifier.h"
#include "relay/orvel.h"
#include "schedule/scheduleedit.h"

#include "fakerelay.h"
#include "testfixtures.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using testsupport::loadElementTable;

using testsupport::FakeRelay;

Notifier::Event makeEvent(Notifier::Outcome o, int line, const QString &sample, const QString &file,
                          const QString &msg)
{
    Notifier::Event e;
    e.outcome = o;
    e.lineNo = line;
    e.sampleId = sample;
    e.dataFile = file;
    e.message = msg;
    return e;
}

} // namespace

// Lets an event travel through a QVariant, which is how QTest stores the "event" column and how
// QFETCH reads it back.
Q_DECLARE_METATYPE(Notifier::Event)

class tst_Notifier : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void expandArgument_data();
    void expandArgument();
    void setCommand_data();
    void setCommand();

    void programGetsTheOutcome_data();
    void programGetsTheOutcome();
    void missingProgramDoesNotHoldTheRun();
    void failingProgramIsLoggedOncePerRun();
    void hangingProgramDoesNotHoldTheNextRun();
    void hangingProgramIsKilled();
    void badConfigurationIsReported();

private:
    // Uses QVERIFY, which on failure leaves only this helper and not its caller; a caller has to
    // ask QTest::currentTestFailed() before going on.
    void configure(const QStringList &extraLines);
    bool makeBody(const QStringList &extraLines);
    ScheduleEdit *addLine(const QString &holder, const QString &sample, const QString &file);
    // The node answers every command at once; failAt names the command whose second sending
    // fails ("Start" or "MoveSHolderTo"), holdAt the one whose second sending gets no answer.
    void playNode(const QString &failAt = {}, const QString &holdAt = {});
    bool runToEnd();
    QString writeScript(const QString &name, const QByteArray &body);
    QString logText() const;

    // Declared before the body, so it is destroyed after it and the files the body was configured
    // with outlive it.
    QTemporaryDir dir;
    FakeRelay relay;
    std::unique_ptr<Body> body;
    QString recorder;
    // The file the recorder script writes. cleanup() removes it, so output from one test cannot
    // pass for that of the next.
    QString recorded;
};

void tst_Notifier::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(loadElementTable());
    QVERIFY(config.readFile(QStringLiteral(TOLVANE_SOURCE_DIR "/config.cfg")));
    buildOptionTables(config);
    // Started once; configure() puts the port it listens on into each fixture.
    QVERIFY(relay.start());
    QFile key(dir.filePath(u"Belvin.key"_s));
    QVERIFY(key.open(QIODevice::WriteOnly));
    key.write("secret\n");
    key.close();
    // Writes one argument per line, then renames, so a complete file means a finished call.
    recorded = dir.filePath(u"args.txt"_s);
    // The script's first argument is the output path, which shift takes off, so only the rest is
    // recorded. Called with "args.txt finished 2", it leaves the lines "finished" and "2".
    recorder = writeScript(u"record.sh"_s,
                           "#!/bin/sh\nout=\"$1\"; shift\n"
                           "printf '%s\\n' \"$@\" > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n");
    QVERIFY(!recorder.isEmpty());
}

void tst_Notifier::cleanup()
{
    body.reset();
    relay.onCommand = nullptr;
    QFile::remove(recorded);
}

// Returns the full path of the script, or an empty string if it could not be opened or was not
// written completely; callers can test for that.
QString tst_Notifier::writeScript(const QString &name, const QByteArray &content)
{
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        return QString();
    f.close();
    // The owner's execute bit is needed because the script is started as a program by its own
    // path, with the "#!/bin/sh" line choosing the interpreter.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return f.fileName();
}

// ---- placeholders and the command line

void tst_Notifier::expandArgument_data()
{
    using O = Notifier::Outcome;
    QTest::addColumn<QString>("argument");
    QTest::addColumn<Notifier::Event>("event");
    QTest::addColumn<QString>("expected");

    const Notifier::Event e = makeEvent(O::Failed, 12, u"S-7"_s, u"Cu-0001.dat"_s, u"no beam"_s);
    QTest::newRow("each placeholder alone") << u"{outcome}|{line}|{sample}|{file}|{message}"_s << e
                                            << u"failed|12|S-7|Cu-0001.dat|no beam"_s;
    QTest::newRow("inside other text") << u"--subject=Tolvane {outcome} at line {line}"_s << e
                                       << u"--subject=Tolvane failed at line 12"_s;
    QTest::newRow("stopped") << u"{outcome}"_s << makeEvent(O::Stopped, 1, {}, {}, {})
                             << u"stopped"_s;
    QTest::newRow("finished") << u"{outcome}"_s << makeEvent(O::Finished, 1, {}, {}, {})
                              << u"finished"_s;
    // The brackets make the empty value visible: with line number 0 the result is "[]", not "[0]".
    QTest::newRow("no line ran gives an empty line number")
        << u"[{line}]"_s << makeEvent(O::Finished, 0, {}, {}, {}) << u"[]"_s;
    // Values are data: a sample id that looks like a placeholder or shell code stays as it is.
    QTest::newRow("value holding a placeholder is not expanded again")
        << u"{sample}"_s << makeEvent(O::Failed, 1, u"{file}"_s, u"x.dat"_s, {}) << u"{file}"_s;
    QTest::newRow("shell characters pass unchanged")
        << u"{sample}"_s << makeEvent(O::Failed, 1, u"a; rm -rf ~ $(id) `x` \"q\""_s, {}, {})
        << u"a; rm -rf ~ $(id) `x` \"q\""_s;
    // Without the escape, the second brace would open a placeholder and event e would give "{12"
    // instead of "{line}".
    QTest::newRow("double brace is a literal brace") << u"{{line}"_s << e << u"{line}"_s;
    // Two cases in one: a closed name that is no placeholder, and a last brace that is never
    // closed. Both come out unchanged.
    QTest::newRow("unknown placeholder kept") << u"{holder} {"_s << e << u"{holder} {"_s;
}

void tst_Notifier::expandArgument()
{
    QFETCH(QString, argument);
    QFETCH(Notifier::Event, event);
    QFETCH(QString, expected);
    QCOMPARE(Notifier::expandArgument(argument, event), expected);
}

void tst_Notifier::setCommand_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");

    // The leading blank and the double blank before {line} must not produce empty arguments, so
    // exactly three are left. The placeholders are still unexpanded here, as their values are
    // known only when a run ends.
    QTest::newRow("program and arguments")
        << u" /usr/bin/notify -s {outcome}  {line}"_s << true << u"/usr/bin/notify"_s
        << QStringList{u"-s"_s, u"{outcome}"_s, u"{line}"_s};
    QTest::newRow("quoted items keep blanks")
        << u"\"/opt/beam line/notify\" \"Run {outcome}: {message}\""_s << true
        << u"/opt/beam line/notify"_s << QStringList{u"Run {outcome}: {message}"_s};
    // Only quotes can make an empty argument; blanks alone never do. The null QString in the
    // expected list compares equal to an empty one.
    QTest::newRow("empty quoted argument is kept")
        << u"notify \"\" {file}"_s << true << u"notify"_s << QStringList{QString(), u"{file}"_s};
    QTest::newRow("program alone") << u"notify"_s << true << u"notify"_s << QStringList{};
    QTest::newRow("nothing") << u"   "_s << false << QString() << QStringList{};
    // An empty quoted item is allowed as an argument but not as the program. The command is then
    // refused as a whole: "x" is not kept among the arguments either.
    QTest::newRow("empty program") << u"\"\" x"_s << false << QString() << QStringList{};
}

void tst_Notifier::setCommand()
{
    QFETCH(QString, line);
    QFETCH(bool, ok);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);

    Notifier n;
    QString error;
    QCOMPARE(n.setCommand(line, &error), ok);
    QCOMPARE(n.isConfigured(), ok);
    QCOMPARE(n.program(), program);
    QCOMPARE(n.arguments(), arguments);
    // The error text must be filled exactly when the command is refused; an accepted command
    // leaves it empty.
    QCOMPARE(error.isEmpty(), ok);
}

// ---- with the main window

void tst_Notifier::configure(const QStringList &extraLines)
{
    // Cleared first, so that a NOTIFY_COMMAND or NOTIFY_TIMEOUT from an earlier test does not stay
    // in the global configuration when this test sets none.
    config.clear();
    QVERIFY(config.readFile(QStringLiteral(TOLVANE_SOURCE_DIR "/config.cfg")));
    QStringList lines = {
        u"ORVEL_IP 127.0.0.1"_s,
        u"ORVEL_PORT %1"_s.arg(relay.server.serverPort()),
        u"KEY_ON_ORVEL \"%1\""_s.arg(dir.filePath(u"Belvin.key"_s)),
        u"CONNECT_TO_ORVEL 1"_s,
        u"CSV_FILE_LOCATION \"%1\""_s.arg(dir.filePath(u"schedules"_s)),
    };
    lines << extraLines;
    QFile fixture(dir.filePath(u"fixture.cfg"_s));
    QVERIFY(fixture.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    // join() puts line ends only between the items, so the last line needs its own.
    fixture.write(lines.join(u'\n').toUtf8() + '\n');
    // Closing flushes the buffered text; readFile() below opens the file again by name and would
    // otherwise find it incomplete.
    fixture.close();
    QVERIFY(config.readFile(fixture.fileName()));
}

// Returns true once the executor reports its target ready, so a test can press Go straight away.
// Each wait gives up after 10 seconds and returns false, which the caller turns into a failure
// with QVERIFY.
bool tst_Notifier::makeBody(const QStringList &extraLines)
{
    configure(extraLines);
    if (QTest::currentTestFailed())
        return false;
    // Must happen before the body connects: a "flgon" line kept from an earlier test would end the
    // wait below too early.
    relay.received.clear();
    body = std::make_unique<Body>();
    if (!QTest::qWaitFor([&] { return body->relay()->isConnected(); }, 10000))
        return false;
    if (!QTest::qWaitFor([&] { return relay.received.contains(u"Belvin>System flgon Kandor"_s); },
                         10000))
        return false;
    // Plays the relay's answer listing the connected nodes. Kandor, the node that playNode()
    // speaks for, has to be among them before the executor is waited for.
    relay.send(u"System>Belvin @listnodes Kandor Belvin"_s);
    if (!QTest::qWaitFor([&] { return body->executor()->isTargetReady(); }, 10000))
        return false;
    // The operator acknowledges every set-up prompt.
    Exec *exec = body->executor();
    // The zero timer answers from the event loop, after the emission of newPrompt has returned, so
    // the executor is not called back in the middle of its own signal. With exec as context
    // object, an answer still waiting is dropped if the executor is destroyed.
    connect(exec, &Exec::newPrompt, exec, [exec](const QString &, PromptType type) {
        QTimer::singleShot(0, exec, [exec, type] { exec->noticedPromptOk(type); });
    });
    return true;
}

ScheduleEdit *tst_Notifier::addLine(const QString &holder, const QString &sample,
                                    const QString &file)
{
    body->newAtBottom();
    // The line just added is the last one in the schedule, so last() finds its editor.
    ScheduleEdit *line = body->editorOf(body->schedule().last());
    line->findChild<QLineEdit *>(u"HolderNo"_s)->setText(holder);
    line->findChild<QLineEdit *>(u"SampleId"_s)->setText(sample);
    line->findChild<QLineEdit *>(u"DataFile"_s)->setText(file);
    return line;
}

void tst_Notifier::playNode(const QString &failAt, const QString &holdAt)
{
    // Shared and counted by pointer, because the callback outlives this function and copies of it
    // must go on with the same counts.
    auto counts = std::make_shared<QHash<QString, int>>();
    relay.onCommand = [this, counts, failAt, holdAt](const QString &cmd) {
        const QString name = cmd.section(u' ', 0, 0);
        const int n = ++(*counts)[name];
        // No answer leaves the executor waiting inside that step, which gives a test time to press
        // Stop.
        if (n == 2 && name == holdAt)
            return;
        const bool fail = n == 2 && name == failAt;
        if (name == u"SetCurrentEnergy"_s)
            relay.send(u"Kandor>Belvin _EvMovingCurTh 0"_s);
        else if (name == u"MoveSHolderTo"_s)
            relay.send(fail ? u"Kandor>Belvin _EvErrChangerMove jammed"_s
                            : u"Kandor>Belvin _EvChangerMoving 0"_s);
        else if (name == u"GetBlockNum"_s)
            relay.send(u"Kandor>Belvin @GetBlockNum 4"_s);
        else if (name == u"MeasDark"_s)
            relay.send(u"Kandor>Belvin _EvEndDarkMeas"_s);
        else if (name == u"Start"_s)
            relay.send(fail ? u"Kandor>Belvin _EvErrStartXAFSMeas no beam"_s
                            : u"Kandor>Belvin _EvEndMeas"_s);
    };
}

QString tst_Notifier::logText() const
{
    return body->logWindow()->findChild<QTextEdit *>(u"LogDisp"_s)->toPlainText();
}

void tst_Notifier::programGetsTheOutcome_data()
{
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<QString>("holdAt");
    QTest::addColumn<bool>("pressStop");
    QTest::addColumn<QStringList>("arguments");

    // Blanks, quotes, a semicolon and $(id) must arrive as one unchanged argument; a shell in
    // between would split or run them.
    const QString sample2 = u"S-2; echo $(id) \"x\""_s;
    QTest::newRow("finished run names its last line")
        << QString() << QString() << false
        << QStringList{u"finished"_s, u"2"_s, sample2, u"b.dat"_s, u"The schedule has finished."_s};
    // The message is what follows the event name in the node's reply: "_EvErrStartXAFSMeas no
    // beam" gives "no beam".
    QTest::newRow("failed start of the measurement")
        << u"Start"_s << QString() << false
        << QStringList{u"failed"_s, u"2"_s, sample2, u"b.dat"_s, u"no beam"_s};
    // The holder error reaches the executor, which ends the run, before anyone else.
    QTest::newRow("failed holder move")
        << u"MoveSHolderTo"_s << QString() << false
        << QStringList{u"failed"_s, u"2"_s, sample2, u"b.dat"_s,
                       u"The sample holder could not be moved: jammed"_s};
    QTest::newRow("stopped by the operator during line 2")
        << QString() << u"Start"_s << true
        << QStringList{u"stopped"_s, u"2"_s, sample2, u"b.dat"_s,
                       u"The run was stopped by the operator."_s};
}

void tst_Notifier::programGetsTheOutcome()
{
    QFETCH(QString, failAt);
    QFETCH(QString, holdAt);
    QFETCH(bool, pressStop);
    QFETCH(QStringList, arguments);

    // The recorder uses up its first argument, the output path, so the recorded lines begin with
    // {outcome}. Both paths are quoted in case the temporary directory's path holds blanks.
    QVERIFY(
        makeBody({u"NOTIFY_COMMAND \"%1\" \"%2\" {outcome} {line} {sample} {file} {message}"_s.arg(
            recorder, recorded)}));
    playNode(failAt, holdAt);
    addLine(u"1"_s, u"S-1"_s, u"a.dat"_s);
    addLine(u"2"_s, u"S-2; echo $(id) \"x\""_s, u"b.dat"_s);
    // Created before Go is pressed, so that no programDone can be missed.
    QSignalSpy done(body->notifications(), &Notifier::programDone);

    body->findChild<QPushButton *>(u"Go"_s)->click();
    QVERIFY(body->executor()->running());
    if (pressStop) {
        // lineIndex() counts from 0, so 1 is the line reported to the program as "2". Waiting for
        // the measurement flag as well makes sure that Stop comes during the measurement and not
        // during its set-up.
        QTRY_VERIFY_WITH_TIMEOUT(body->executor()->lineIndex() == 1 &&
                                     body->executor()->flag(ExecCtrl::InXAFSMeas),
                                 20000);
        body->findChild<QPushButton *>(u"Stop"_s)->click();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!body->executor()->running(), 20000);
    // The program is a process of its own and may end after the run does; reading the file before
    // programDone would be a race.
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
    QCOMPARE(done.first().first().toBool(), true);

    QFile f(recorded);
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList got = QString::fromUtf8(f.readAll()).split(u'\n');
    // Each argument ends with a line end, so splitting leaves one empty piece at the back:
    // "finished\n2\n" gives "finished", "2" and "". It is taken off before the comparison.
    QCOMPARE(got.takeLast(), QString());
    QCOMPARE(got, arguments);
    QCOMPARE(body->notifications()->pending(), 0);
}

void tst_Notifier::missingProgramDoesNotHoldTheRun()
{
    const QString missing = dir.filePath(u"no-such-notifier"_s);
    QVERIFY(makeBody({u"NOTIFY_COMMAND \"%1\" {outcome}"_s.arg(missing)}));
    playNode();
    addLine(u"1"_s, u"S-1"_s, u"a.dat"_s);
    QSignalSpy done(body->notifications(), &Notifier::programDone);
    const QString expected = u"The notification program %1 could not be started"_s.arg(missing);

    // Both runs use the same body, so the signals and log entries add up and their number must
    // equal the run number.
    for (int run = 1; run <= 2; ++run) {
        body->findChild<QPushButton *>(u"Go"_s)->click();
        QVERIFY(body->executor()->running());
        QTRY_VERIFY_WITH_TIMEOUT(!body->executor()->running(), 20000);
        // A notification that cannot be started must not change the outcome shown for the line.
        QCOMPARE(body->editorOf(body->schedule().at(0))->styleSheet(),
                 u"background-color: rgb(176, 192, 192);"_s); // finished well
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), run, 20000);
        QCOMPARE(done.last().first().toBool(), false);
        // Logged once for each run.
        QCOMPARE(logText().count(expected), run);
    }
}

void tst_Notifier::failingProgramIsLoggedOncePerRun()
{
    const QString script =
        writeScript(u"fail.sh"_s, "#!/bin/sh\necho \"mail: no relay\"\nexit 3\n");
    QVERIFY(makeBody({u"NOTIFY_COMMAND \"%1\""_s.arg(script)}));
    playNode();
    addLine(u"1"_s, u"S-1"_s, u"a.dat"_s);
    QSignalSpy done(body->notifications(), &Notifier::programDone);

    body->findChild<QPushButton *>(u"Go"_s)->click();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
    QVERIFY(!body->executor()->running());
    // The exit code and what the script printed must appear together in a single log entry.
    QCOMPARE(logText().count(u"ended with exit code 3. Its output: mail: no relay"_s), 1);
}

void tst_Notifier::hangingProgramDoesNotHoldTheNextRun()
{
    // exec replaces the shell with sleep, so the started process is the sleeping one itself and
    // killing it leaves no child behind.
    const QString script = writeScript(u"hang.sh"_s, "#!/bin/sh\nexec sleep 600\n");
    // The timeout of 300 seconds is longer than the four waits of 20 seconds below together, so
    // the first program is not killed while the second run is checked.
    QVERIFY(makeBody({u"NOTIFY_COMMAND \"%1\""_s.arg(script), u"NOTIFY_TIMEOUT 300"_s}));
    playNode();
    addLine(u"1"_s, u"S-1"_s, u"a.dat"_s);
    QPushButton *go = body->findChild<QPushButton *>(u"Go"_s);

    go->click();
    QTRY_VERIFY_WITH_TIMEOUT(!body->executor()->running(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(body->notifications()->pending(), 1, 20000);

    // The first notification is still running; the next run goes on regardless.
    go->click();
    QVERIFY(body->executor()->running());
    QTRY_VERIFY_WITH_TIMEOUT(!body->executor()->running(), 20000);
    QCOMPARE(body->editorOf(body->schedule().at(0))->styleSheet(),
             u"background-color: rgb(176, 192, 192);"_s);
    // Two pending programs show that the second was started beside the first, neither replacing it
    // nor waiting for it.
    QTRY_COMPARE_WITH_TIMEOUT(body->notifications()->pending(), 2, 20000);
}

void tst_Notifier::hangingProgramIsKilled()
{
    const QString script = writeScript(u"hang.sh"_s, "#!/bin/sh\nexec sleep 600\n");
    // Half a second is far below the script's 600, so only the timeout can end it within the wait
    // below. It also shows that fractions of a second are accepted.
    QVERIFY(makeBody({u"NOTIFY_COMMAND \"%1\""_s.arg(script), u"NOTIFY_TIMEOUT 0.5"_s}));
    playNode();
    addLine(u"1"_s, u"S-1"_s, u"a.dat"_s);
    QSignalSpy done(body->notifications(), &Notifier::programDone);

    body->findChild<QPushButton *>(u"Go"_s)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!body->executor()->running(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
    // A killed program counts as failed, just like one that could not be started.
    QCOMPARE(done.first().first().toBool(), false);
    QVERIFY2(logText().contains(u"did not end within 0.5 s and was killed"_s),
             qPrintable(logText()));
    QCOMPARE(body->notifications()->pending(), 0);
}

void tst_Notifier::badConfigurationIsReported()
{
    // makeBody() must still succeed: a bad notification setting is logged but does not keep the
    // main window from connecting.
    QVERIFY(makeBody({u"NOTIFY_COMMAND \"\""_s, u"NOTIFY_TIMEOUT soon"_s}));
    QVERIFY(!body->notifications()->isConfigured());
    QVERIFY2(logText().contains(u"NOTIFY_COMMAND: no program is named."_s), qPrintable(logText()));

    // A notifier without a main window, so its log signal can be counted directly. This time the
    // command is good and only the timeout is unreadable.
    Notifier n;
    configure({u"NOTIFY_COMMAND notify {outcome}"_s, u"NOTIFY_TIMEOUT soon"_s});
    QSignalSpy log(&n, &Notifier::log);
    // False means that something was wrong in the settings, not that the notifier is unusable: the
    // command is kept and the default timeout takes the place of "soon".
    QVERIFY(!n.configure(config));
    QVERIFY(n.isConfigured());
    QCOMPARE(n.timeout(), Notifier::defaultTimeoutMs);
    QCOMPARE(log.size(), 1);
    QVERIFY(log.first().first().toString().startsWith(u"NOTIFY_TIMEOUT \"soon\""_s));
}

QTEST_MAIN(tst_Notifier)
#include "tst_notifier.moc"

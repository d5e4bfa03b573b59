/*
 * Plays one case through the real main window against a relay and a simulated node started as
 * child processes, then compares what happened with the case's expectations. run() drives
 * everything in a fixed order: keys, relay, simulator, configuration, window, schedule, start,
 * comparison. Signals connected in watch() record progress in members while run() waits in
 * QTest::qWaitFor(), which keeps the event loop turning; outcome() later turns those members and
 * the window's widgets into text. A set-up failure ends in CannotRun, whereas differences found
 * afterwards are gathered and reported together as Mismatch.
 */
#include "caserunner.h"

#include "unifieddiff.h"

#include "core/configfile.h"
#include "core/optiontables.h"
#include "core/textutil.h"
#include "elements/xraydatabase.h"
#include "exec/execctrl.h"
#include "exec/prompt.h"
#include "log/logarea.h"
#include "mainwindow/body.h"
#include "mainwindow/runassistant.h"
#include "mainwindow/runjournal.h"
#include "relay/connectstat.h"
#include "relay/orvel.h"
#include "schedule/scheduleedit.h"
#include "schedule/scheduleline.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

namespace {

constexpr int startTimeoutMs = 20'000;
// Covers the time until the program is connected and sees the target ready, which run() awaits
// before it touches the run bar.
constexpr int readyTimeoutMs = 30'000;
constexpr int runTimeoutMs = 180'000;
constexpr int journalTimeoutMs = 20'000;
// Limits each child's kept output to its last 262144 characters, so a talkative process can't grow
// the string without end.
constexpr int maxOutputChars = 256 * 1024;

// Fast enough that a line of the golden schedules takes well under a second.
const QString defaultTimeScale = QStringLiteral("0.001");

// These names also become the key file names and the prefix that watch() looks for. run() spells
// out "/Kandor.key" and "/Belvin.key" itself, so a change here must be made there too.
const QString nodeName = QStringLiteral("Belvin");
const QString targetName = QStringLiteral("Kandor");

QString randomKey()
{
    QString key;
    // Four 32-bit numbers of 8 hex digits each make a key of 32 characters. The padding keeps the
    // length fixed: 0x1a2b becomes "00001a2b".
    for (int i = 0; i < 4; ++i)
        key += QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, u'0');
    return key;
}

bool writePrivateFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // write() may just fill a buffer, so flush() is part of the result; without it a full disk
    // could go unnoticed.
    return f.write(content) == content.size() && f.flush();
}

void appendCapped(QString &to, const QByteArray &bytes)
{
    to += QString::fromUtf8(bytes);
    if (to.size() > maxOutputChars)
        to = to.right(maxOutputChars);
}

QString lastLines(const QString &text, int n)
{
    QStringList lines = CaseFolder::splitLines(text);
    // With 50 lines and n = 40 this keeps the lines from index 10 on; a shorter text is returned
    // whole.
    if (lines.size() > n)
        lines = lines.mid(lines.size() - n);
    return lines.join(u'\n');
}

QStringList readJournal(const QString &path)
{
    QFile f(path);
    // A journal that doesn't exist yet reads as zero lines, which lets run() poll the path before
    // the simulator has created the file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return CaseFolder::splitLines(QString::fromUtf8(f.readAll()));
}

} // namespace

CaseRunner::CaseRunner(const CaseFolder &folder, const Programs &programs, QTextStream &out)
    : m_case(folder)
    , m_programs(programs)
    , m_out(out)
{
    m_relay.setProcessChannelMode(QProcess::MergedChannels);
    m_sim.setProcessChannelMode(QProcess::MergedChannels);
    // These slots run while events are processed. startRelay() and startSim() search the collected
    // strings, so their waits must keep the event loop running or the awaited text would not
    // arrive.
    connect(&m_relay, &QProcess::readyRead, this,
            [this] { appendCapped(m_relayOutput, m_relay.readAll()); });
    connect(&m_sim, &QProcess::readyRead, this,
            [this] { appendCapped(m_simOutput, m_sim.readAll()); });
}

CaseRunner::~CaseRunner()
{
    // run() leaves both children running, so they are stopped here. The simulator goes first,
    // while the relay it is connected to is still up.
    stopProcess(m_sim, QStringLiteral("kandor-sim"));
    stopProcess(m_relay, QStringLiteral("orvel-relay"));
}

void CaseRunner::stopProcess(QProcess &p, const QString &name)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    // A child that ignores terminate() holds things up for 5 s, and for at most another 5 s after
    // kill().
    if (!p.waitForFinished(5000)) {
        m_out << name << " did not stop on SIGTERM; killed\n";
        p.kill();
        p.waitForFinished(5000);
    }
}

// Returns the result so that callers can report and leave in one statement. The diagnostics read
// m_body, so run() must call this before it clears that pointer.
CaseRunner::Result CaseRunner::cannotRun(const QString &reason)
{
    m_out << "case " << m_case.name() << ": cannot run: " << reason << '\n';
    printDiagnostics();
    m_out.flush();
    return CannotRun;
}

bool CaseRunner::writeKeys(const QString &dir)
{
    if (!QDir().mkpath(dir))
        return false;
    // Each node gets a file of three fresh keys, one per line. The relay is given the whole
    // folder, while the simulator and the program under test are each given just their own file.
    for (const QString &node : {nodeName, targetName}) {
        QByteArray keys;
        for (int i = 0; i < 3; ++i)
            keys += randomKey().toLatin1() + '\n';
        if (!writePrivateFile(dir + u'/' + node + QStringLiteral(".key"), keys))
            return false;
    }
    return true;
}

bool CaseRunner::startRelay(const QString &keyDir)
{
    m_relay.start(m_programs.relay,
                  {QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                   QStringLiteral("0"), QStringLiteral("--keys"), keyDir});
    if (!m_relay.waitForStarted(startTimeoutMs))
        return false;
    // The relay prints the port it chose for --port 0.
    static const QRegularExpression listening(
        QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    (void)QTest::qWaitFor(
        [this] {
            // The second condition ends the wait early when the relay has died. The wait can
            // therefore succeed without a port, which is why the output is matched again below.
            return listening.match(m_relayOutput).hasMatch() ||
                   m_relay.state() == QProcess::NotRunning;
        },
        startTimeoutMs);
    const QRegularExpressionMatch m = listening.match(m_relayOutput);
    if (!m.hasMatch())
        return false;
    m_port = quint16(m.captured(1).toUInt());
    return m_port != 0;
}

bool CaseRunner::startSim(const QString &keyFile, const QString &dataDir, const QString &journal)
{
    QStringList args{QStringLiteral("--host"),       QStringLiteral("127.0.0.1"),
                     QStringLiteral("--port"),       QString::number(m_port),
                     QStringLiteral("--key"),        keyFile,
                     QStringLiteral("--data-dir"),   dataDir,
                     QStringLiteral("--journal"),    journal,
                     QStringLiteral("--time-scale"), defaultTimeScale};
    // The case's own options come last, so that its --time-scale wins.
    args += m_case.simArgs();
    m_sim.start(m_programs.sim, args);
    if (!m_sim.waitForStarted(startTimeoutMs))
        return false;
    (void)QTest::qWaitFor(
        [this] {
            return m_simOutput.contains(QLatin1String("Logged in")) ||
                   m_sim.state() == QProcess::NotRunning;
        },
        startTimeoutMs);
    // The wait also ends when the simulator exits, so the output decides: a process that stopped
    // without logging in counts as a failure.
    return m_simOutput.contains(QLatin1String("Logged in"));
}

bool CaseRunner::configure(const QString &workDir, const QString &keyFile)
{
    // Starts from an empty configuration, so settings read earlier can't leak into this case.
    config.clear();
    if (!config.readFile(m_case.configFile())) {
        m_out << "can't read " << m_case.configFile() << '\n';
        return false;
    }
    // Read after the case's own lines, so these win; the node names stay the defaults.
    const QString relayCfg = workDir + QStringLiteral("/relay.cfg");
    const QByteArray lines =
        QStringLiteral("ORVEL_IP 127.0.0.1\nORVEL_PORT %1\nKEY_ON_ORVEL \"%2\"\n"
                       "CONNECT_TO_ORVEL 1\n")
            .arg(m_port)
            .arg(keyFile)
            .toUtf8();
    if (!writePrivateFile(relayCfg, lines) || !config.readFile(relayCfg)) {
        m_out << "can't write " << relayCfg << '\n';
        return false;
    }
    // The tables are built from config, so this has to follow both readFile() calls; otherwise
    // they would miss the relay lines.
    buildOptionTables(config);
    // run() has changed the current folder by now, so a relative elementTable path would be looked
    // up in the working folder.
    if (!xrayDataBase.readDataFile(m_programs.elementTable)) {
        m_out << "can't read the element table " << m_programs.elementTable << '\n';
        return false;
    }
    return true;
}

// As the Load button does: the file dialog opened for loading, the file chosen in it.
bool CaseRunner::loadSchedule(Body &body)
{
    body.loadSchedule();
    QFileDialog *dialog = body.scheduleFileDialog();
    dialog->selectFile(m_case.scheduleFile());
    // accept() is what the dialog's Open button calls; QFileDialog keeps it protected.
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    dialog->hide();
    // The direct call above has returned by now, so the schedule can be tested at once. An empty
    // schedule is the sign of failure here.
    return !body.schedule().isEmpty();
}

void CaseRunner::watch(Body &body)
{
    const QString prefix = nodeName + u'>' + targetName;
    // The character after the prefix must be a dot or a space, so "Belvin>Kandor2 ..." is not
    // counted. The size test guards at() against a line that ends with the prefix. The total tells
    // run() how many journal lines to wait for.
    auto count = [this, prefix](const QString &line) {
        // "Belvin>Kandor.remote ..." or "Belvin>Kandor ..."; a refused send is not a line.
        if (line.startsWith(prefix) && line.size() > prefix.size() &&
            (line.at(prefix.size()) == u'.' || line.at(prefix.size()) == u' '))
            ++m_sentToTarget;
    };
    connect(body.relay(), &Orvel::sendingAskToOrvel, this, count);
    connect(body.relay(), &Orvel::sendingAnsToOrvel, this, count);
    connect(body.executor(), &Exec::executing, this, [this, &body](int idx) {
        m_lastLine = idx;
        // idx counts from 0 and the case file from 1: "stop-after-line = 3" clicks the button when
        // idx 2 starts, so the request is made while that line is executing.
        if (idx + 1 == m_stopAfterLine)
            body.findChild<QPushButton *>(QStringLiteral("StopAfterLine"))->click();
    });
    connect(body.executor(), &Exec::finished, this, [this](bool ok) {
        m_done = true;
        m_finishedOk = ok;
    });
    // Queued: a prompt is clicked once the window that raised it has finished adding it.
    connect(body.prompts(), &Prompter::changedMsgs, this, &CaseRunner::acknowledgePrompts,
            Qt::QueuedConnection);
}

void CaseRunner::acknowledgePrompts()
{
    // A queued call can still arrive after run() has cleared m_body.
    if (!m_body)
        return;
    const QList<Prompt *> open = m_body->prompts()->prompts();
    for (Prompt *p : open) {
        auto *ok = p->findChild<QPushButton *>(QStringLiteral("PromptOk"));
        if (!ok)
            continue;
        // Noted before the click, since the prompt may be gone afterwards. The list of types later
        // answers the "prompts" key, in the order of clicking.
        m_promptTypes << QString::number(int(p->type()));
        ok->click();
    }
}

// Gives the actual value for a key of expected-result as text, which run() compares character for
// character. Separators matter: prompts are joined as "1,2" but failed lines as "2, 5". Several
// branches read widgets, so call it while m_body is set; without a body they fall back to fixed or
// empty text.
QString CaseRunner::outcome(const QString &key) const
{
    if (key == QLatin1String("finished"))
        return m_done ? (m_finishedOk ? QStringLiteral("true") : QStringLiteral("false"))
                      : QStringLiteral("(not finished)");
    if (key == QLatin1String("last-line"))
        return m_lastLine < 0 ? QStringLiteral("-") : QString::number(m_lastLine + 1);
    if (key == QLatin1String("last-line-style")) {
        // value() yields a null pointer for an index outside the schedule, which covers the
        // negative m_lastLine of a run that executed no line.
        ScheduleLine *line = m_body ? m_body->schedule().value(m_lastLine) : nullptr;
        return line ? m_body->editorOf(line)->styleSheet() : QStringLiteral("(no line ran)");
    }
    if (key == QLatin1String("prompts"))
        return m_promptTypes.join(u',');
    if (key == QLatin1String("error-message"))
        return m_body ? m_body->executor()->ctrl()->errMsg().trimmed() : QString();
    if (key == QLatin1String("current-no") || key == QLatin1String("stage")) {
        const char *name = key == QLatin1String("stage") ? "StageName" : "CurrentNo";
        auto *edit = m_body ? m_body->findChild<QLineEdit *>(QLatin1String(name)) : nullptr;
        return edit ? edit->text() : QString();
    }
    if (key == QLatin1String("failed-lines")) {
        QStringList failed;
        const QList<ScheduleLine *> lines = m_body ? m_body->schedule() : QList<ScheduleLine *>();
        for (int i = 0; i < lines.size(); ++i) {
            // A line counts as failed by the colour of its editor. The style sheet must match this
            // string exactly, so a change of the colour or even its spacing in the window would
            // empty the list.
            if (m_body->editorOf(lines.at(i))->styleSheet() ==
                QLatin1String("background-color: rgb(255, 192, 192);"))
                failed << QString::number(i + 1);
        }
        return failed.join(QStringLiteral(", "));
    }
    if (key == QLatin1String("run-journal"))
        return runJournalOutcomes();
    // Counts the files directly in the folder that the simulator received as --data-dir;
    // subfolders are not searched.
    if (key == QLatin1String("data-files"))
        return QString::number(QDir(m_dataDir).entryList(QDir::Files).size());
    return QString();
}

// "line outcome" of every row of today's run journal, in order.
QString CaseRunner::runJournalOutcomes() const
{
    if (!m_body)
        return QString();
    QFile f(m_body->runAssistant()->journal()->filePath(QDate::currentDate()));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("(no run journal)");
    QStringList rows;
    const QStringList lines = CaseFolder::splitLines(QString::fromUtf8(f.readAll()));
    // Starts at 1 because the first line of the file is not reported as a row.
    for (int i = 1; i < lines.size(); ++i) {
        QStringList fields;
        QString rest = lines.at(i);
        while (!rest.isEmpty()) {
            QString field;
            // Each call takes one item off the front and returns the remainder, until nothing is
            // left.
            rest = readCsvItem(rest, field);
            fields << field;
        }
        // Takes the third and the eighth field: "4" and "ok" there would give "4 ok". value()
        // supplies an empty string when a row is too short.
        rows << fields.value(2) + u' ' + fields.value(7);
    }
    return rows.join(QStringLiteral(", "));
}

void CaseRunner::printDiagnostics() const
{
    // Before the window exists only the output of the child processes can be shown, so this also
    // serves early failures.
    if (m_body) {
        const LogArea *log = m_body->logWindow();
        QString text;
        // QPlainTextEdit and QTextEdit are unrelated classes in Qt, so each needs its own search.
        if (auto *edit = log->findChild<QPlainTextEdit *>())
            text = edit->toPlainText();
        else if (auto *rich = log->findChild<QTextEdit *>())
            text = rich->toPlainText();
        m_out << "---- Tolvane log (last lines)\n" << lastLines(text, 40) << '\n';
        m_out << "---- status: stage [" << outcome(QStringLiteral("stage")) << "], line ["
              << outcome(QStringLiteral("current-no")) << "], error ["
              << outcome(QStringLiteral("error-message")) << "]\n";
    }
    if (!m_relayOutput.isEmpty())
        m_out << "---- orvel-relay output (last lines)\n" << lastLines(m_relayOutput, 20) << '\n';
    if (!m_simOutput.isEmpty())
        m_out << "---- kandor-sim output (last lines)\n" << lastLines(m_simOutput, 30) << '\n';
}

// Returns CannotRun when the set-up fails, Mismatch when any check found a problem, and Passed
// otherwise.
CaseRunner::Result CaseRunner::run()
{
    // Declared before the Body, so the window is destroyed before the folder is removed.
    QTemporaryDir work;
    if (!work.isValid())
        return cannotRun(QStringLiteral("no temporary folder: %1").arg(work.errorString()));
    if (qEnvironmentVariableIsSet("TOLVANE_E2E_KEEP")) {
        // The variable only has to be set; its value is not looked at.
        work.setAutoRemove(false);
        m_out << "case " << m_case.name() << ": working folder " << work.path() << '\n';
    }
    const QString keyDir = work.filePath(QStringLiteral("keys"));
    const QString journal = work.filePath(QStringLiteral("journal.txt"));
    m_dataDir = work.filePath(QStringLiteral("data"));
    if (!writeKeys(keyDir) || !QDir().mkpath(m_dataDir))
        return cannotRun(QStringLiteral("can't write into %1").arg(work.path()));

    // The relay has to come first, because the simulator needs the port it reports.
    if (!startRelay(keyDir))
        return cannotRun(QStringLiteral("orvel-relay (%1) did not start listening: %2")
                             .arg(m_programs.relay, m_relay.errorString()));
    if (!startSim(keyDir + QStringLiteral("/Kandor.key"), m_dataDir, journal))
        return cannotRun(
            QStringLiteral("kandor-sim (%1) did not log in to the relay").arg(m_programs.sim));

    // Whatever the program writes next to itself (the relay history) stays in the work folder.
    QDir::setCurrent(work.path());
    // Block-definition files of the case, named in its schedule relative to that folder.
    const QDir caseDir(m_case.dir());
    // The case folder's path is absolute and so still holds after the change of folder.
    // QFile::copy() doesn't overwrite; a name already present would end the run here.
    for (const QString &prm : caseDir.entryList({QStringLiteral("*.prm")}, QDir::Files)) {
        if (!QFile::copy(caseDir.filePath(prm), work.filePath(prm)))
            return cannotRun(QStringLiteral("can't copy %1 into %2").arg(prm, work.path()));
    }
    if (!configure(work.path(), keyDir + QStringLiteral("/Belvin.key")))
        return cannotRun(QStringLiteral("configuration failed"));

    Body body;
    // The Body is local while the runner lives on, so every return from here on must clear m_body
    // first. The signals are connected before the schedule is loaded, so nothing from the run is
    // missed.
    m_body = &body;
    watch(body);
    body.show();

    if (!loadSchedule(body)) {
        const Result r = cannotRun(QStringLiteral("schedule.csv gave no schedule lines"));
        m_body = nullptr;
        return r;
    }
    const QList<ScheduleLine *> &lines = body.schedule();
    for (int n : m_case.uncheckedLines()) {
        // As the operator does it, with the line's own box.
        auto *exec =
            n <= lines.size()
                ? body.editorOf(lines.at(n - 1))->findChild<QCheckBox *>(QStringLiteral("Exec"))
                : nullptr;
        if (!exec) {
            const Result r =
                cannotRun(QStringLiteral("unchecked names line %1, the schedule has %2")
                              .arg(n)
                              .arg(lines.size()));
            m_body = nullptr;
            return r;
        }
        exec->setChecked(false);
    }

    Result result = Passed;
    QStringList problems;
    const bool ready = QTest::qWaitFor(
        [&body] {
            return body.relay()->connectionState() == ConnectStat::Connected &&
                   body.executor()->isTargetReady();
        },
        readyTimeoutMs);
    // Not being ready is recorded rather than returned, so the journal and the expected results
    // are still compared and reported with it.
    if (!ready) {
        problems << QStringLiteral("Tolvane did not see %1 ready within %2 s")
                        .arg(targetName)
                        .arg(readyTimeoutMs / 1000);
    } else {
        // Applied in file order, so the last of several equal keys wins. Any value but "1" clears
        // the box, and a stop line that isn't a number becomes 0, which matches no line. For
        // "finish-by = 90" at 10:15:00 the text is "10:16:30"; past midnight the clock time wraps.
        for (const auto &[key, value] : m_case.runBar()) {
            if (key == QLatin1String("skip-failed-lines"))
                body.findChild<QCheckBox *>(QStringLiteral("SkipFailedLines"))
                    ->setChecked(value == QLatin1String("1"));
            else if (key == QLatin1String("stop-after-line"))
                m_stopAfterLine = value.toInt();
            else if (key == QLatin1String("finish-by"))
                // Seconds from now, typed as the clock time they give.
                body.findChild<QLineEdit *>(QStringLiteral("FinishBy"))
                    ->setText(QTime::currentTime()
                                  .addSecs(value.toInt())
                                  .toString(QStringLiteral("hh:mm:ss")));
        }
        body.findChild<QPushButton *>(QStringLiteral("Go"))->click();
        // A short run may already be over when click() returns, so m_done counts as started too.
        if (!body.executor()->running() && !m_done) {
            problems << QStringLiteral("\"Start\" did not start the run: %1")
                            .arg(outcome(QStringLiteral("error-message")));
        } else if (!QTest::qWaitFor([this] { return m_done; }, runTimeoutMs)) {
            // The run is not stopped at this point, so the "finished" key then reads "(not
            // finished)".
            problems << QStringLiteral("the run did not end within %1 s").arg(runTimeoutMs / 1000);
        }
    }

    // Every line sent to the node has reached its journal once the journal is that long.
    (void)QTest::qWaitFor([&] { return readJournal(journal).size() >= m_sentToTarget; },
                          journalTimeoutMs);
    // The result of the wait is ignored on purpose: a journal that stayed too short is compared as
    // it is, and the diff shows which lines are absent.
    const QStringList received = readJournal(journal);
    const QString diff = UnifiedDiff::diff(m_case.expectedJournal(), received,
                                           m_case.name() + QStringLiteral("/expected-journal.txt"),
                                           QStringLiteral("journal received by kandor-sim"));
    if (!diff.isEmpty())
        problems << QStringLiteral("the journal differs from the expectation:\n") + diff;

    for (const auto &[key, expected] : m_case.expectedResult()) {
        // Trimmed because readPairs() trims the expected value as well; otherwise spaces at the
        // ends would count as a difference.
        const QString actual = outcome(key).trimmed();
        if (actual != expected)
            problems << QStringLiteral("expected-result: %1: expected [%2], got [%3]")
                            .arg(key, expected, actual);
    }

    if (problems.isEmpty()) {
        m_out << "case " << m_case.name() << ": passed (" << received.size() << " journal lines)\n";
    } else {
        result = Mismatch;
        m_out << "case " << m_case.name() << ": FAILED\n";
        for (const QString &p : std::as_const(problems))
            m_out << "* " << p << '\n';
        // Reads the log and status fields through m_body, so it must run before the pointer is
        // cleared below.
        printDiagnostics();
    }
    m_out.flush();
    m_body = nullptr;
    return result;
}

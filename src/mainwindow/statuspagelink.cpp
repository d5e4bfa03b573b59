/*
 * Turns signals of the executor, the prompts, the relay and the log into one snapshot that the
 * HTTP server reads. Events change small pieces at once, while the table of lines and the
 * countdown are rebuilt by refresh(), at the start of a line, at the end of a run and on each
 * status request. Line states are kept beside the schedule, keyed by line pointer, so they follow
 * a line when its position changes. The snapshot is fed whether or not a server runs.
 */
#include "mainwindow/statuspagelink.h"

#include "core/configfile.h"
#include "core/fileutil.h"
#include "exec/exec.h"
#include "exec/prompter.h"
#include "log/logarea.h"
#include "mainwindow/body.h"
#include "mainwindow/runassistant.h"
#include "relay/connectstat.h"
#include "relay/orvel.h"
#include "schedule/scheduleline.h"
#include "statuspage/statusserver.h"

#include <QFile>

namespace {

// Positions in ScheduleLine::toStringList(), which counts from 0.
enum Field {
    HolderField = ScheduleLine::RecHolderNo - 1,
    SampleField = ScheduleLine::RecSampleId - 1,
    ElementField = ScheduleLine::RecElement - 1,
    EdgeField = ScheduleLine::RecEdge - 1,
    ScanField = ScheduleLine::RecScanType - 1
};

// The most journal text the API sends: a night's run is a few hundred rows.
constexpr qint64 maxJournalBytes = 8 * 1024 * 1024;

} // namespace

StatusPageLink::StatusPageLink(Body *body)
    : QObject(body)
    , m_body(body)
    , m_overheads(RunEstimate::Overheads::fromConfig())
{
    Exec *exec = body->executor();
    connect(exec, &Exec::executing, this, &StatusPageLink::noticedExecuting);
    connect(exec, &Exec::finished, this, &StatusPageLink::noticedExecFinished);
    connect(exec, &Exec::currentStage, this, &StatusPageLink::noticedStage);
    connect(exec, &Exec::newPrompt, this, &StatusPageLink::noticedPrompt);
    connect(body->prompts(), &Prompter::stat, this, &StatusPageLink::noticedPrompterStat);
    // These marks go into m_lineStates only and reach the snapshot with the next refresh().
    // noticedExecuting() relies on them: a line marked here is no longer "running", so it is not
    // turned into "done" when the next one starts.
    connect(exec, &Exec::lineFailed, this,
            [this](int idx) { markLine(idx, QStringLiteral("failed")); });
    connect(exec, &Exec::lineNotStarted, this,
            [this](int idx) { markLine(idx, QStringLiteral("skipped")); });

    QList<StatusSnapshot::Flag> flags;
    if (ExecCtrl *ctrl = exec->ctrl()) {
        // Flags are appended in enum order, so a flag's position in the list equals its number.
        // noticedFlag() and the relabelling in refresh() both address flags by that position.
        for (int f = 0; f < ExecCtrl::FlagCount; ++f) {
            const auto flag = ExecCtrl::Flag(f);
            flags.append({QLatin1String(ExecCtrl::flagName(flag)), ExecCtrl::flagText(flag),
                          ctrl->flag(flag)});
        }
        connect(ctrl, &ExecCtrl::flagChanged, this, &StatusPageLink::noticedFlag);
    }
    m_snapshot.setFlags(flags);

    if (Orvel *relay = body->relay()) {
        if (ConnectStat *stat = relay->connectStat()) {
            // The signal reports later changes only, so the present state is copied first.
            m_snapshot.setRelayState(stat->state());
            connect(stat, &ConnectStat::stateChanged, &m_snapshot, &StatusSnapshot::setRelayState);
        }
    }
    if (LogArea *log = body->logWindow())
        connect(log, &LogArea::logged, this, &StatusPageLink::noticedLog);

    startServer();
}

StatusPageLink::~StatusPageLink()
{
    // The server has no parent and holds a pointer to m_snapshot and a callback into this object.
    // Deleting it here, before the members are destroyed, keeps both valid for as long as it
    // exists.
    delete m_server;
    m_server = nullptr;
}

void StatusPageLink::startServer()
{
    const QString portText = config.value(QStringLiteral("STATUS_HTTP_PORT"), QStringLiteral("0"));
    bool ok = false;
    const int port = portText.trimmed().toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        m_body->logLine(
            tr("No status page: STATUS_HTTP_PORT \"%1\" is not a port number.").arg(portText),
            Qt::red);
        return;
    }
    // Port 0, the default, means that no page is wanted, so nothing is logged.
    if (port == 0)
        return;

    const QString addressText =
        config.value(QStringLiteral("STATUS_HTTP_ADDRESS"), QStringLiteral("127.0.0.1")).trimmed();
    QHostAddress address;
    if (addressText.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        address = QHostAddress::LocalHost;
    else if (!address.setAddress(addressText)) {
        m_body->logLine(
            tr("No status page: STATUS_HTTP_ADDRESS \"%1\" is not an IP address.").arg(addressText),
            Qt::red);
        return;
    }

    const StatusAccess::TokenFile token =
        StatusAccess::readTokenFile(config.value(QStringLiteral("STATUS_HTTP_TOKEN_FILE")));
    // A token file that gives an error prevents the start; the page is not offered without the
    // token that was asked for.
    if (!token.error.isEmpty()) {
        m_body->logLine(tr("No status page: %1.").arg(token.error), Qt::red);
        return;
    }

    auto *server = new StatusServer(&m_snapshot);
    server->access().setToken(token.token);
    server->setJournalSource([this] { return journalCsv(); });
    // The schedule and the countdown are read when someone asks, not all night long.
    connect(server, &StatusServer::statusRequested, this, &StatusPageLink::refresh);
    // m_server is set only after listening has succeeded, so server() stays null on failure. The
    // error text is read before the server is deleted.
    if (!server->start(address, quint16(port))) {
        m_body->logLine(tr("No status page: cannot listen on %1 port %2: %3.")
                            .arg(addressText)
                            .arg(port)
                            .arg(server->errorString()),
                        Qt::red);
        delete server;
        return;
    }
    m_server = server;
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                             : address.toString();
    m_body->logLine(tr("Status page at http://%1:%2/ (read-only; open it once with ?token= and the "
                       "token of the token file).")
                        .arg(host)
                        .arg(server->port()),
                    Qt::blue);
}

void StatusPageLink::refresh()
{
    const QList<ScheduleLine *> &lines = m_body->schedule();
    const QList<double> seconds = RunEstimate::lineSeconds(lines, m_overheads, 0);
    QList<StatusSnapshot::Line> out;
    out.reserve(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const ScheduleLine *line = lines.at(i);
        const QStringList f = line->toStringList();
        StatusSnapshot::Line l;
        l.number = i + 1;
        l.holder = f.value(HolderField);
        l.sample = f.value(SampleField);
        l.element = f.value(ElementField);
        l.edge = f.value(EdgeField);
        l.scanType = f.value(ScanField);
        // An unchecked line will not be run, so it shows no duration. Its state is "skipped"
        // unless this run recorded another one; a checked line without a record is "pending".
        const bool checked = RunEstimate::isChecked(line);
        l.estimatedSeconds = checked ? seconds.value(i) : 0;
        l.estimated = checked ? RunEstimate::duration(l.estimatedSeconds) : QString();
        l.state = m_lineStates.value(line, checked ? QStringLiteral("pending")
                                                   : QStringLiteral("skipped"));
        l.colour = line == m_colouredLine ? m_colour : QStringLiteral("none");
        out.append(l);
    }
    m_snapshot.setLines(out);

    // Labels in the language the program speaks now, as the page's other texts.
    QList<StatusSnapshot::Flag> flags = m_snapshot.flags();
    for (int f = 0; f < flags.size(); ++f)
        flags[f].label = ExecCtrl::flagText(ExecCtrl::Flag(f));
    m_snapshot.setFlags(flags);
    updateProgress();
}

void StatusPageLink::updateProgress()
{
    StatusSnapshot::Progress p;
    if (RunAssistant *assistant = m_body->runAssistant()) {
        const RunProgress &progress = assistant->progress();
        p.active = progress.active();
        p.done = progress.done();
        p.total = progress.total();
        // Outside a run the remaining time and the finish time keep their defaults; only the
        // counts are passed on.
        if (p.active) {
            const QDateTime now = QDateTime::currentDateTime();
            p.remainingSeconds = progress.remainingSeconds(now);
            p.remaining = RunEstimate::duration(p.remainingSeconds);
            // The cap of 1e9 seconds, about 31 years, keeps the conversion to an integer and the
            // resulting date within range however large the estimates are.
            p.finishAt = now.addSecs(qint64(qMin(p.remainingSeconds, 1e9)));
        }
    }
    m_snapshot.setProgress(p);
}

void StatusPageLink::updateRunState()
{
    // The prompt text and the number of open prompts come by separate signals, so both are stored
    // and combined here. The text is shown only while the count is above 0. After the run has
    // ended a late prompt signal changes nothing, and the final state stays on the page.
    if (m_running) {
        m_snapshot.setPrompt(m_openPrompts > 0 ? m_prompt : QString());
        m_snapshot.setRunState(m_openPrompts > 0 ? StatusSnapshot::RunState::Waiting
                                                 : StatusSnapshot::RunState::Running);
    }
}

void StatusPageLink::noticedExecuting(int idx)
{
    const QList<ScheduleLine *> &lines = m_body->schedule();
    if (!m_running) {
        // A run (or a resume) starts here: this line and the ones after it run again, the
        // ones before keep what they reached.
        m_running = true;
        m_runningLine = nullptr;
        for (int i = qMax(idx, 0); i < lines.size(); ++i)
            m_lineStates.remove(lines.at(i));
        bool fromTheTop = true;
        for (int i = 0; i < idx && i < lines.size(); ++i)
            fromTheTop = fromTheTop && !RunEstimate::isChecked(lines.at(i));
        if (fromTheTop || !m_runStartDay.isValid())
            m_runStartDay = QDate::currentDate();
    }
    // The line before ended well unless it was marked otherwise.
    if (m_runningLine && m_lineStates.value(m_runningLine) == QLatin1String("running"))
        m_lineStates.insert(m_runningLine, QStringLiteral("done"));
    // A position outside the schedule gives null: no line is then coloured, and the current line
    // is sent empty.
    const ScheduleLine *line = idx >= 0 && idx < lines.size() ? lines.at(idx) : nullptr;
    m_runningLine = line;
    m_colouredLine = line;
    m_colour = QStringLiteral("running");

    StatusSnapshot::Current current;
    if (line) {
        m_lineStates.insert(line, QStringLiteral("running"));
        const QStringList f = line->toStringList();
        current.number = idx + 1;
        current.sample = f.value(SampleField);
        current.element = f.value(ElementField);
        current.edge = f.value(EdgeField);
        current.scanType = f.value(ScanField);
    }
    m_snapshot.setCurrent(current);
    updateRunState();
    refresh();
}

void StatusPageLink::noticedExecFinished(bool ok)
{
    // The executor reports the operator's Stop as a normal end; the window knows better.
    const bool stopped = m_body->stoppedByOperator();
    StatusSnapshot::RunState state = StatusSnapshot::RunState::Finished;
    QString lineState = QStringLiteral("done");
    // Stop is tested before ok because a stopped run also arrives with ok set.
    if (stopped) {
        state = StatusSnapshot::RunState::Stopped;
        lineState = QStringLiteral("stopped");
    } else if (!ok) {
        state = StatusSnapshot::RunState::Failed;
        lineState = QStringLiteral("failed");
    }
    if (m_runningLine) {
        // After a normal end, a line that was already marked "failed" keeps that mark; a stop or a
        // failed run overwrites it.
        if (m_lineStates.value(m_runningLine) == QLatin1String("running") || !ok || stopped)
            m_lineStates.insert(m_runningLine, lineState);
        m_colour = ok && !stopped ? QStringLiteral("finished") : QStringLiteral("failed");
    }
    // m_colouredLine is left alone, so the last line keeps its final colour on the page until
    // another run starts. Clearing m_running also closes updateRunState() to later prompt signals.
    m_runningLine = nullptr;
    m_running = false;
    m_snapshot.setCurrent(StatusSnapshot::Current());
    m_snapshot.setPrompt(QString());
    m_snapshot.setRunState(state);
    refresh();
}

void StatusPageLink::markLine(int idx, const QString &state)
{
    const QList<ScheduleLine *> &lines = m_body->schedule();
    if (idx >= 0 && idx < lines.size())
        m_lineStates.insert(lines.at(idx), state);
}

void StatusPageLink::noticedStage(const QString &stage)
{
    m_snapshot.setStage(stage);
}

void StatusPageLink::noticedPrompt(const QString &msg, PromptType)
{
    m_prompt = msg;
    updateRunState();
}

void StatusPageLink::noticedPrompterStat(int count)
{
    m_openPrompts = count;
    updateRunState();
}

void StatusPageLink::noticedFlag(ExecCtrl::Flag flag, bool on)
{
    m_snapshot.setFlag(int(flag), on);
}

void StatusPageLink::noticedLog(const QString &msg, const QColor &colour)
{
    // Stamped as the log window stamps it.
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yy/MM/dd hh:mm:ss.zzz: "));
    m_snapshot.addLog(stamp + msg, colour.name(QColor::HexRgb));
}

QByteArray StatusPageLink::journalCsv() const
{
    // A temporary journal object, used only to build file names in the directory where the run's
    // own journal writes.
    RunJournal journal;
    if (RunAssistant *assistant = m_body->runAssistant())
        journal.setDirectory(assistant->journalDirectory());
    const QDate today = QDate::currentDate();
    // Without a known start, or with one in the future after the clock was set back, only today's
    // file is sent.
    QDate day = m_runStartDay.isValid() && m_runStartDay <= today ? m_runStartDay : today;
    // A run of more than a few days is not the night's run; its first days are left out.
    if (day.daysTo(today) > 7)
        day = today.addDays(-7);
    QByteArray out = RunJournal::header().toUtf8();
    if (!out.endsWith('\n'))
        out += '\n';
    for (; day <= today; day = day.addDays(1)) {
        const QString path = journal.filePath(day);
        QFile file;
        QString why;
        // A day without a readable file is passed over, since a run need not have ended a line on
        // every day it spans.
        if (!openPlainFile(file, path, QIODevice::ReadOnly, why))
            continue;
        // The limit covers the whole answer, so each file may use only what the earlier ones left.
        // The break below ends the loop before that rest can reach 0.
        QByteArray text = file.read(maxJournalBytes - out.size());
        // Every file begins with the header line, already sent.
        const qsizetype firstBreak = text.indexOf('\n');
        // A file without a line break holds no complete header, let alone a row, and adds nothing.
        text = firstBreak < 0 ? QByteArray() : text.mid(firstBreak + 1);
        out += text;
        if (out.size() >= maxJournalBytes)
            break;
    }
    return out;
}

/*
 * Gathers what is known about a run while it goes on and turns its end into one external process
 * with the placeholders filled in. watch() feeds the run slots from the main window's signals;
 * runEnded() only schedules dispatchEnd(), which picks the message and calls notify(). A process
 * that ends or cannot start leaves through release() and is reported by programDone(). Without a
 * program from configure() or setCommand(), notify() does nothing.
 */
#include "mainwindow/notifier.h"

#include <QProcess>
#include <QTimer>

#include "core/configfile.h"
#include "core/textutil.h"
#include "exec/exec.h"
#include "exec/execctrl.h"
#include "log/logarea.h"
#include "mainwindow/body.h"
#include "relay/orvel.h"
#include "schedule/scheduleline.h"

Q_LOGGING_CATEGORY(lcNotify, "tolvane.notify")

namespace {

// What a failing program printed last is worth showing; the rest is dropped as it comes.
constexpr qsizetype outputTail = 400;

// Key of a dynamic property on the QProcess itself, so the output kept for a program disappears
// together with it.
const char *const outputProperty = "notifierOutput";

} // namespace

Notifier::Notifier(QObject *parent)
    : QObject(parent)
{
}

Notifier::~Notifier()
{
    // A program still running is killed by its QProcess; none of them may report to us now.
    for (QProcess *p : std::as_const(m_processes))
        p->disconnect(this);
}

// No NOTIFY_COMMAND is a valid setup: the result is true and the time-out is not even read. A bad
// NOTIFY_TIMEOUT gives false but leaves the command set, so notifications still go out with the
// earlier time-out.
bool Notifier::configure(const ConfigFile &cfg)
{
    const QStringList commands = cfg.values(QStringLiteral("NOTIFY_COMMAND"));
    if (commands.isEmpty())
        return true;
    QString error;
    if (!setCommand(commands.last(), &error)) {
        emit log(tr("NOTIFY_COMMAND: %1 No notification is sent.").arg(error), QColor(Qt::red));
        return false;
    }
    const QString timeoutText = cfg.value(QStringLiteral("NOTIFY_TIMEOUT"));
    if (!timeoutText.isEmpty()) {
        bool ok = false;
        const double secs = timeoutText.toDouble(&ok);
        if (!ok || !(secs > 0) || secs > 24 * 3600) {
            emit log(tr("NOTIFY_TIMEOUT \"%1\" (%2) is not a number of seconds more than 0 and at "
                        "most 86400; %3 s are used.")
                         .arg(timeoutText, cfg.origin(QStringLiteral("NOTIFY_TIMEOUT")))
                         .arg(m_timeoutMs / 1000),
                     QColor(Qt::red));
            return false;
        }
        m_timeoutMs = int(secs * 1000);
    }
    return true;
}

void Notifier::watch(Body *body)
{
    // Signals are not stored: a line that configure() emits before this connection is made does
    // not travel through it.
    connect(this, &Notifier::log, body->logWindow(), &LogArea::log);
    connect(body, &Body::startExec, this, &Notifier::runStarting);
    Exec *exec = body->executor();
    // idx counts from 0 while lineNo counts from 1. When no line is found at idx, the number is
    // still recorded and the sample and file stay empty.
    connect(exec, &Exec::executing, this, [this, body](int idx) {
        const ScheduleLine *line = body->schedule().value(idx);
        lineStarted(idx + 1, line ? line->sampleId() : QString(),
                    line ? line->dataFile() : QString());
    });
    // The operator's Stop reaches us as a normal end while the window still knows of it.
    connect(exec, &Exec::finished, this, [this, body](bool ok) {
        // Copied while the signal is handled, because dispatchEnd() reads it on a later pass of
        // the event loop.
        m_endReason = body->executor()->endReason();
        runEnded(ok, body->stoppedByOperator(), body->executor()->ctrl()->errMsg());
    });
    // Only a raised flag carries a reason; a lowered one is ignored and does not erase a reason
    // already noted.
    connect(body, &Body::setErrStartingXAFSMeas, this, [this](bool f, const QString &msg) {
        if (f)
            errorNoted(msg);
    });
    connect(body, &Body::setErrSHolderMove, this, [this](bool f, const QString &msg) {
        if (f)
            errorNoted(tr("The sample holder could not be moved: %1").arg(msg.trimmed()));
    });
    connect(body->relay(), &Orvel::orvelIsNotReady, this,
            [this] { errorNoted(tr("The connection to Orvel is closed.")); });
}

bool Notifier::setCommand(const QString &commandLine, QString *error)
{
    // Cleared before parsing, so a command line that names no program leaves the notifier
    // unconfigured even if an earlier one worked.
    m_program.clear();
    m_arguments.clear();
    QStringList items;
    QString rest = commandLine;
    // An empty quoted item ("") is an argument of its own; only blanks end the list.
    while (!rest.trimmed().isEmpty()) {
        QString item;
        rest = nextItem(rest, item);
        items << item;
    }
    if (items.isEmpty() || items.first().trimmed().isEmpty()) {
        if (error)
            *error = tr("no program is named.");
        return false;
    }
    // The first item leaves the list as the program, so for the line: send -s "a b" the program is
    // send and the arguments are -s and a b.
    m_program = items.takeFirst();
    m_arguments = items;
    return true;
}

QString Notifier::outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Finished:
        return QStringLiteral("finished");
    case Outcome::Failed:
        return QStringLiteral("failed");
    case Outcome::Stopped:
        return QStringLiteral("stopped");
    }
    return QString();
}

// Walks the argument once from left to right and writes values straight to the result. With lineNo
// 7, "{{line} {line}" becomes "{line} 7": the doubled brace gives one literal brace, "line}" is
// copied as plain text, and only the second marker is replaced.
QString Notifier::expandArgument(const QString &argument, const Event &event)
{
    const struct
    {
        QLatin1StringView name;
        QString value;
    } fields[] = {
        {QLatin1StringView("{outcome}"), outcomeName(event.outcome)},
        {QLatin1StringView("{line}"), event.lineNo > 0 ? QString::number(event.lineNo) : QString()},
        {QLatin1StringView("{sample}"), event.sampleId},
        {QLatin1StringView("{file}"), event.dataFile},
        {QLatin1StringView("{message}"), event.message},
    };
    QString out;
    out.reserve(argument.size());
    qsizetype i = 0;
    while (i < argument.size()) {
        if (argument.at(i) != u'{') {
            out += argument.at(i++);
            continue;
        }
        // Tested before the names and skipping both braces; otherwise the second brace of
        // "{{line}" would begin a placeholder.
        if (QStringView(argument).mid(i).startsWith(u"{{")) {
            out += u'{';
            i += 2;
            continue;
        }
        bool replaced = false;
        for (const auto &f : fields) {
            if (QStringView(argument).mid(i).startsWith(f.name)) {
                out += f.value;
                i += f.name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += argument.at(i++);
    }
    return out;
}

// One argument in gives one argument out: a value with blanks is not split, and an empty value
// still holds its position.
QStringList Notifier::expandArguments(const QStringList &arguments, const Event &event)
{
    QStringList out;
    out.reserve(arguments.size());
    for (const QString &a : arguments)
        out << expandArgument(a, event);
    return out;
}

// ---- the run as the main window sees it

void Notifier::runStarting()
{
    // Forgets the previous run's line and reason, and lets a failing program be logged in red once
    // more.
    m_inRun = true;
    m_failureLogged = false;
    m_current = Event();
    m_noted.clear();
}

void Notifier::lineStarted(int lineNo, const QString &sampleId, const QString &dataFile)
{
    m_current.lineNo = lineNo;
    m_current.sampleId = sampleId;
    m_current.dataFile = dataFile;
    // The run went on past whatever was noted before, so that cannot be the reason for its end.
    m_noted.clear();
}

void Notifier::errorNoted(const QString &message)
{
    // An end that is waiting counts as well: the error may arrive between runEnded() and
    // dispatchEnd(). The latest message replaces an earlier one, and blank ones are ignored.
    if ((m_inRun || m_endPending) && !message.trimmed().isEmpty())
        m_noted = message.trimmed();
}

void Notifier::runEnded(bool ok, bool stoppedByOperator, const QString &panelMessage)
{
    m_end = m_current;
    // The operator's stop is tested first, since such a run can also report ok.
    m_end.outcome = stoppedByOperator ? Outcome::Stopped : ok ? Outcome::Finished : Outcome::Failed;
    m_panelMessage = panelMessage.trimmed();
    m_inRun = false;
    // A second end before the dispatch replaces the stored event but starts no second timer, so
    // one notification goes out, with the newer data.
    if (m_endPending)
        return;
    m_endPending = true;
    // The error event that ends a run reaches the executor first and us only afterwards, so
    // the reason is collected on the next pass of the event loop.
    QTimer::singleShot(0, this, &Notifier::dispatchEnd);
}

void Notifier::dispatchEnd()
{
    if (!m_endPending)
        return;
    m_endPending = false;
    Event e = m_end;
    switch (e.outcome) {
    case Outcome::Finished:
        // A run that ended early on purpose (finish-by time, stop after a line) says why.
        e.message = m_endReason.isEmpty() ? tr("The schedule has finished.") : m_endReason;
        break;
    case Outcome::Stopped:
        e.message = tr("The run was stopped by the operator.");
        break;
    case Outcome::Failed:
        // The reason noted from a signal goes before the panel's message; the general sentence is
        // used only when both are empty.
        e.message = !m_noted.isEmpty()          ? m_noted
                    : !m_panelMessage.isEmpty() ? m_panelMessage
                                                : tr("The run ended with an error.");
        break;
    }
    m_noted.clear();
    m_endReason.clear();
    notify(e);
}

// ---- the program

void Notifier::failed(const QString &message)
{
    // Only the first failure since runStarting() reaches the log window, later ones go to the
    // debug category; programDone(false) is emitted for each.
    if (m_failureLogged) {
        qCDebug(lcNotify).noquote() << message;
    } else {
        m_failureLogged = true;
        emit log(message, QColor(Qt::red));
    }
    emit programDone(false);
}

void Notifier::release(QProcess *process)
{
    m_processes.removeAll(process);
    process->disconnect(this);
    // This is called from slots of the process's own signals, so deleting it at once would destroy
    // the sender during its signal. The callers can also still read from it after this call.
    process->deleteLater();
}

void Notifier::notify(const Event &event)
{
    if (!isConfigured())
        return;
    auto *p = new QProcess(this);
    p->setProgram(m_program);
    p->setArguments(expandArguments(m_arguments, event));
    // A program that reads its input meets end of file at once instead of waiting until the
    // time-out.
    p->setStandardInputFile(QProcess::nullDevice());
    p->setProcessChannelMode(QProcess::MergedChannels);
    m_processes << p;
    qCDebug(lcNotify) << "starting" << p->program() << p->arguments();

    connect(p, &QProcess::readyRead, this, [p] {
        // Keeps the last 400 bytes: with 390 held and 50 new ones, the oldest 40 are dropped.
        QByteArray out = p->property(outputProperty).toByteArray() + p->readAll();
        if (out.size() > outputTail)
            out = out.right(outputTail);
        p->setProperty(outputProperty, out);
    });
    connect(p, &QProcess::errorOccurred, this, [this, p](QProcess::ProcessError error) {
        // After a start, a crash or a kill also ends in finished(), which reports it.
        if (error != QProcess::FailedToStart)
            return;
        const QString msg = tr("The notification program %1 could not be started: %2")
                                .arg(p->program(), p->errorString());
        release(p);
        failed(msg);
    });
    connect(p, &QProcess::finished, this, [this, p](int code, QProcess::ExitStatus status) {
        const QString out =
            QString::fromLocal8Bit(p->property(outputProperty).toByteArray() + p->readAll())
                .simplified();
        // Read before the result is judged: a program that was told to die counts as failed even
        // if it still managed to exit with 0.
        const bool killed = p->property("notifierKilled").toBool();
        release(p);
        if (status == QProcess::NormalExit && code == 0 && !killed) {
            emit programDone(true);
            return;
        }
        QString msg = killed ? tr("The notification program %1 did not end within %2 s and was "
                                  "killed.")
                                   .arg(p->program())
                                   .arg(m_timeoutMs / 1000.0)
                      : status == QProcess::CrashExit
                          ? tr("The notification program %1 crashed.").arg(p->program())
                          : tr("The notification program %1 ended with exit code %2.")
                                .arg(p->program())
                                .arg(code);
        if (!out.isEmpty())
            msg += QLatin1Char(' ') + tr("Its output: %1").arg(out);
        failed(msg);
    });
    // The process is the timer's context object, so the call is dropped once the process has been
    // deleted.
    QTimer::singleShot(m_timeoutMs, p, [p] {
        if (p->state() != QProcess::NotRunning) {
            p->setProperty("notifierKilled", true);
            p->kill();
        }
    });
    // Comes after the connections because a failed start can be reported from within start()
    // itself.
    p->start();
}

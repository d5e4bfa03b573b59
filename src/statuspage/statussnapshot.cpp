/*
 * Keeps the latest known state of a run and turns it into one JSON object on demand. Setters store
 * their value and emit changed(), and a few of them stay silent when nothing differs. toJson()
 * only reads the stored members and the clock, so calling it has no effect on the state. Nothing
 * here is locked, so setters and toJson() have to run on the same thread.
 */
#include "statuspage/statussnapshot.h"

#include <QJsonArray>

#ifndef TOLVANE_VERSION
// Stands in when the build defines no version. toJson() passes it to QStringLiteral, so a
// definition must be a quoted string literal.
#define TOLVANE_VERSION "unknown"
#endif

namespace {

// An unset time becomes JSON null instead of an empty string; a valid one is written as ISO text
// without milliseconds.
QJsonValue orNull(const QDateTime &t)
{
    return t.isValid() ? QJsonValue(t.toString(Qt::ISODate)) : QJsonValue();
}

} // namespace

// Starts the state's clock at construction, so stateSince has a value before the first state
// change.
StatusSnapshot::StatusSnapshot(QObject *parent)
    : QObject(parent)
    , m_updated(QDateTime::currentDateTime())
{
}

void StatusSnapshot::setRunState(RunState state)
{
    // Repeating the current state must not touch m_updated, which toJson() reports as the time the
    // state began.
    if (m_state == state)
        return;
    m_state = state;
    m_updated = QDateTime::currentDateTime();
    emit changed();
}

void StatusSnapshot::setPrompt(const QString &text)
{
    // Kept whatever the run state is; toJson() decides whether it is sent.
    m_prompt = text;
    emit changed();
}

void StatusSnapshot::setCurrent(const Current &current)
{
    m_current = current;
    emit changed();
}

void StatusSnapshot::setStage(const QString &stage)
{
    if (m_stage == stage)
        return;
    m_stage = stage;
    emit changed();
}

void StatusSnapshot::setProgress(const Progress &progress)
{
    m_progress = progress;
    emit changed();
}

void StatusSnapshot::setFlags(const QList<Flag> &flags)
{
    m_flags = flags;
    emit changed();
}

void StatusSnapshot::setFlag(int index, bool on)
{
    // The range test comes first, so at() is never reached with a bad index. An index outside the
    // list, such as -1, is ignored without a signal.
    if (index < 0 || index >= m_flags.size() || m_flags.at(index).on == on)
        return;
    m_flags[index].on = on;
    emit changed();
}

void StatusSnapshot::setRelayState(int state)
{
    m_relay = state;
    emit changed();
}

void StatusSnapshot::setLines(const QList<Line> &lines)
{
    m_lines = lines;
    emit changed();
}

void StatusSnapshot::addLog(const QString &text, const QString &colour)
{
    // Appends first and then trims from the front, so the newest logLines entries remain in order,
    // oldest first.
    m_log.append({text, colour});
    if (m_log.size() > logLines)
        m_log.remove(0, m_log.size() - logLines);
    emit changed();
}

QString StatusSnapshot::runStateName(RunState state)
{
    // Without a default label, compilers can warn about a RunState that is not handled. The return
    // after the switch covers a value outside the enum.
    switch (state) {
    case RunState::Idle:
        return QStringLiteral("idle");
    case RunState::Running:
        return QStringLiteral("running");
    case RunState::Waiting:
        return QStringLiteral("waiting");
    case RunState::Stopped:
        return QStringLiteral("stopped");
    case RunState::Finished:
        return QStringLiteral("finished");
    case RunState::Failed:
        return QStringLiteral("failed");
    }
    return QStringLiteral("idle");
}

QString StatusSnapshot::relayStateName(int state)
{
    // Only 1 and 2 have names of their own; 0, negative and larger values all read as
    // disconnected.
    switch (state) {
    case 1:
        return QStringLiteral("connecting");
    case 2:
        return QStringLiteral("connected");
    default:
        return QStringLiteral("disconnected");
    }
}

QJsonObject StatusSnapshot::toJson() const
{
    QJsonObject o;
    o[QLatin1String("version")] = QStringLiteral(TOLVANE_VERSION);
    o[QLatin1String("time")] = QDateTime::currentDateTime().toString(Qt::ISODate);
    o[QLatin1String("state")] = runStateName(m_state);
    o[QLatin1String("stateSince")] = orNull(m_updated);
    // The text of an earlier wait may still be stored, so it is sent only while the run is
    // waiting.
    o[QLatin1String("prompt")] = m_state == RunState::Waiting ? m_prompt : QString();

    // A number of 0 or less means that no line is current. The key is then still present, as null,
    // and the stage is left out with the rest.
    if (m_current.number > 0) {
        o[QLatin1String("current")] = QJsonObject{
            {QLatin1String("number"), m_current.number},
            {QLatin1String("sample"), m_current.sample},
            {QLatin1String("element"), m_current.element},
            {QLatin1String("edge"), m_current.edge},
            {QLatin1String("scanType"), m_current.scanType},
            {QLatin1String("stage"), m_stage},
        };
    } else {
        o[QLatin1String("current")] = QJsonValue();
    }

    // Seconds are rounded to whole numbers, so 89.6 is sent as 90. Without a valid finish time
    // finishAt is null, while finishClock is an empty string.
    o[QLatin1String("progress")] = QJsonObject{
        {QLatin1String("active"), m_progress.active},
        {QLatin1String("done"), m_progress.done},
        {QLatin1String("total"), m_progress.total},
        {QLatin1String("remainingSeconds"), qRound64(m_progress.remainingSeconds)},
        {QLatin1String("remaining"), m_progress.remaining},
        {QLatin1String("finishAt"), orNull(m_progress.finishAt)},
        {QLatin1String("finishClock"), m_progress.finishAt.isValid()
                                           ? m_progress.finishAt.toString(QStringLiteral("hh:mm"))
                                           : QString()},
    };

    // The array keeps the order of m_flags, so positions match the index that setFlag() takes.
    QJsonArray flags;
    for (const Flag &f : m_flags) {
        flags.append(QJsonObject{{QLatin1String("name"), f.name},
                                 {QLatin1String("label"), f.label},
                                 {QLatin1String("on"), f.on}});
    }
    o[QLatin1String("flags")] = flags;
    o[QLatin1String("relay")] = relayStateName(m_relay);

    QJsonArray lines;
    for (const Line &l : m_lines) {
        // Element "Fe" and edge "K" give "Fe-K". Without an element elementEdge is empty, even if
        // an edge is set, so no lone dash appears.
        lines.append(QJsonObject{
            {QLatin1String("number"), l.number},
            {QLatin1String("holder"), l.holder},
            {QLatin1String("sample"), l.sample},
            {QLatin1String("elementEdge"),
             l.element.isEmpty() ? QString() : l.element + QLatin1Char('-') + l.edge},
            {QLatin1String("scanType"), l.scanType},
            {QLatin1String("estimatedSeconds"), qRound64(l.estimatedSeconds)},
            {QLatin1String("estimated"), l.estimated},
            {QLatin1String("state"), l.state},
            {QLatin1String("colour"), l.colour},
        });
    }
    o[QLatin1String("lines")] = lines;

    QJsonArray log;
    for (const LogLine &l : m_log) {
        log.append(
            QJsonObject{{QLatin1String("text"), l.text}, {QLatin1String("colour"), l.colour}});
    }
    o[QLatin1String("log")] = log;
    return o;
}

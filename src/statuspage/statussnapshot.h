#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

// What the status page shows of the run, kept up to date by the main window and the executor
// through their signals. Plain values only: the server reads it, never a widget.
class StatusSnapshot : public QObject
{
    Q_OBJECT

public:
    enum class RunState { Idle, Running, Waiting, Stopped, Finished, Failed };
    Q_ENUM(RunState)

    // The lines of the log that the page shows, newest last.
    static constexpr int logLines = 50;

    struct Line
    {
        int number = 0;
        QString holder;
        QString sample;
        QString element;
        QString edge;
        QString scanType;
        double estimatedSeconds = 0;
        QString estimated; // the same, as the main window writes it
        QString state;     // "pending", "running", "done", "failed", "stopped", "skipped"
        QString colour;    // the main window's colour of the line: "running", "finished",
                           // "failed" or "none"
    };

    struct Current
    {
        int number = 0; // 0: no line is running
        QString sample;
        QString element;
        QString edge;
        QString scanType;
    };

    struct Progress
    {
        bool active = false;
        int done = 0;
        int total = 0;
        double remainingSeconds = 0;
        QString remaining;
        QDateTime finishAt;
    };

    struct Flag
    {
        QString name;
        QString label;
        bool on = false;
    };

    explicit StatusSnapshot(QObject *parent = nullptr);

    RunState runState() const { return m_state; }
    void setRunState(RunState state);
    // The text of the operator prompt the run waits for; empty when none is open.
    void setPrompt(const QString &text);
    void setCurrent(const Current &current);
    const Current &current() const { return m_current; }
    void setStage(const QString &stage);
    void setProgress(const Progress &progress);
    const Progress &progress() const { return m_progress; }
    void setFlags(const QList<Flag> &flags);
    void setFlag(int index, bool on);
    const QList<Flag> &flags() const { return m_flags; }
    // 0 disconnected, 1 connecting, 2 connected.
    void setRelayState(int state);
    void setLines(const QList<Line> &lines);
    const QList<Line> &lines() const { return m_lines; }
    // One line of the log, time stamp included, in its colour ("#rrggbb").
    void addLog(const QString &text, const QString &colour);

    static QString runStateName(RunState state);
    static QString relayStateName(int state);

    // Everything, as the API sends it.
    QJsonObject toJson() const;

signals:
    void changed();

private:
    RunState m_state = RunState::Idle;
    QString m_prompt;
    Current m_current;
    QString m_stage;
    Progress m_progress;
    QList<Flag> m_flags;
    int m_relay = 0;
    QList<Line> m_lines;
    struct LogLine
    {
        QString text;
        QString colour;
    };
    QList<LogLine> m_log;
    QDateTime m_updated;
};

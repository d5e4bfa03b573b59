#pragma once

#include <QColor>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QStringList>

Q_DECLARE_LOGGING_CATEGORY(lcNotify)

class Body;
class ConfigFile;
class QProcess;

// Runs the beamline's notification program (configuration key NOTIFY_COMMAND) when a run
// finishes, fails or is stopped. The program is started without a shell, with an argument
// list in which placeholders are replaced one argument at a time, so nothing a schedule holds
// (a sample id, a file name) can change what is run. It runs on its own: the run never waits
// for it, a program that cannot be started or that fails is logged once per run, and one that
// hangs is killed after the time-out.
class Notifier : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Finished, Failed, Stopped };

    struct Event
    {
        Outcome outcome = Outcome::Finished;
        int lineNo = 0; // 1-based; 0 when no line ran
        QString sampleId;
        QString dataFile;
        QString message;
    };

    static constexpr int defaultTimeoutMs = 120 * 1000;

    explicit Notifier(QObject *parent = nullptr);
    ~Notifier() override;

    // NOTIFY_COMMAND (the last one given) and NOTIFY_TIMEOUT (seconds). A key that is there
    // but unusable is reported on log(); false then.
    bool configure(const ConfigFile &cfg);
    // Follows the runs of the main window: its starts, the lines its executor starts, the
    // errors that end a run, and the ends; log lines go to its log window.
    void watch(Body *body);

    // The text after the key: the program, then its arguments, items split as every
    // configuration line is (double quotes keep blanks). False, with the reason, when it
    // names no program.
    bool setCommand(const QString &commandLine, QString *error = nullptr);
    bool isConfigured() const { return !m_program.isEmpty(); }
    QString program() const { return m_program; }
    QStringList arguments() const { return m_arguments; }
    void setTimeout(int ms) { m_timeoutMs = ms; }
    int timeout() const { return m_timeoutMs; }
    // Notification programs still running.
    int pending() const { return int(m_processes.size()); }

    // "finished", "failed", "stopped": the value of {outcome}.
    static QString outcomeName(Outcome outcome);
    // {outcome} {line} {sample} {file} {message} replaced in one pass (a value that itself
    // holds a placeholder stays as it is); {{ gives a literal {. Anything else is kept.
    static QString expandArgument(const QString &argument, const Event &event);
    static QStringList expandArguments(const QStringList &arguments, const Event &event);

public slots:
    // The main window's view of a run: its start, each line it starts, the reason of an error
    // that ends it, and its end as the executor reports it (the operator's Stop included).
    void runStarting();
    void lineStarted(int lineNo, const QString &sampleId, const QString &dataFile);
    void errorNoted(const QString &message);
    void runEnded(bool ok, bool stoppedByOperator, const QString &panelMessage);

    // Starts the program for one event now.
    void notify(const Notifier::Event &event);

signals:
    void log(const QString &msg, const QColor &colour);
    // A notification program ended (ok: it ran and exited with 0) or could not be started.
    void programDone(bool ok);

private:
    void dispatchEnd();
    void failed(const QString &message);
    void release(QProcess *process);

    QString m_program;
    QStringList m_arguments;
    int m_timeoutMs = defaultTimeoutMs;

    bool m_inRun = false;
    bool m_endPending = false;
    bool m_failureLogged = false;
    Event m_current;
    Event m_end;
    QString m_panelMessage;
    QString m_noted;
    QString m_endReason;
    QList<QProcess *> m_processes;
};

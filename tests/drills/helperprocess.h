#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// One of the helper programs (orvel-relay, kandor-sim) run as its own process, with its
// standard output and error kept for the checks and for the failure report.
class HelperProcess : public QObject
{
    Q_OBJECT
public:
    explicit HelperProcess(const QString &name, QObject *parent = nullptr);
    ~HelperProcess() override;

    bool start(const QString &program, const QStringList &args, int timeoutMs = 20000);
    // True once `text` has appeared `count` times in the output (or false after the timeout or
    // when the process ended).
    bool waitForOutput(const QString &text, int count = 1, int timeoutMs = 20000);
    // Port of an orvel-relay started with --port 0, read from its "listening on" line.
    quint16 listeningPort(int timeoutMs = 20000);
    void kill();
    void stop();

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    int crashes() const { return m_crashes; }
    QString output() const { return m_output; }
    QString tail(int lines = 30) const;

private:
    QString m_name;
    QProcess m_process;
    QString m_output;
    bool m_killing = false;
    int m_crashes = 0;
};

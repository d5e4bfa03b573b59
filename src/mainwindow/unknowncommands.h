#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

// Decides which unknown commands get a log line. Every one is answered, but a node that sends
// thousands a second must not make the log window the bottleneck: the first few from a sender
// in each second are logged, and the rest are counted into one summary line per sender and
// second.
class UnknownCommandLog : public QObject
{
    Q_OBJECT
public:
    explicit UnknownCommandLog(QObject *parent = nullptr);

    // Logged lines per sender and second before counting starts.
    static constexpr int LoggedPerSecond = 3;

    // True when this command from `sender` gets its own log line.
    bool take(const QString &sender);

signals:
    void summary(const QString &sender, int count);

private:
    void flush();

    QElapsedTimer m_window;
    QHash<QString, int> m_counts; // commands per sender in the current second
    QTimer m_flushTimer;
};

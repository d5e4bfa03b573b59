#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class Orvel;

// Brings a lost relay connection back by itself: after a loss the relay client is told to
// connect again after 1 s, then after twice as long at every failed attempt, up to a maximum.
// A connection the operator closed is left closed. The client logs in and its owner greets the
// relay as after any connection.
class RelayReconnect : public QObject
{
    Q_OBJECT

public:
    static constexpr int firstDelayMs = 1000;
    // An attempt not accepted within this time (a relay that takes the connection but never
    // sends its challenge or its answer) is given up and the next one scheduled.
    static constexpr int defaultAttemptTimeoutMs = 15000;

    explicit RelayReconnect(Orvel *client, QObject *parent = nullptr);

    // Longest wait between two attempts, in seconds; 0 switches reconnection off.
    void setMaxBackoff(int seconds);
    int maxBackoff() const { return m_maxMs / 1000; }
    bool isReconnecting() const { return m_reconnecting; }
    int attempts() const { return m_attempts; }
    // The wait before the next attempt, in milliseconds.
    int nextDelay() const { return m_delayMs; }
    void setAttemptTimeout(int ms) { m_attemptTimeoutMs = ms; }

signals:
    void log(const QString &msg, const QColor &c);

private slots:
    void noticedLoss();
    void noticedFailure();
    void noticedReady();
    void attempt();

private:
    void schedule();

    QPointer<Orvel> m_client;
    QTimer m_timer;
    QTimer m_attemptTimer;
    int m_attemptTimeoutMs = defaultAttemptTimeoutMs;
    int m_maxMs = 0;
    int m_delayMs = firstDelayMs;
    int m_attempts = 0;
    bool m_reconnecting = false;
};

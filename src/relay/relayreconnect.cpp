/*
 * Repeats connection attempts after a loss until the relay client reports ready. noticedLoss()
 * opens a series, schedule() starts the wait, and attempt() calls the client under a second timer;
 * a failure leads back to schedule(), and noticedReady() ends the series. m_maxMs starts at 0, so
 * nothing happens until setMaxBackoff() gets a positive value.
 */
#include "relay/relayreconnect.h"

#include "relay/orvel.h"

#include <QColor>

RelayReconnect::RelayReconnect(Orvel *client, QObject *parent)
    : QObject(parent)
    , m_client(client)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RelayReconnect::attempt);
    m_attemptTimer.setSingleShot(true);
    connect(&m_attemptTimer, &QTimer::timeout, this, [this] {
        if (m_client && m_reconnecting && !m_client->isConnected())
            m_client->abandonAttempt();
    });
    connect(client, &Orvel::orvelIsNotReady, this, &RelayReconnect::noticedLoss);
    connect(client, &Orvel::connectFailed, this, &RelayReconnect::noticedFailure);
    connect(client, &Orvel::orvelIsReady, this, &RelayReconnect::noticedReady);
}

void RelayReconnect::setMaxBackoff(int seconds)
{
    // The upper bound of one day, 86400000 ms, still fits an int, also when attempt() doubles it.
    m_maxMs = qBound(0, seconds, 24 * 3600) * 1000;
    if (m_maxMs == 0) {
        m_timer.stop();
        m_attemptTimer.stop();
        m_reconnecting = false;
    }
}

void RelayReconnect::noticedLoss()
{
    if (m_maxMs == 0 || !m_client || m_client->closedOnRequest())
        return;
    if (!m_reconnecting) {
        m_reconnecting = true;
        m_attempts = 0;
        m_delayMs = firstDelayMs;
    }
    schedule();
}

void RelayReconnect::noticedFailure()
{
    // Outside a series, as when the operator's own first connect fails, nothing is retried.
    if (m_reconnecting)
        schedule();
}

void RelayReconnect::noticedReady()
{
    if (m_reconnecting) {
        emit log(tr("Connected to Orvel again after %n attempt(s).", nullptr, m_attempts),
                 QColor(Qt::black));
    }
    m_reconnecting = false;
    m_timer.stop();
    m_attemptTimer.stop();
    m_attempts = 0;
    m_delayMs = firstDelayMs;
}

// A refused login is reported and then closed: both lead here, one attempt is scheduled.
void RelayReconnect::schedule()
{
    if (m_timer.isActive())
        return;
    m_timer.start(m_delayMs);
}

void RelayReconnect::attempt()
{
    if (!m_client || !m_reconnecting || m_client->isConnected())
        return;
    ++m_attempts;
    // Sets the wait after this attempt, not the one just ended. With a maximum of 5 s the waits
    // are 1, 2, 4, 5 and 5 s.
    m_delayMs = qMin(m_delayMs * 2, m_maxMs);
    emit log(tr("Reconnecting to Orvel at %1:%2 (attempt %3, next wait up to %4 s).")
                 .arg(m_client->host(), m_client->port())
                 .arg(m_attempts)
                 .arg(m_delayMs / 1000),
             QColor(Qt::black));
    // Started before the connect call, so that a ready signal arriving during it can stop the
    // timer.
    m_attemptTimer.start(m_attemptTimeoutMs);
    m_client->connectToOrvel();
}

#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QString>

// Who may read the status page: the holder of the token, or of a session cookie that the
// token bought. Failed attempts from one address make that address wait, longer each time.
class StatusAccess
{
    Q_DECLARE_TR_FUNCTIONS(StatusAccess)

public:
    static constexpr qint64 maxTokenFileBytes = 4096;
    static constexpr int minTokenLength = 16;
    // Failures from one address answered at once; each one after them doubles the wait.
    static constexpr int freeFailures = 3;
    static constexpr int firstDelayMs = 250;
    static constexpr int maxDelayMs = 10000;
    // An address's failures are forgotten after this long without a new one.
    static constexpr int failureMemorySec = 15 * 60;
    static constexpr int maxSessions = 64;
    static constexpr int maxTrackedAddresses = 1024;

    struct TokenFile
    {
        QByteArray token;
        QString error; // empty when the token is usable
    };
    // One token of at least minTokenLength printable, non-blank ASCII characters, alone in a
    // regular file of at most maxTokenFileBytes (a final line break is allowed).
    static TokenFile readTokenFile(const QString &path);

    // Compares in a time that does not depend on where the two differ, nor on their lengths.
    static bool sameSecret(const QByteArray &a, const QByteArray &b);

    void setToken(const QByteArray &token) { m_token = token; }
    bool hasToken() const { return !m_token.isEmpty(); }
    bool tokenMatches(const QByteArray &candidate) const;

    // Seconds a session cookie stays good.
    void setSessionLifetime(int seconds) { m_sessionSec = seconds; }
    int sessionLifetime() const { return m_sessionSec; }
    // A new random session id (hex), good until now + the lifetime.
    QByteArray openSession(const QDateTime &now = QDateTime::currentDateTimeUtc());
    bool sessionValid(const QByteArray &id, const QDateTime &now = QDateTime::currentDateTimeUtc());
    int sessionCount() const { return int(m_sessions.size()); }

    // Milliseconds a request from peer must wait before it is looked at.
    int delayMs(const QHostAddress &peer,
                const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    void noteFailure(const QHostAddress &peer,
                     const QDateTime &now = QDateTime::currentDateTimeUtc());
    void noteSuccess(const QHostAddress &peer);

private:
    struct Failures
    {
        int count = 0;
        QDateTime last;
        QDateTime notBefore;
    };

    QByteArray m_token;
    int m_sessionSec = 12 * 3600;
    QHash<QByteArray, QDateTime> m_sessions; // id -> expiry (UTC)
    QHash<QString, Failures> m_failures;     // address -> its recent failures
};

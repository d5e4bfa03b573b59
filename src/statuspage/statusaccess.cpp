/*
 * Reads an access token from a file, compares candidates with the token held, keeps a bounded
 * table of expiring sessions and makes addresses that keep failing wait. The steps are not chained
 * here: tokenMatches() neither opens a session nor counts a failure, so the caller follows it with
 * openSession(), noteSuccess() or noteFailure(). The caller also supplies the time, and delayMs()
 * only reports the wait that noteFailure() has set.
 */
#include "statuspage/statusaccess.h"

#include "core/fileutil.h"
#include "relay/keyfile.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>

StatusAccess::TokenFile StatusAccess::readTokenFile(const QString &path)
{
    TokenFile result;
    if (path.isEmpty()) {
        result.error = tr("STATUS_HTTP_TOKEN_FILE is not set");
        return result;
    }
    QByteArray text;
    QString why;
    PlainFileError kind = PlainFileError::None;
    if (!readPlainFile(path, maxTokenFileBytes, text, why, &kind)) {
        switch (kind) {
        case PlainFileError::NotPlain:
            result.error = tr("the token file %1 is not a plain file").arg(path);
            break;
        case PlainFileError::TooLarge:
            result.error =
                tr("the token file %1 is larger than %2 bytes").arg(path).arg(maxTokenFileBytes);
            break;
        default:
            // The remaining kinds do not tell a missing file from an unreadable one here, so the
            // file system is asked again to pick the message.
            result.error = QFileInfo::exists(path)
                               ? tr("cannot read the token file %1: %2").arg(path, why)
                               : tr("the token file %1 does not exist").arg(path);
            break;
        }
        return result;
    }
    // One line ending is dropped, LF before CR, so "abc\r\n" becomes "abc". A further line break
    // stays in the text and is left to the key check.
    if (text.endsWith('\n'))
        text.chop(1);
    if (text.endsWith('\r'))
        text.chop(1);
    // The key files' rule: printable ASCII, no blanks.
    if (!KeyFile::isValidKey(QString::fromLatin1(text))) {
        result.error = tr("the token file %1 must hold one token of printable characters, "
                          "without blanks, on one line")
                           .arg(path);
        return result;
    }
    if (text.size() < minTokenLength) {
        result.error =
            tr("the token in %1 is shorter than %2 characters").arg(path).arg(minTokenLength);
        return result;
    }
    result.token = text;
    return result;
}

bool StatusAccess::sameSecret(const QByteArray &a, const QByteArray &b)
{
    // Digests have one length, so neither the length nor the first difference shows.
    const QByteArray da = QCryptographicHash::hash(a, QCryptographicHash::Sha256);
    const QByteArray db = QCryptographicHash::hash(b, QCryptographicHash::Sha256);
    unsigned char diff = 0;
    for (int i = 0; i < da.size(); ++i)
        diff |= static_cast<unsigned char>(da.at(i) ^ db.at(i));
    return diff == 0;
}

bool StatusAccess::tokenMatches(const QByteArray &candidate) const
{
    // hasToken() has to be asked as well: an empty candidate and an empty m_token have equal
    // digests and would match.
    return hasToken() && sameSecret(candidate, m_token);
}

QByteArray StatusAccess::openSession(const QDateTime &now)
{
    // Expired ones first, then the oldest, so the table stays small.
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (it.value() <= now)
            it = m_sessions.erase(it);
        else
            ++it;
    }
    // Runs before the insert, so the table ends with at most maxSessions entries. The session with
    // the earliest expiry goes, even though it is still valid.
    while (m_sessions.size() >= maxSessions) {
        auto oldest = m_sessions.begin();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
            if (it.value() < oldest.value())
                oldest = it;
        }
        m_sessions.erase(oldest);
    }
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    // Eight 32-bit words are 32 bytes, which gives an id of 64 hex digits.
    const QByteArray id = QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex();
    m_sessions.insert(id, now.addSecs(m_sessionSec));
    return id;
}

bool StatusAccess::sessionValid(const QByteArray &id, const QDateTime &now)
{
    if (id.isEmpty())
        return false;
    // Every session is compared, so the time taken says nothing about which one is close.
    bool found = false;
    QByteArray foundId;
    for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it) {
        if (sameSecret(id, it.key())) {
            found = true;
            foundId = it.key();
        }
    }
    if (!found)
        return false;
    // A session ends at the very moment of its expiry, as in openSession(). Use does not extend
    // it. Removal waits until the loop is over, so no iterator is invalidated.
    if (m_sessions.value(foundId) <= now) {
        m_sessions.remove(foundId);
        return false;
    }
    return true;
}

int StatusAccess::delayMs(const QHostAddress &peer, const QDateTime &now) const
{
    const auto it = m_failures.constFind(peer.toString());
    // An entry without a valid notBefore belongs to an address that has not yet used up its free
    // failures.
    if (it == m_failures.cend() || !it->notBefore.isValid())
        return 0;
    // A moment already past gives a negative difference and so 0. The upper bound also holds when
    // the clock was set back after the failure.
    return int(qBound(qint64(0), now.msecsTo(it->notBefore), qint64(maxDelayMs)));
}

void StatusAccess::noteFailure(const QHostAddress &peer, const QDateTime &now)
{
    // Old entries are purged only once the table is full; until then they stay, and the check on
    // f.last below discounts them.
    if (m_failures.size() >= maxTrackedAddresses) {
        for (auto it = m_failures.begin(); it != m_failures.end();) {
            if (it->last.secsTo(now) > failureMemorySec)
                it = m_failures.erase(it);
            else
                ++it;
        }
        // Still full: the address that failed longest ago makes room.
        if (m_failures.size() >= maxTrackedAddresses && !m_failures.contains(peer.toString())) {
            auto oldest = m_failures.begin();
            for (auto it = m_failures.begin(); it != m_failures.end(); ++it) {
                if (it->last < oldest->last)
                    oldest = it;
            }
            m_failures.erase(oldest);
        }
    }
    Failures &f = m_failures[peer.toString()];
    // After a long enough quiet time the address starts afresh, so this failure counts as its
    // first.
    if (f.last.isValid() && f.last.secsTo(now) > failureMemorySec)
        f = Failures();
    ++f.count;
    f.last = now;
    if (f.count > freeFailures) {
        // The first failure beyond freeFailures shifts by 0 and waits firstDelayMs, the second
        // twice that, the third four times, up to maxDelayMs. The limit of 16 keeps the shift in
        // range however high the count climbs.
        const int steps = qMin(f.count - freeFailures - 1, 16);
        const qint64 delay = qMin<qint64>(qint64(firstDelayMs) << steps, maxDelayMs);
        f.notBefore = now.addMSecs(delay);
    }
}

void StatusAccess::noteSuccess(const QHostAddress &peer)
{
    // The count goes together with the delay, so a later failure is counted from one again.
    m_failures.remove(peer.toString());
}

/*
 * Loads a node's keys, picks the one a challenge selects and compares it with what the node sent.
 * read() must come first, since keyFor() works on the keys of the last read().
 */
#include "orvel-relay/keyfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace {
// A key file is a few short lines; anything larger is not one.
constexpr qint64 maxKeyFileBytes = 1 << 20;
} // namespace

bool KeyFile::read(const QString &path)
{
    m_keys.clear();
    m_error.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_error = QCoreApplication::translate("KeyFile", "Can't open key file [%1]: %2")
                      .arg(path, file.errorString());
        return false;
    }
    if (file.size() > maxKeyFileBytes) {
        m_error = QCoreApplication::translate("KeyFile", "Key file [%1] is too large").arg(path);
        return false;
    }
    QTextStream in(&file);
    while (!in.atEnd())
        m_keys << in.readLine().simplified();
    if (in.status() != QTextStream::Ok) {
        m_error = QCoreApplication::translate("KeyFile", "Can't read key file [%1]").arg(path);
        // A partial list would change the count, and with it the key a challenge selects.
        m_keys.clear();
        return false;
    }
    return true;
}

int KeyFile::indexFor(qint64 challenge, int count)
{
    if (count <= 0)
        return -1;
    // In C++ the remainder takes the sign of the challenge: -7 % 3 is -1, and adding 3 gives index
    // 2.
    qint64 r = challenge % count;
    if (r < 0)
        r += count;
    return int(r);
}

QString KeyFile::keyFor(qint64 challenge) const
{
    const int i = indexFor(challenge, int(m_keys.size()));
    return i < 0 ? QString() : m_keys.at(i);
}

bool KeyFile::equalConstantTime(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = qMax(a.size(), b.size());
    // Bytes past the end of the shorter input count as 0, so only this start value tells "a" from
    // "a" followed by a zero byte.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned ca = i < a.size() ? uchar(a.at(i)) : 0u;
        const unsigned cb = i < b.size() ? uchar(b.at(i)) : 0u;
        diff |= ca ^ cb;
    }
    return diff == 0;
}

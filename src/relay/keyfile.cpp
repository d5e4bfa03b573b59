/*
 * Loads the key list of a relay login and picks the key that answers a challenge. read() goes from
 * raw bytes to lines to checked keys and stores the list only when every line has passed; keyFor()
 * then maps the challenge to an index in that list.
 */
#include "relay/keyfile.h"

#include "core/fileutil.h"

#include <QCoreApplication>

bool KeyFile::read(const QString &path)
{
    // Cleared before anything can fail, so a failed read leaves no keys of an earlier file behind.
    m_keys.clear();
    m_error.clear();
    m_errorKind = Error::None;

    QByteArray content;
    QString why;
    PlainFileError kind = PlainFileError::None;
    if (!readPlainFile(path, MaxBytes, content, why, &kind)) {
        switch (kind) {
        case PlainFileError::TooLarge:
            m_errorKind = Error::TooLarge;
            m_error = tr("Key file [%1] is larger than %2 bytes").arg(path).arg(MaxBytes);
            break;
        case PlainFileError::CannotRead:
            m_errorKind = Error::CannotOpen;
            m_error = tr("Can't read key file [%1]: %2").arg(path, why);
            break;
        default:
            m_errorKind =
                kind == PlainFileError::NotPlain ? Error::NotPlainFile : Error::CannotOpen;
            m_error = tr("Can't open key file [%1]: %2").arg(path, why);
            break;
        }
        return false;
    }
    // A UTF-8 byte order mark would become part of the first key and make isValidKey() refuse it.
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);

    QStringList keys;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0)
            end = content.size();
        // simplified() also drops the CR of a CRLF file. "a\n\nb\n" gives three keys, the second
        // one empty; the last line end starts no further key, and an empty file gives none.
        keys << QString::fromUtf8(content.mid(start, end - start)).simplified();
        start = end + 1;
    }
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (!isValidKey(keys.at(i))) {
            m_errorKind = Error::BadKey;
            m_error = tr("Key file [%1], line %2: a key may hold only printable ASCII "
                         "characters, without blanks")
                          .arg(path)
                          .arg(i + 1);
            return false;
        }
    }
    m_keys = keys;
    return true;
}

bool KeyFile::isValidKey(const QString &key)
{
    for (const QChar c : key) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

int KeyFile::indexFor(qint64 challenge, int count)
{
    if (count <= 0)
        return -1;
    // The C++ remainder takes the sign of the challenge: -7 % 3 is -1, and adding 3 gives index 2.
    qint64 r = challenge % count;
    if (r < 0)
        r += count;
    return int(r);
}

QString KeyFile::keyFor(const QStringList &keys, qint64 challenge)
{
    const int i = indexFor(challenge, int(keys.size()));
    return i < 0 ? QString() : keys.at(i);
}

bool KeyFile::equalConstantTime(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = qMax(a.size(), b.size());
    // The length difference is noted up front, because the shorter input is padded with zeros
    // below and "a" would otherwise equal "a" plus a zero byte.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned ca = i < a.size() ? uchar(a.at(i)) : 0u;
        const unsigned cb = i < b.size() ? uchar(b.at(i)) : 0u;
        diff |= ca ^ cb;
    }
    return diff == 0;
}

#pragma once

#include <QString>
#include <QStringList>

// A relay key file: one key per line, each line simplified, an empty line counting as a key
// (the rule the relay client applies, so both sides pick the same key for a challenge).
class KeyFile
{
public:
    // False with the reason in errorString() when the file cannot be read or is too large.
    bool read(const QString &path);

    const QStringList &keys() const { return m_keys; }
    QString errorString() const { return m_error; }

    // Index chosen by a challenge: the non-negative remainder of challenge / count; -1 for none.
    static int indexFor(qint64 challenge, int count);
    // The key for a challenge; empty when there are no keys.
    QString keyFor(qint64 challenge) const;

    // Compares every byte of the longer input, so the time taken does not tell where a guess
    // first went wrong.
    static bool equalConstantTime(const QByteArray &a, const QByteArray &b);

private:
    QStringList m_keys;
    QString m_error;
};

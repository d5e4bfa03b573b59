#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

// A relay key file: one key per line, each line taken without the blanks at its ends, an empty
// line counting as a key. The relay server, the relay client and the simulated node all read
// key files through this class, so all of them pick the same key for a challenge and refuse
// the same files.
class KeyFile
{
    Q_DECLARE_TR_FUNCTIONS(KeyFile)

public:
    enum class Error { None, CannotOpen, NotPlainFile, TooLarge, BadKey };

    // A key file is a few short lines; anything larger is not one.
    static constexpr qint64 MaxBytes = 1 << 20;

    // False with the reason in errorString() when the file is not a readable plain file of at
    // most MaxBytes, or when a key holds anything but printable ASCII without blanks (the wire
    // is Latin-1, so any other character would reach the relay as '?'). The message names the
    // file and the line, never the key.
    bool read(const QString &path);

    const QStringList &keys() const { return m_keys; }
    Error error() const { return m_errorKind; }
    QString errorString() const { return m_error; }

    // Printable ASCII (0x21 to 0x7e) only; the empty key of an empty line passes.
    static bool isValidKey(const QString &key);

    // Index chosen by a challenge: the non-negative remainder of challenge / count; -1 for none.
    static int indexFor(qint64 challenge, int count);
    // The key for a challenge; empty when there are no keys.
    QString keyFor(qint64 challenge) const { return keyFor(m_keys, challenge); }
    static QString keyFor(const QStringList &keys, qint64 challenge);

    // Compares every byte of the longer input, so the time taken does not tell where a guess
    // first went wrong.
    static bool equalConstantTime(const QByteArray &a, const QByteArray &b);

private:
    QStringList m_keys;
    QString m_error;
    Error m_errorKind = Error::None;
};

#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QTcpSocket;

// The login every relay node does: the number on the relay's first line picks the key, the
// node answers "name key", and a line "System>name Ok:..." accepts it. The relay client, the
// simulated node and the tests' nodes share these rules.
namespace RelayLogin {
// The challenge number of the relay's first line; 0 when it is not a number that fits an int.
qint64 challengeOf(const QString &line);
// The login line "name key\n", Latin-1.
QByteArray loginLine(const QString &name, const QString &key);
// True when `line` accepts the node `name` (exact, case-sensitive).
bool isAcceptance(const QString &line, const QString &name);
} // namespace RelayLogin

// One node's connection to the relay without a window: connect, log in with a key, then lines
// in both directions, each bounded in length. Used by the simulated node and the tests' nodes.
class RelayLink : public QObject
{
    Q_OBJECT
public:
    enum class State { Disconnected, AwaitChallenge, AwaitAcceptance, LoggedIn };

    // Longest line taken from the relay, in bytes; more without a line end drops the link.
    static constexpr qint64 MaxLineLength = 1 << 20;

    explicit RelayLink(QObject *parent = nullptr);

    void setName(const QString &name) { m_name = name; }
    QString name() const { return m_name; }
    void setKeys(const QStringList &keys) { m_keys = keys; }

    // Does nothing while a connection is open or being opened.
    void connectToRelay(const QString &host, quint16 port);
    void disconnectFromRelay();
    void abort();

    State state() const { return m_state; }
    bool isLoggedIn() const { return m_state == State::LoggedIn; }
    // The bytes as given (the caller ends the line); before the login they go out as well.
    void write(const QByteArray &bytes);
    QTcpSocket *socket() const { return m_socket; }
    QString errorString() const;

signals:
    void challenged(qint64 challenge);
    void loggedIn();
    void refused(const QString &reply);
    // One line after the login, without its line end.
    void lineReceived(const QByteArray &line);
    void lineTooLong();
    // The connection is gone, or could not be made (may come twice for one loss).
    void disconnected(bool wasLoggedIn);

private:
    void readLines();
    void onGone();

    QTcpSocket *m_socket;
    QString m_name;
    QStringList m_keys;
    State m_state = State::Disconnected;
};

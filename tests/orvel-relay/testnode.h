#pragma once

#include <QObject>
#include <QStringList>
#include <QTcpSocket>

// A raw relay node for tests: it does the login itself and collects every line it receives.
class TestNode : public QObject
{
    Q_OBJECT
public:
    explicit TestNode(QObject *parent = nullptr);

    void connectTo(quint16 port);
    // Connects, answers the challenge with keys[challenge mod count] and returns the server's
    // reply to the login line ("<timeout>" when none came).
    QString login(quint16 port, const QString &name, const QStringList &keys);
    QString loginLine(quint16 port, const QByteArray &line); // sends `line` as given

    void send(const QString &line);
    // The next line not yet taken, without its line end; "<timeout>" when none came in time.
    QString next(int timeoutMs = 10000);
    // Lines up to and including the first one that starts with `prefix`.
    QStringList until(const QString &prefix, int timeoutMs = 10000);
    bool waitClosed(int timeoutMs = 15000);
    bool isClosed() const { return m_socket->state() == QAbstractSocket::UnconnectedState; }

    QTcpSocket *socket() const { return m_socket; }
    qint64 challenge() const { return m_challenge; }
    const QStringList &received() const { return m_lines; }

private:
    void readLines();

    QTcpSocket *m_socket;
    QStringList m_lines;
    int m_taken = 0;
    qint64 m_challenge = 0;
};

#pragma once

#include <QHash>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QObject>
#include <QSet>
#include <QString>

class QTcpServer;
class QTcpSocket;
class QTimer;

Q_DECLARE_LOGGING_CATEGORY(lcRelayServer)

// The relay: authenticates nodes by challenge and key file, routes their lines by the receiver
// named in each line, and answers the few requests addressed to "System".
class RelayServer : public QObject
{
    Q_OBJECT
public:
    explicit RelayServer(const QString &keyDir, QObject *parent = nullptr);
    ~RelayServer() override;

    void setVerbose(bool on) { m_verbose = on; }
    void setLoginTimeout(int ms) { m_loginTimeoutMs = ms; }
    void setMaxLineLength(qint64 bytes) { m_maxLineLength = bytes; }

    // False with the reason in errorString() when the port cannot be bound.
    bool listen(const QHostAddress &address, quint16 port);
    quint16 serverPort() const;
    QString errorString() const { return m_error; }

    QStringList connectedNodes() const; // sorted
    static bool isValidNodeName(const QString &name);

signals:
    // Operator-visible log lines: logins, refusals, closes (and routed lines when verbose).
    void logMessage(const QString &text);

private:
    struct Peer
    {
        QTcpSocket *socket = nullptr;
        QString name; // set once logged in
        QString address;
        qint32 challenge = 0;
        bool loggedIn = false;
        QTimer *loginTimer = nullptr;
    };

    void acceptConnections();
    void readPeer(QTcpSocket *socket);
    void handleLogin(Peer &peer, const QByteArray &line);
    void handleLine(Peer &peer, const QByteArray &line);
    void handleSystem(Peer &peer, const QString &text);
    void refuseLogin(Peer &peer, const QString &shownName, const QString &reason,
                     const QString &logReason);
    void sendTo(QTcpSocket *socket, const QByteArray &bytes);
    void sendText(QTcpSocket *socket, const QString &text);
    void notifySubscribers(const QString &node, const QString &event);
    void dropPeer(QTcpSocket *socket, const QString &why);
    void forgetPeer(QTcpSocket *socket);
    void log(const QString &text);

    QString m_keyDir;
    QTcpServer *m_server = nullptr;
    QString m_error;
    bool m_verbose = false;
    int m_loginTimeoutMs = 10000;
    qint64 m_maxLineLength = 1 << 20;
    QHash<QTcpSocket *, Peer *> m_peers;           // owned
    QHash<QString, QTcpSocket *> m_nodes;          // logged-in node name -> connection
    QHash<QString, QSet<QString>> m_subscribers;   // node -> nodes that follow its events
    QHash<QString, QSet<QString>> m_subscriptions; // follower -> nodes it follows
};

#pragma once

#include <QHash>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QObject>
#include <QSet>
#include <QString>

class QSocketNotifier;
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
    // Connections that may wait for their login at once; further ones are closed at accept.
    void setMaxPending(int count) { m_maxPending = count; }
    // Names one node may follow with flgon.
    void setMaxFollowed(int count) { m_maxFollowed = count; }
    // A refused login waits firstMs, doubled for every further failure from the same address
    // within a minute, at most capMs, before its answer.
    void setRefusalDelay(int firstMs, int capMs);
    int refusalDelayFor(const QString &address) const;

    // Longest login line, in bytes, line end included.
    static constexpr qint64 MaxLoginLine = 1024;
    static constexpr int DefaultMaxPending = 256;
    static constexpr int DefaultMaxFollowed = 1024;
    // The one answer to every refused login, whatever the reason: the reason is for the log.
    static QString refusalText();
    // Raises the soft limit of open files to the hard limit; returns the limit now in force.
    static qint64 raiseOpenFileLimit();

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
        QString host; // address without the port, for the refusal delay
        bool loggedIn = false;
        bool refusing = false; // a refusal is waiting for its delay
        QTimer *loginTimer = nullptr;
    };
    struct Failures
    {
        int count = 0;
        qint64 lastMs = 0;
    };

    void acceptConnections();
    void addPeer(QTcpSocket *socket);
    void shedConnection();
    void noteFailure(const QString &host);
    int pendingCount() const;
    void readPeer(QTcpSocket *socket);
    void handleLogin(Peer &peer, const QByteArray &line);
    void handleLine(Peer &peer, const QByteArray &line);
    void handleSystem(Peer &peer, const QString &text);
    void refuseLogin(Peer &peer, const QString &shownName, const QString &logReason);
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
    int m_maxPending = DefaultMaxPending;
    int m_maxFollowed = DefaultMaxFollowed;
    int m_refusalFirstMs = 100;
    int m_refusalCapMs = 2000;
    QSocketNotifier *m_acceptNotifier = nullptr;
    int m_spareFd = -1;       // given up to take one connection off the queue at the fd limit
    bool m_atFdLimit = false; // logged once per time at the limit
    int m_refusedAtAccept = 0;
    qint64 m_refusedLoggedMs = 0;
    QHash<QString, Failures> m_failures;           // by host
    QHash<QTcpSocket *, Peer *> m_peers;           // owned
    QHash<QString, QTcpSocket *> m_nodes;          // logged-in node name -> connection
    QHash<QString, QSet<QString>> m_subscribers;   // node -> nodes that follow its events
    QHash<QString, QSet<QString>> m_subscriptions; // follower -> nodes it follows
};

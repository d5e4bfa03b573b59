#pragma once

#include "statuspage/statusaccess.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerResponder>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrlQuery>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcStatusPage)

class StatusSnapshot;
class QTcpServer;
class QTcpSocket;

// The read-only status page and its API, on the program's own event loop. Every request needs
// the token (or the session cookie it bought); nothing served can change the run.
//
// Qt's HTTP server of Qt 6.4 parses and answers the requests. It keeps any number of
// connections, keeps them forever and buffers headers and bodies of any size, so the TCP
// server in front of it counts the connections, drops idle ones and reads along every request
// header before the HTTP server acts on it, refusing oversized headers and bodies itself.
class StatusServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    struct Limits
    {
        int maxHeaderBytes = 8192; // request line and header fields, final blank line included
        int maxBodyBytes = 1024;   // the API takes no body; a little is tolerated
        int maxConnections = 32;
        // A connection must complete a request header within this many ms of opening or of
        // its last request or answer; otherwise it is closed.
        int idleMs = 15000;
    };

    explicit StatusServer(const StatusSnapshot *snapshot, QObject *parent = nullptr);
    ~StatusServer() override;

    StatusAccess &access() { return m_access; }
    void setLimits(const Limits &limits) { m_limits = limits; }
    const Limits &limits() const { return m_limits; }
    // The body of /api/journal (CSV), asked for on each request.
    void setJournalSource(std::function<QByteArray()> source) { m_journal = std::move(source); }

    // False with the reason in errorString(). A port of 0 takes a free one (see port()).
    bool start(const QHostAddress &address, quint16 port);
    QString errorString() const { return m_error; }
    quint16 port() const;
    int openConnections() const;

    // The page's texts in the program's language.
    static QJsonObject pageTexts();

signals:
    // About to answer /api/status: the snapshot's owner may bring it up to date.
    void statusRequested();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Request
    {
        bool get = false;
        QString path;
        QUrlQuery query;
        QByteArray authorization;
        QByteArray cookie;
        QHostAddress peer;
        bool close = false; // the client asked to close after the answer
    };
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    void answer(const Request &r, QHttpServerResponder &responder, QTcpSocket *socket, bool close);
    void send(QHttpServerResponder &responder, QTcpSocket *socket,
              QHttpServerResponder::StatusCode status, const QByteArray &type,
              const QByteArray &body, const Headers &extra, bool close);

    const StatusSnapshot *m_snapshot;
    StatusAccess m_access;
    Limits m_limits;
    std::function<QByteArray()> m_journal;
    QTcpServer *m_listener = nullptr;
    QString m_error;
};

/*
 * Answers HTTP requests for a few fixed pages, JSON and a CSV journal once a token or session
 * cookie has been accepted. A listener takes each TCP connection, attaches a guard to its byte
 * stream and only then queues it for Qt's HTTP server. The guard peeks at arriving bytes, works
 * out where each request header and body ends, and can end the connection before the server parses
 * them. Parsed requests come to handleRequest(), which may hold them back, and go on to answer(),
 * which checks access and picks the reply. A token must be set through access() before start().
 */
#include "statuspage/statusserver.h"

#include "statuspage/statussnapshot.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

Q_LOGGING_CATEGORY(lcStatusPage, "tolvane.statuspage")

namespace {

// answer() both sets and looks up the cookie under this name, so after a change browsers have to
// present the token again.
const QByteArray sessionCookie = QByteArrayLiteral("tolvane_session");

// Sent with every answer, refusals included.
const QList<QPair<QByteArray, QByteArray>> &commonHeaders()
{
    static const QList<QPair<QByteArray, QByteArray>> headers{
        {QByteArrayLiteral("Content-Security-Policy"), QByteArrayLiteral("default-src 'self'")},
        {QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff")},
        {QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")},
    };
    return headers;
}

// An answer written straight to the socket, for connections the HTTP server never sees or
// must not see again.
QByteArray plainAnswer(int status, const QByteArray &reason)
{
    // With 503 and "Service Unavailable" the first line is "HTTP/1.1 503 Service Unavailable"; the
    // common headers follow it.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    for (const auto &h : commonHeaders())
        out += h.first + ": " + h.second + "\r\n";
    // A length of 0 tells the client that no body follows, and the second CRLF is the blank line
    // that ends the header.
    out += "Content-Length: 0\r\nConnection: close\r\n\r\n";
    return out;
}

void closeSoon(QTcpSocket *socket)
{
    // disconnectFromHost() still sends what is buffered, so an answer written just before is not
    // lost. The timer below has the socket as its context and is dropped if the socket is deleted
    // first.
    socket->disconnectFromHost();
    // A peer that does not read keeps the answer in the buffer and the socket open.
    if (socket->state() != QAbstractSocket::UnconnectedState)
        QTimer::singleShot(2000, socket, [socket] { socket->abort(); });
}

// Reads along the byte stream of one connection, before the HTTP server parses it: request
// headers and bodies above the limits are refused, and the connection is closed when no
// request header is completed in time.
class ConnectionGuard : public QObject
{
public:
    // The socket is the parent, so the guard goes away with its connection. Qt calls slots in the
    // order they were connected, which is why the guard has to exist before the HTTP server
    // connects to readyRead.
    ConnectionGuard(QTcpSocket *socket, const StatusServer::Limits &limits)
        : QObject(socket)
        , m_socket(socket)
        , m_limits(limits)
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(limits.idleMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            qCDebug(lcStatusPage) << "closing an idle connection from" << m_socket->peerAddress();
            refuse(0, QByteArray());
        });
        connect(socket, &QIODevice::readyRead, this, &ConnectionGuard::inspect);
        // Answer bytes going out restart the countdown, so a long answer to a slow reader is not
        // cut off. A refusal's own bytes raise this signal too and must not start the timer again.
        connect(socket, &QIODevice::bytesWritten, this, [this] {
            if (!m_refused)
                m_timer.start();
        });
        // Starts at once, so a client that connects and sends nothing is closed after idleMs as
        // well.
        m_timer.start();
    }

private:
    // Walks through the new bytes in two modes: while m_bodyLeft is above 0 it skips body bytes,
    // otherwise it collects header bytes in m_head up to the blank line. Both members keep their
    // values between calls, so a header or body may arrive in pieces, and one batch may hold
    // several requests. It only peeks, because the HTTP server still has to read the same bytes.
    void inspect()
    {
        if (m_refused)
            return;
        // The bytes that arrived since the last look; the HTTP server reads them after us.
        const QByteArray fresh = m_socket->peek(m_socket->bytesAvailable());
        qsizetype pos = 0;
        while (pos < fresh.size() && !m_refused) {
            if (m_bodyLeft > 0) {
                // With 100 body bytes left and 150 bytes arrived, 100 are skipped and the other 50
                // are read as the next header.
                const qsizetype take = qMin<qsizetype>(m_bodyLeft, fresh.size() - pos);
                m_bodyLeft -= take;
                pos += take;
                continue;
            }
            const qsizetype before = m_head.size();
            // One byte beyond the limit is enough to tell an oversized header from one that just
            // fits, so m_head never needs more. With a limit of 8192 and 8000 bytes held, room is
            // 193.
            const qsizetype room = qsizetype(m_limits.maxHeaderBytes) + 1 - before;
            const qsizetype take = qMin<qsizetype>(fresh.size() - pos, room);
            m_head.append(fresh.constData() + pos, take);
            // The blank line may be split between two arrivals, so the search goes back up to
            // three bytes. If 10 bytes are held and end in CR LF CR, it starts at 7 and finds the
            // end when the LF comes.
            const qsizetype end = m_head.indexOf("\r\n\r\n", qMax<qsizetype>(0, before - 3));
            if (end < 0) {
                // With maxHeaderBytes + 1 bytes held and no end found, the header cannot fit any
                // more, so there is no point in waiting for the rest.
                if (m_head.size() > m_limits.maxHeaderBytes)
                    refuse(431, QByteArrayLiteral("Request Header Fields Too Large"));
                pos += take;
                continue;
            }
            const qsizetype headerSize = end + 4;
            // The blank line can end on the one extra byte, which gives a headerSize of 8193
            // against a limit of 8192.
            if (headerSize > m_limits.maxHeaderBytes) {
                refuse(431, QByteArrayLiteral("Request Header Fields Too Large"));
                break;
            }
            // Only the part of the header that came with this batch is skipped: with 10 bytes held
            // before and a header of 30, pos moves by 20. Bytes that m_head took from beyond the
            // header are dropped by clear() and read again from fresh.
            pos += headerSize - before;
            headerComplete(m_head.left(headerSize));
            m_head.clear();
        }
    }

    // Finds the body length so that inspect() can skip the body instead of taking it for the next
    // header. Without a Content-Length field the length stays 0 and the next byte starts a new
    // header.
    void headerComplete(const QByteArray &head)
    {
        qint64 length = 0;
        const QList<QByteArray> fields = head.split('\n');
        // Entry 0 is the request line, which may contain a colon of its own and is not a field.
        for (qsizetype i = 1; i < fields.size(); ++i) {
            const QByteArray field = fields.at(i).trimmed();
            const qsizetype colon = field.indexOf(':');
            // Passes over the empty entries left by the final blank line, where indexOf() gives
            // -1, and over fields without a name.
            if (colon <= 0)
                continue;
            // HTTP field names are case-insensitive, hence the lower case for the comparisons
            // below.
            const QByteArray name = field.left(colon).trimmed().toLower();
            const QByteArray value = field.mid(colon + 1).trimmed();
            if (name == "transfer-encoding") {
                // A body of unknown length: the API takes none.
                refuse(413, QByteArrayLiteral("Payload Too Large"));
                return;
            }
            if (name == "content-length") {
                bool ok = false;
                // ok becomes false for an empty, non-numeric or overflowing value, so these get
                // the same 400 as a negative one.
                length = value.toLongLong(&ok);
                if (!ok || length < 0) {
                    refuse(400, QByteArrayLiteral("Bad Request"));
                    return;
                }
            }
        }
        // A body of exactly the limit passes: by default 1024 is accepted and 1025 refused.
        if (length > m_limits.maxBodyBytes) {
            refuse(413, QByteArrayLiteral("Payload Too Large"));
            return;
        }
        // The countdown restarts when a header is complete; body bytes that arrive later do not
        // restart it.
        m_bodyLeft = length;
        m_timer.start();
    }

    // status 0: close without an answer.
    void refuse(int status, const QByteArray &reason)
    {
        // Set before anything is written, so that the bytesWritten handler leaves the timer
        // stopped. It also ends the loop in inspect().
        m_refused = true;
        m_timer.stop();
        // The HTTP server must not parse this connection any further, not even the rest of
        // the data that woke us.
        QObject::disconnect(m_socket, &QIODevice::readyRead, nullptr, nullptr);
        if (status != 0)
            m_socket->write(plainAnswer(status, reason));
        closeSoon(m_socket);
    }

    QTcpSocket *m_socket;
    // A copy made when the connection opened; a later setLimits() does not affect this connection.
    StatusServer::Limits m_limits;
    QTimer m_timer;
    // The unfinished header, at most maxHeaderBytes + 1 bytes; empty while a body is being
    // skipped.
    QByteArray m_head;
    // Body bytes still to skip; at 0 the next byte belongs to a header.
    qint64 m_bodyLeft = 0;
    bool m_refused = false;
};

// Accepts connections for the HTTP server, at most maxConnections at a time; every accepted
// one gets its guard before the HTTP server connects to it.
class Listener : public QTcpServer
{
public:
    explicit Listener(StatusServer *owner)
        : QTcpServer(owner)
        , m_owner(owner)
    {
    }

    int open() const { return m_open; }

protected:
    // QTcpServer calls this with the raw descriptor of a new connection. As the base version is
    // replaced, the socket has to be created and queued here.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        const StatusServer::Limits &limits = m_owner->limits();
        // Refused sockets are not counted in m_open. With the default of 32, a connection that
        // arrives while 32 are open gets the 503.
        if (m_open >= limits.maxConnections) {
            qCDebug(lcStatusPage) << "too many connections; refusing" << socket->peerAddress();
            // This socket never reaches the HTTP server, so it has to delete itself. The
            // connection is made before closeSoon() because the disconnect may happen at once.
            connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            socket->write(plainAnswer(503, QByteArrayLiteral("Service Unavailable")));
            closeSoon(socket);
            return;
        }
        ++m_open;
        // The count falls when the socket object is destroyed, not when it disconnects, so a
        // closed socket awaiting deletion still takes up a place.
        connect(socket, &QObject::destroyed, this, [this] { --m_open; });
        new ConnectionGuard(socket, limits);
        addPendingConnection(socket);
    }

private:
    StatusServer *m_owner;
    int m_open = 0;
};

// Ties one exact request path to the Qt resource served for it and its Content-Type.
struct PageFile
{
    const char *path;
    const char *resource;
    const char *type;
};

// The request path is only compared with these entries and never used to build a file name, so a
// new page file needs a row here.
const PageFile pageFiles[] = {
    {"/", ":/statuspage/index.html", "text/html; charset=utf-8"},
    {"/status.css", ":/statuspage/status.css", "text/css; charset=utf-8"},
    {"/status.js", ":/statuspage/status.js", "text/javascript; charset=utf-8"},
};

// Splits at the first blank and accepts the scheme in any letter case: "bearer  abc" gives "abc".
// Another scheme, or a value without a blank, gives an empty array.
QByteArray bearerToken(const QByteArray &authorization)
{
    const QByteArray value = authorization.trimmed();
    const qsizetype blank = value.indexOf(' ');
    if (blank <= 0 || value.left(blank).toLower() != "bearer")
        return QByteArray();
    return value.mid(blank + 1).trimmed();
}

// From "a=1; tolvane_session=4f" the second item yields "4f". The first item with the name wins,
// an "=" inside the value is kept, and a missing name gives an empty array.
QByteArray cookieValue(const QByteArray &cookies, const QByteArray &name)
{
    for (const QByteArray &part : cookies.split(';')) {
        const QByteArray item = part.trimmed();
        const qsizetype eq = item.indexOf('=');
        if (eq > 0 && item.left(eq).trimmed() == name)
            return item.mid(eq + 1).trimmed();
    }
    return QByteArray();
}

} // namespace

// The snapshot is not owned and must outlive the server. It may be null, in which case /api/status
// answers with an empty object.
StatusServer::StatusServer(const StatusSnapshot *snapshot, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_snapshot(snapshot)
{
}

StatusServer::~StatusServer() = default;

bool StatusServer::start(const QHostAddress &address, quint16 port)
{
    // While the server is listening, another call succeeds without looking at the address or port
    // it was given.
    if (m_listener && m_listener->isListening())
        return true;
    if (!m_access.hasToken()) {
        m_error = tr("no token");
        return false;
    }
    auto *listener = new Listener(this);
    if (!listener->listen(address, port)) {
        m_error = listener->errorString();
        delete listener;
        return false;
    }
    m_listener = listener;
    // Only a listener that already listens is bound, so a failed start leaves nothing attached and
    // can be tried again.
    bind(listener);
    m_error.clear();
    return true;
}

quint16 StatusServer::port() const
{
    return m_listener ? m_listener->serverPort() : 0;
}

int StatusServer::openConnections() const
{
    // The cast holds because start() alone sets m_listener, and it stores a Listener.
    return m_listener ? static_cast<const Listener *>(m_listener)->open() : 0;
}

// Copies what answer() needs into a Request, since the QHttpServerRequest may no longer be valid
// when a delayed answer is sent. Returning true tells Qt that the request is taken, so
// missingHandler() is not called.
bool StatusServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    Request r;
    r.get = request.method() == QHttpServerRequest::Method::Get;
    r.path = request.url().path();
    r.query = request.query();
    r.authorization = request.value(QByteArrayLiteral("Authorization"));
    r.cookie = request.value(QByteArrayLiteral("Cookie"));
    r.peer = request.remoteAddress();
    // The field can list several options, so "keep-alive, Close" counts as a wish to close.
    r.close = request.value(QByteArrayLiteral("Connection")).toLower().contains("close");

    QHttpServerResponder responder = makeResponder(request, socket);
    // The wait is looked up before any credential is checked, so even the right token waits when
    // its address has to.
    const int delay = m_access.delayMs(r.peer);
    if (delay <= 0) {
        answer(r, responder, socket, r.close);
        return true;
    }
    // An address that failed too often waits. Nothing more is read from this connection,
    // so later requests on it cannot overtake this one; it closes after the answer.
    QObject::disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
    // A responder can be moved but not copied; the shared pointer lets a copyable lambda hold it
    // until the timer fires.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    // The socket may be deleted during the wait. The pointer is then null, and the credentials are
    // not even checked.
    QPointer<QTcpSocket> alive(socket);
    // The guard's idle timer keeps running meanwhile, so a delay longer than idleMs would end in a
    // close without an answer. The defaults are 10000 for maxDelayMs and 15000 for idleMs.
    QTimer::singleShot(delay, this, [this, r, held, alive] {
        if (alive && alive->state() == QAbstractSocket::ConnectedState)
            answer(r, *held, alive, true);
    });
    return true;
}

void StatusServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    // handleRequest answers everything; this is only reached if that ever changes.
    socket->write(plainAnswer(404, QByteArrayLiteral("Not Found")));
    closeSoon(socket);
}

void StatusServer::send(QHttpServerResponder &responder, QTcpSocket *socket,
                        QHttpServerResponder::StatusCode status, const QByteArray &type,
                        const QByteArray &body, const Headers &extra, bool close)
{
    responder.writeStatusLine(status);
    for (const auto &h : commonHeaders())
        responder.writeHeader(h.first, h.second);
    if (!type.isEmpty())
        responder.writeHeader(QByteArrayLiteral("Content-Type"), type);
    // On a connection that stays open, the client finds the end of the body by this length.
    responder.writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(body.size()));
    for (const auto &h : extra)
        responder.writeHeader(h.first, h.second);
    // Closing takes two steps: the header announces it, and closeSoon() does it once the body has
    // been written.
    if (close)
        responder.writeHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("close"));
    responder.writeBody(body);
    if (close)
        closeSoon(socket);
}

// Checks access first, then the method, then the path, so a caller without access gets 401
// whatever it asked for. Just one credential is tried: the query token, else the Authorization
// header, else the cookie. A wrong query token is therefore refused even beside a valid cookie.
void StatusServer::answer(const Request &r, QHttpServerResponder &responder, QTcpSocket *socket,
                          bool close)
{
    using Status = QHttpServerResponder::StatusCode;
    const QString tokenKey = QStringLiteral("token");

    bool allowed = false;
    bool redirect = false;
    if (r.query.hasQueryItem(tokenKey)) {
        // Percent-decoding comes first, so a "+" in the token sent as %2B still matches.
        allowed =
            m_access.tokenMatches(r.query.queryItemValue(tokenKey, QUrl::FullyDecoded).toUtf8());
        redirect = allowed;
    } else if (!r.authorization.isEmpty()) {
        allowed = m_access.tokenMatches(bearerToken(r.authorization));
    } else if (!r.cookie.isEmpty()) {
        allowed = m_access.sessionValid(cookieValue(r.cookie, sessionCookie));
    }
    if (!allowed) {
        // A request without any credential counts as a failure too.
        m_access.noteFailure(r.peer);
        send(responder, socket, Status::Unauthorized, QByteArray(), QByteArray(),
             {{QByteArrayLiteral("WWW-Authenticate"), QByteArrayLiteral("Bearer")}}, true);
        return;
    }
    m_access.noteSuccess(r.peer);

    if (redirect) {
        // The token leaves the address bar and the history; the cookie stands in for it.
        QUrlQuery rest = r.query;
        // Other query items survive: "/?token=abc&x=1" leads to "/?x=1", and "/?token=abc" to "/".
        rest.removeAllQueryItems(tokenKey);
        QString location = r.path.isEmpty() ? QStringLiteral("/") : r.path;
        if (!rest.isEmpty())
            location += QLatin1Char('?') + rest.toString(QUrl::FullyEncoded);
        // Max-Age equals the session lifetime, 43200 seconds by default, so browser and server
        // drop the session at about the same time. HttpOnly hides the cookie from page scripts,
        // and SameSite=Strict keeps it off requests started by other sites.
        const QByteArray cookie = sessionCookie + '=' + m_access.openSession() +
                                  "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" +
                                  QByteArray::number(m_access.sessionLifetime());
        // A 303 makes the browser fetch the new address with GET, whatever the method was.
        send(responder, socket, Status::SeeOther, QByteArray(), QByteArray(),
             {{QByteArrayLiteral("Location"), location.toUtf8()},
              {QByteArrayLiteral("Set-Cookie"), cookie}},
             close);
        return;
    }

    if (!r.get) {
        send(responder, socket, Status::MethodNotAllowed, QByteArray(), QByteArray(),
             {{QByteArrayLiteral("Allow"), QByteArrayLiteral("GET")}}, close);
        return;
    }

    const QByteArray json = QByteArrayLiteral("application/json");
    if (r.path == QLatin1String("/api/status")) {
        // Slots connected directly run before emit returns, so their updates are in the JSON built
        // next; a queued slot would run too late for this answer.
        emit statusRequested();
        const QJsonObject status = m_snapshot ? m_snapshot->toJson() : QJsonObject();
        send(responder, socket, Status::Ok, json,
             QJsonDocument(status).toJson(QJsonDocument::Compact), {}, close);
        return;
    }
    if (r.path == QLatin1String("/api/texts")) {
        send(responder, socket, Status::Ok, json,
             QJsonDocument(pageTexts()).toJson(QJsonDocument::Compact), {}, close);
        return;
    }
    if (r.path == QLatin1String("/api/journal")) {
        // Without a journal source the answer is still 200, with an empty body.
        const QByteArray csv = m_journal ? m_journal() : QByteArray();
        send(responder, socket, Status::Ok, QByteArrayLiteral("text/csv; charset=utf-8"), csv,
             {{QByteArrayLiteral("Content-Disposition"),
               QByteArrayLiteral("inline; filename=\"journal.csv\"")}},
             close);
        return;
    }
    for (const PageFile &file : pageFiles) {
        if (r.path != QLatin1String(file.path))
            continue;
        QFile resource(QLatin1String(file.resource));
        if (!resource.open(QIODevice::ReadOnly)) {
            qCWarning(lcStatusPage) << "missing page resource" << file.resource;
            // Leaves the loop for the 404 below, the same answer as for an unknown path.
            break;
        }
        send(responder, socket, Status::Ok, QByteArray(file.type), resource.readAll(), {}, close);
        return;
    }
    send(responder, socket, Status::NotFound, QByteArray(), QByteArray(), {}, close);
}

// tr() looks the texts up on each call, so the answer follows the translator installed at that
// moment. Placeholders such as %1 are sent unfilled.
QJsonObject StatusServer::pageTexts()
{
    // "lang" is the page's language tag; the catalogue turns it into the program's language.
    return QJsonObject{
        {QLatin1String("lang"), tr("en", "language tag of the status page")},
        {QLatin1String("title"), tr("Tolvane status")},
        {QLatin1String("idle"), tr("Idle")},
        {QLatin1String("running"), tr("Running")},
        {QLatin1String("waiting"), tr("Waiting for the operator")},
        {QLatin1String("stopped"), tr("Stopped")},
        {QLatin1String("finished"), tr("Finished")},
        {QLatin1String("failed"), tr("Failed")},
        {QLatin1String("currentLine"), tr("Current line")},
        {QLatin1String("noCurrentLine"), tr("No line is running.")},
        {QLatin1String("stage"), tr("Stage")},
        {QLatin1String("progress"), tr("%1 of %2 lines done")},
        {QLatin1String("remaining"), tr("about %1 left, done at %2")},
        {QLatin1String("schedule"), tr("Schedule")},
        {QLatin1String("log"), tr("Log")},
        {QLatin1String("flags"), tr("Status flags")},
        {QLatin1String("relay"), tr("Relay")},
        {QLatin1String("connected"), tr("Connected")},
        {QLatin1String("connecting"), tr("Connecting")},
        {QLatin1String("disconnected"), tr("Disconnected")},
        {QLatin1String("colNumber"), tr("No.")},
        {QLatin1String("colHolder"), tr("Holder")},
        {QLatin1String("colSample"), tr("Sample")},
        {QLatin1String("colEdge"), tr("Element-Edge")},
        {QLatin1String("colScan"), tr("Scan")},
        {QLatin1String("colEstimate"), tr("Estimate")},
        {QLatin1String("colState"), tr("State")},
        {QLatin1String("pending"), tr("pending")},
        {QLatin1String("lineRunning"), tr("running")},
        {QLatin1String("done"), tr("done")},
        {QLatin1String("lineFailed"), tr("failed")},
        {QLatin1String("lineStopped"), tr("stopped")},
        {QLatin1String("skipped"), tr("skipped")},
        {QLatin1String("journal"), tr("Run journal (CSV)")},
        {QLatin1String("updated"), tr("Updated %1")},
        {QLatin1String("noAnswer"), tr("Tolvane has not answered since %1.")},
        {QLatin1String("denied"), tr("Access refused: open the page again with its token.")},
        {QLatin1String("version"), tr("Tolvane %1")},
    };
}

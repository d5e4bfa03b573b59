#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMultiMap>
#include <QTcpSocket>
#include <QTest>

// A plain HTTP/1.1 client for tests that run the server in the same thread: it never blocks,
// it turns the event loop until the answer is complete or the connection closes.
struct HttpReply
{
    int status = 0;                            // 0: no answer
    QMultiMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    bool closed = false; // the server closed the connection after the answer
    qint64 elapsedMs = 0;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

namespace HttpTest {

// Parses one answer at the start of data; false while it is incomplete.
inline bool parse(const QByteArray &data, HttpReply *reply, qsizetype *used = nullptr)
{
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = data.left(end).split('\n');
    HttpReply r;
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    r.status = statusLine.value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            r.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    const qsizetype length = r.headers.value("content-length").toLongLong();
    if (data.size() < end + 4 + length)
        return false;
    r.body = data.mid(end + 4, length);
    if (used)
        *used = end + 4 + length;
    *reply = r;
    return true;
}

// Sends raw bytes on a new connection and waits for one answer (or for the close).
inline HttpReply exchange(quint16 port, const QByteArray &request, int timeoutMs = 10000,
                          bool waitForClose = false)
{
    QTcpSocket socket;
    QByteArray data;
    bool closed = false;
    QObject::connect(&socket, &QIODevice::readyRead, [&] { data += socket.readAll(); });
    QObject::connect(&socket, &QAbstractSocket::disconnected, [&] { closed = true; });
    QElapsedTimer clock;
    clock.start();
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write(request);
    HttpReply reply;
    // A reply that never comes leaves status 0.
    const bool answered = QTest::qWaitFor([&] { return parse(data, &reply) || closed; }, timeoutMs);
    Q_UNUSED(answered)
    reply.elapsedMs = clock.elapsed();
    if (waitForClose && !closed) {
        const bool gone = QTest::qWaitFor([&] { return closed; }, 2000);
        Q_UNUSED(gone)
    }
    reply.closed = closed;
    return reply;
}

inline HttpReply get(quint16 port, const QByteArray &path, const QByteArray &extraHeaders = {},
                     int timeoutMs = 10000)
{
    return exchange(port,
                    "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n",
                    timeoutMs);
}

inline QByteArray bearer(const QByteArray &token)
{
    return "Authorization: Bearer " + token + "\r\n";
}

} // namespace HttpTest

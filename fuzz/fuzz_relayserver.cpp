// orvel-relay's handling of one client's byte stream: the login line and then message lines,
// cut at any byte, with lines without end. A second node, Kandor, is logged in throughout and
// takes whatever is routed to it. Each input is one connection of the node Fuzz (or of
// whoever its payload claims to be), closed after the payload; the server must log its end.

#include "fuzzsupport.h"
#include "streamplan.h"

#include "orvel-relay/relayserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>

namespace {

// Small enough that the endless-line mode reaches it quickly.
constexpr qint64 maxLine = 64 * 1024;

struct Harness
{
    RelayServer *server = nullptr;
    QTcpSocket *kandor = nullptr;
    QByteArray kandorIn;
    QStringList logLines;
};

QString keyDir()
{
    static const QString dir = [] {
        const QString d = FuzzSupport::scratchDir() + QStringLiteral("/keys");
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

void logInKandor(Harness *h)
{
    delete h->kandor;
    h->kandorIn.clear();
    h->kandor = new QTcpSocket;
    QObject::connect(h->kandor, &QTcpSocket::readyRead, [h] {
        h->kandorIn += h->kandor->readAll();
        // Only the login reply matters; routed lines are taken and forgotten.
        if (h->kandorIn.size() > 4096)
            h->kandorIn = h->kandorIn.right(4096);
    });
    h->kandor->connectToHost(QHostAddress::LocalHost, h->server->serverPort());
    FuzzSupport::waitFor([h] { return h->kandorIn.contains('\n'); }, "no challenge for Kandor");
    h->kandorIn.clear();
    h->kandor->write("Kandor kandor-key\n");
    FuzzSupport::waitFor([h] { return h->kandorIn.contains("Ok:"); }, "Kandor not logged in");
}

Harness *harness()
{
    static Harness *h = [] {
        FuzzSupport::quietQt();
        new QCoreApplication(FuzzSupport::argc(), FuzzSupport::argv());
        keyDir();
        FuzzSupport::writeScratch(QStringLiteral("keys/Fuzz.key"), "fuzz-key\n");
        FuzzSupport::writeScratch(QStringLiteral("keys/Kandor.key"), "kandor-key\n");
        auto *hh = new Harness;
        hh->server = new RelayServer(keyDir());
        hh->server->setMaxLineLength(maxLine);
        QObject::connect(hh->server, &RelayServer::logMessage, [hh](const QString &text) {
            hh->logLines.append(text);
            FuzzSupport::trace(QStringLiteral("relay: ") + text);
        });
        if (!hh->server->listen(QHostAddress::LocalHost, 0))
            FuzzSupport::fail(__FILE__, __LINE__, "cannot listen");
        return hh;
    }();
    if (!h->kandor || h->kandor->state() != QAbstractSocket::ConnectedState)
        logInKandor(h);
    return h;
}

// The server's word that this connection is over: closed by the client or dropped by it.
bool sessionEnded(const QStringList &logLines, const QString &address)
{
    for (const QString &line : logLines) {
        if (line.startsWith(QStringLiteral("connection from %1 closed").arg(address)) ||
            line.startsWith(QStringLiteral("closing connection from %1:").arg(address)) ||
            line.startsWith(QLatin1String("node Fuzz closed the connection")) ||
            line.startsWith(QLatin1String("closing node Fuzz:")))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Harness *h = harness();
    const StreamPlan plan(data, size, maxLine);
    h->logLines.clear();

    QTcpSocket client;
    QByteArray fromServer;
    QObject::connect(&client, &QTcpSocket::readyRead, [&] {
        fromServer += client.readAll();
        if (fromServer.size() > 4096)
            fromServer = fromServer.right(4096);
    });
    client.connectToHost(QHostAddress::LocalHost, h->server->serverPort());
    FuzzSupport::waitFor([&] { return fromServer.contains('\n'); }, "no challenge");
    const QString address =
        QStringLiteral("%1:%2").arg(client.localAddress().toString()).arg(client.localPort());

    if (plan.login) {
        fromServer.clear();
        client.write("Fuzz fuzz-key\n");
        FuzzSupport::waitFor([&] { return fromServer.contains('\n'); }, "no login reply");
        FUZZ_CHECK(fromServer.startsWith("System>Fuzz Ok:"));
    }
    for (const QByteArray &piece : plan.pieces) {
        if (client.state() != QAbstractSocket::ConnectedState)
            break; // dropped by the server
        client.write(piece);
        FuzzSupport::waitFor(
            [&] {
                return client.bytesToWrite() == 0 ||
                       client.state() != QAbstractSocket::ConnectedState;
            },
            "piece not written");
        QCoreApplication::processEvents();
    }
    client.disconnectFromHost();
    FuzzSupport::waitFor([&] { return sessionEnded(h->logLines, address); },
                         "server did not end the connection");
    FUZZ_CHECK(!h->server->connectedNodes().contains(QLatin1String("Fuzz")));
    FUZZ_CHECK(h->server->connectedNodes().contains(QLatin1String("Kandor")));
    return 0;
}

// The relay client's handling of what the relay server sends: the challenge, the acceptance
// and message lines, cut into pieces at any byte, with CR/LF anywhere and lines without end.
// A local server stands in for the relay; every input is one connection, which the stand-in
// closes after the payload, and which must then end on the client's side too.

#include "fuzzsupport.h"
#include "streamplan.h"

#include "relay/orvel.h"

#include <QApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

struct Harness
{
    QTcpServer server;
    Orvel *orvel = nullptr;
    bool ready = false;
    bool notReady = false;
};

Harness *harness()
{
    static Harness *h = [] {
        FuzzSupport::quietQt();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(FuzzSupport::argc(), FuzzSupport::argv());
        auto *hh = new Harness;
        if (!hh->server.listen(QHostAddress::LocalHost, 0))
            FuzzSupport::fail(__FILE__, __LINE__, "cannot listen");
        const QString keyFile =
            FuzzSupport::writeScratch(QStringLiteral("Belvin.key"), "fuzz-key\n");
        hh->orvel = new Orvel;
        hh->orvel->setNodeName(QStringLiteral("Belvin"));
        hh->orvel->setKeyFile(keyFile);
        hh->orvel->setHost(QStringLiteral("127.0.0.1"));
        hh->orvel->setPort(QString::number(hh->server.serverPort()));
        QObject::connect(hh->orvel, &Orvel::orvelIsReady, [hh] { hh->ready = true; });
        QObject::connect(hh->orvel, &Orvel::orvelIsNotReady, [hh] { hh->notReady = true; });
        QObject::connect(hh->orvel, &Orvel::vlog, [](const QString &msg) {
            FuzzSupport::trace(QStringLiteral("orvel: ") + msg.left(100));
        });
        QObject::connect(hh->orvel, &Orvel::log, [](const QString &msg) {
            FuzzSupport::trace(QStringLiteral("orvel: ") + msg);
        });
        return hh;
    }();
    return h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Harness *h = harness();
    const StreamPlan plan(data, size, Orvel::MaxLineLength);

    h->ready = false;
    h->notReady = false;
    h->orvel->connectToOrvel();
    FuzzSupport::waitFor([h] { return h->server.hasPendingConnections(); },
                         "client never connected");
    QTcpSocket *peer = h->server.nextPendingConnection();
    QByteArray fromClient;
    QObject::connect(peer, &QTcpSocket::readyRead, [&] { fromClient += peer->readAll(); });

    if (plan.login) {
        peer->write("7\n");
        FuzzSupport::waitFor([&] { return fromClient.contains('\n'); }, "no key line");
        FUZZ_CHECK(fromClient == "Belvin fuzz-key\n");
        peer->write("System>Belvin Ok: welcome\n");
        FuzzSupport::waitFor([h] { return h->ready; }, "acceptance not taken");
    }
    for (const QByteArray &piece : plan.pieces) {
        if (peer->state() != QAbstractSocket::ConnectedState)
            break; // the client hung up (a refused handshake, a line over the bound)
        peer->write(piece);
        FuzzSupport::waitFor(
            [&] {
                return peer->bytesToWrite() == 0 ||
                       peer->state() != QAbstractSocket::ConnectedState;
            },
            "piece not written");
        // Give the client its turn, so that it sees this piece before the next one.
        QCoreApplication::processEvents();
    }
    peer->disconnectFromHost();
    FuzzSupport::waitFor([h] { return h->notReady; }, "client did not see the connection end");
    FUZZ_CHECK(!h->orvel->isConnected());

    FuzzSupport::trace(QStringLiteral("client sent %1 bytes").arg(fromClient.size()));
    QObject::disconnect(peer, nullptr, nullptr, nullptr);
    delete peer;
    return 0;
}

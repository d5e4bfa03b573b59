// What the node and other nodes send, through the relay client into the main window: events,
// answers and commands of any text, with markup, long texts and floods. The window must stay
// on the relay, answer every command, show every outside text as plain text, and never grow
// wider than it was. A local server stands in for the relay; every input is a run of lines.
// A line that names no sender gets "Kandor>Belvin " in front, so that most reach the handlers.

#include "fuzzsupport.h"

#include "core/configfile.h"
#include "core/optiontables.h"
#include "elements/xraydatabase.h"
#include "mainwindow/body.h"
#include "relay/orvel.h"

#include <QApplication>
#include <QHostAddress>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// An input is at most this long: the client's own bound on a line is tested elsewhere.
constexpr qsizetype maxInput = 256 * 1024;

struct Harness
{
    QTcpServer server;
    QTcpSocket *peer = nullptr;
    Body *body = nullptr;
    QByteArray fromClient;
    int probes = 0;
    int minWidth = 0;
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
        if (!xrayDataBase.readDataFile(
                QStringLiteral(TOLVANE_SOURCE_DIR "/src/app/XrayDataBase2.txt")))
            FuzzSupport::fail(__FILE__, __LINE__, "no element table");
        const QString keyFile =
            FuzzSupport::writeScratch(QStringLiteral("Belvin.key"), "fuzz-key\n");
        const QString cfg = FuzzSupport::writeScratch(
            QStringLiteral("fuzz.cfg"),
            QStringLiteral("INCLUDE \"%1\"\nORVEL_IP 127.0.0.1\nORVEL_PORT %2\nKEY_ON_ORVEL "
                           "\"%3\"\nCONNECT_TO_ORVEL 1\nCSV_FILE_LOCATION \"%4\"\n")
                .arg(QStringLiteral(TOLVANE_SOURCE_DIR "/config.cfg"))
                .arg(hh->server.serverPort())
                .arg(keyFile, FuzzSupport::scratchDir())
                .toUtf8());
        config.clear();
        config.readFile(cfg);
        buildOptionTables(config);
        hh->body = new Body;
        hh->body->show();
        FuzzSupport::waitFor([hh] { return hh->server.hasPendingConnections(); },
                             "client never connected");
        hh->peer = hh->server.nextPendingConnection();
        QObject::connect(hh->peer, &QTcpSocket::readyRead,
                         [hh] { hh->fromClient += hh->peer->readAll(); });
        hh->peer->write("7\n");
        FuzzSupport::waitFor([hh] { return hh->fromClient.contains('\n'); }, "no key line");
        hh->peer->write("System>Belvin Ok: welcome\nSystem>Belvin @listnodes Kandor Belvin\n");
        FuzzSupport::waitFor([hh] { return hh->body->relay()->isConnected(); },
                             "acceptance not taken");
        QCoreApplication::processEvents();
        hh->minWidth = hh->body->window()->minimumSizeHint().width();
        return hh;
    }();
    return h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Harness *h = harness();
    const QByteArray input = FuzzSupport::bytes(data, size).left(maxInput);

    QByteArray lines;
    for (QByteArray line : input.split('\n')) {
        line.replace('\r', ' ');
        if (!line.contains('>'))
            line.prepend("Kandor>Belvin ");
        lines += line + '\n';
    }
    // Lines are handled in order: once this request is answered, all before it were handled.
    const QByteArray probe = "Probe" + QByteArray::number(++h->probes);
    lines += probe + ">Belvin Hello\n";
    const QByteArray answer = QByteArray("Belvin>" + probe + " @Hello");
    h->fromClient.clear();
    h->peer->write(lines);
    FuzzSupport::waitFor([&] { return h->fromClient.contains(answer); },
                         "the window stopped answering");
    QCoreApplication::processEvents();

    FUZZ_CHECK(h->body->relay()->isConnected());
    FUZZ_CHECK(h->body->window()->minimumSizeHint().width() <= h->minWidth);
    for (const char *name : {"ErrMsg", "ErrRemoteMsg"}) {
        const auto *label = h->body->findChild<QLabel *>(QLatin1String(name));
        FUZZ_CHECK(label && label->textFormat() == Qt::PlainText);
    }
    return 0;
}

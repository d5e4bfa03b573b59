#include "orvel-relay/relayserver.h"

#include "core/textutil.h"
#include "relay/amsg.h"
#include "relay/keyfile.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

Q_LOGGING_CATEGORY(lcRelayServer, "tolvane.relayserver")

namespace {

const QString systemName = QStringLiteral("System");

// Requests to System are short; parsing a huge one item by item would only cost time.
constexpr qsizetype maxSystemLine = 64 * 1024;
// A receiver that lets this much pile up unread is dropped rather than grow our memory.
constexpr qint64 maxWriteBacklog = 64 << 20;
// Time a refused or dropped connection gets to take its last line before it is cut.
constexpr int closeGraceMs = 5000;

// Names and lines go to the log as printable text only, and not endlessly long.
QString printable(const QString &text, int max = 200)
{
    QString out = text.left(max);
    for (QChar &c : out) {
        if (!c.isPrint())
            c = u'?';
    }
    if (text.size() > max)
        out += QStringLiteral("...");
    return out;
}

// The message name of a body, without its kind prefix.
QString messageName(const QString &body)
{
    QString msg;
    nextItem(body, msg);
    if (msg.startsWith(u'@') || msg.startsWith(u'_'))
        msg.remove(0, 1);
    return msg;
}

QString leftTrimmed(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return text.mid(i);
}

} // namespace

RelayServer::RelayServer(const QString &keyDir, QObject *parent)
    : QObject(parent)
    , m_keyDir(keyDir)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &RelayServer::acceptConnections);
}

RelayServer::~RelayServer()
{
    const auto sockets = m_peers.keys();
    for (QTcpSocket *s : sockets) {
        s->disconnect(this);
        s->abort();
        delete m_peers.take(s);
        delete s;
    }
}

bool RelayServer::listen(const QHostAddress &address, quint16 port)
{
    // Many nodes may connect in the same instant (a beamline restart).
    m_server->setListenBacklogSize(512);
    if (!m_server->listen(address, port)) {
        m_error = m_server->errorString();
        return false;
    }
    return true;
}

quint16 RelayServer::serverPort() const
{
    return m_server->serverPort();
}

QStringList RelayServer::connectedNodes() const
{
    QStringList names = m_nodes.keys();
    names.sort();
    return names;
}

bool RelayServer::isValidNodeName(const QString &name)
{
    // The name becomes a file name in the key folder; nothing may lead outside it. 251 leaves
    // room for ".key" within the usual 255-byte limit.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,251}$"));
    return re.match(name).hasMatch();
}

void RelayServer::log(const QString &text)
{
    emit logMessage(text);
}

void RelayServer::acceptConnections()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // Nodes answer with a short line and then, separately, an event: with Nagle's
        // algorithm the second one would wait for the peer's delayed ACK (40 ms on Linux).
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto *peer = new Peer;
        peer->socket = socket;
        peer->address =
            QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
        peer->challenge = qint32(QRandomGenerator::system()->generate());
        peer->loginTimer = new QTimer(socket);
        peer->loginTimer->setSingleShot(true);
        m_peers.insert(socket, peer);

        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readPeer(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            Peer *p = m_peers.value(socket);
            if (p && p->loggedIn)
                log(tr("node %1 closed the connection").arg(p->name));
            else if (p)
                log(tr("connection from %1 closed before login").arg(p->address));
            forgetPeer(socket);
            socket->deleteLater();
        });
        connect(peer->loginTimer, &QTimer::timeout, this, [this, socket] {
            dropPeer(socket, tr("no login within %1 s").arg(m_loginTimeoutMs / 1000.0));
        });
        peer->loginTimer->start(m_loginTimeoutMs);

        sendText(socket, QString::number(peer->challenge));
    }
}

void RelayServer::readPeer(QTcpSocket *socket)
{
    while (Peer *peer = m_peers.value(socket)) {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > m_maxLineLength)
                dropPeer(socket, tr("line longer than %1 bytes").arg(m_maxLineLength));
            return;
        }
        QByteArray line = socket->readLine();
        if (line.size() > m_maxLineLength + 2) {
            dropPeer(socket, tr("line longer than %1 bytes").arg(m_maxLineLength));
            return;
        }
        line.removeIf([](char c) { return c == '\r' || c == '\n'; });
        if (peer->loggedIn)
            handleLine(*peer, line);
        else
            handleLogin(*peer, line);
    }
}

void RelayServer::handleLogin(Peer &peer, const QByteArray &line)
{
    // "name key": the key is everything after the first blank (it may hold blanks itself).
    const qsizetype blank = line.indexOf(' ');
    const QString name = QString::fromUtf8(blank < 0 ? line : line.left(blank));
    const QString shown = printable(name, 64);
    if (blank <= 0) {
        refuseLogin(peer, shown, tr("Expected \"name key\""), tr("not a login line"));
        return;
    }
    if (!isValidNodeName(name)) {
        refuseLogin(peer, shown, tr("Node names are letters, digits, '_' and '-' only"),
                    tr("invalid node name [%1]").arg(shown));
        return;
    }
    if (name == systemName) {
        refuseLogin(peer, shown, tr("The name System is the relay's own"),
                    tr("reserved name [%1]").arg(name));
        return;
    }
    if (m_nodes.contains(name)) {
        refuseLogin(peer, shown, tr("Node %1 is already connected").arg(name),
                    tr("node %1 already connected").arg(name));
        return;
    }
    KeyFile keys;
    if (!keys.read(QDir(m_keyDir).filePath(name + QStringLiteral(".key")))) {
        refuseLogin(peer, shown, tr("Unknown node %1").arg(name), keys.errorString());
        return;
    }
    const QString expected = keys.keyFor(peer.challenge);
    // An empty key (empty line in the key file) would let anyone in who knows the name.
    if (expected.isEmpty() ||
        !KeyFile::equalConstantTime(line.mid(blank + 1), expected.toLatin1())) {
        refuseLogin(peer, shown, tr("Key refused"), tr("wrong key for node %1").arg(name));
        return;
    }

    peer.loggedIn = true;
    peer.name = name;
    peer.loginTimer->stop();
    m_nodes.insert(name, peer.socket);
    log(tr("node %1 logged in from %2").arg(name, peer.address));
    sendText(peer.socket, composeText(systemName, name, tr("Ok: Welcome %1").arg(name)));
    notifySubscribers(name, QStringLiteral("_Connected"));
}

void RelayServer::refuseLogin(Peer &peer, const QString &shownName, const QString &reason,
                              const QString &logReason)
{
    QTcpSocket *socket = peer.socket;
    sendText(socket, composeText(systemName, shownName, QStringLiteral("Er: ") + reason));
    dropPeer(socket, tr("login refused: %1").arg(logReason));
}

void RelayServer::handleLine(Peer &peer, const QByteArray &line)
{
    if (line.trimmed().isEmpty())
        return;
    const QString text = QString::fromUtf8(line);
    QString fromTo;
    const QString body = nextItem(text, fromTo);
    const qsizetype gt = fromTo.indexOf(u'>');
    if (gt < 0 || body.isEmpty()) {
        sendText(peer.socket,
                 composeText(systemName, peer.name, tr("@ Er: Not a line \"from>to body\"")));
        return;
    }
    const QString from = fromTo.left(gt);
    const QString to = fromTo.mid(gt + 1);
    const QString fromNode = from.section(u'.', 0, 0);
    const QString toNode = to.section(u'.', 0, 0);

    if (fromNode != peer.name) {
        log(tr("node %1 sent a line as [%2]; not delivered").arg(peer.name, printable(from, 64)));
        sendText(peer.socket,
                 composeText(systemName, peer.name,
                             QStringLiteral("@%1 Er: %2")
                                 .arg(messageName(body),
                                      tr("A node can only send as itself (%1)").arg(peer.name))));
        return;
    }
    if (toNode == systemName) {
        handleSystem(peer, text);
        return;
    }
    QTcpSocket *dest = m_nodes.value(toNode);
    if (!dest) {
        sendText(peer.socket,
                 composeText(systemName, from,
                             QStringLiteral("@%1 Er: %2")
                                 .arg(messageName(body),
                                      tr("Node %1 is not connected").arg(printable(toNode, 64)))));
        return;
    }
    if (m_verbose)
        log(tr("route %1").arg(printable(text)));
    sendTo(dest, line + '\n');
}

void RelayServer::handleSystem(Peer &peer, const QString &text)
{
    if (text.size() > maxSystemLine) {
        sendText(peer.socket, composeText(systemName, peer.name, tr("@ Er: Line too long")));
        return;
    }
    const AMsg m(text);
    if (m_verbose)
        log(tr("to System: %1").arg(printable(text)));

    switch (m.type) {
    case AMsgType::Event: {
        const QString body = leftTrimmed(m.body);
        for (const QString &sub : m_subscribers.value(peer.name)) {
            if (QTcpSocket *s = m_nodes.value(sub))
                sendTo(s, (m.from + u'>' + sub + u' ' + body).toUtf8() + '\n');
        }
        return;
    }
    case AMsgType::Ask:
        break;
    default:
        return; // answers to System end here; answering them could start a ping-pong
    }

    QString answer;
    if (m.msg == QLatin1String("listnodes")) {
        answer = connectedNodes().join(u' ');
    } else if (m.msg == QLatin1String("flgon") || m.msg == QLatin1String("flgoff")) {
        const QString target = m.firstParam;
        if (!isValidNodeName(target)) {
            answer = tr("Er: No valid node name given");
        } else if (m.msg == QLatin1String("flgon")) {
            m_subscribers[target].insert(peer.name);
            m_subscriptions[peer.name].insert(target);
            answer = QStringLiteral("Ok:");
        } else {
            m_subscribers[target].remove(peer.name);
            m_subscriptions[peer.name].remove(target);
            answer = QStringLiteral("Ok:");
        }
    } else {
        answer = tr("Er: Unknown command [%1]").arg(m.msg);
    }
    const QString body =
        answer.isEmpty() ? u'@' + m.msg : QStringLiteral("@%1 %2").arg(m.msg, answer);
    sendText(peer.socket, composeText(systemName, m.from, body));
}

void RelayServer::notifySubscribers(const QString &node, const QString &event)
{
    for (const QString &sub : m_subscribers.value(node)) {
        if (sub == node)
            continue;
        if (QTcpSocket *s = m_nodes.value(sub))
            sendText(s, composeText(node, sub, event));
    }
}

void RelayServer::sendText(QTcpSocket *socket, const QString &text)
{
    sendTo(socket, text.toUtf8() + '\n');
}

void RelayServer::sendTo(QTcpSocket *socket, const QByteArray &bytes)
{
    // QTcpSocket keeps what the peer has not taken yet; nothing here waits for it.
    socket->write(bytes);
    if (socket->bytesToWrite() > maxWriteBacklog && m_peers.contains(socket))
        dropPeer(socket, tr("it does not read what is sent to it"));
}

void RelayServer::dropPeer(QTcpSocket *socket, const QString &why)
{
    Peer *peer = m_peers.value(socket);
    if (!peer)
        return;
    if (peer->loggedIn)
        log(tr("closing node %1: %2").arg(peer->name, why));
    else
        log(tr("closing connection from %1: %2").arg(peer->address, why));
    forgetPeer(socket);
    socket->disconnect(this);
    // Let the last line (a refusal) go out, but not for ever.
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(closeGraceMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->disconnectFromHost();
}

void RelayServer::forgetPeer(QTcpSocket *socket)
{
    Peer *peer = m_peers.take(socket);
    if (!peer)
        return;
    if (peer->loggedIn) {
        m_nodes.remove(peer->name);
        for (const QString &target : m_subscriptions.take(peer->name)) {
            auto it = m_subscribers.find(target);
            if (it != m_subscribers.end()) {
                it->remove(peer->name);
                if (it->isEmpty())
                    m_subscribers.erase(it);
            }
        }
        notifySubscribers(peer->name, QStringLiteral("_Disconnected"));
    }
    delete peer;
}

/*
 * Plays a relay node over a plain TCP socket on the local machine. readLines() appends incoming
 * lines to m_lines, and next() hands them out in order through m_taken, so received() still shows
 * lines already taken. Waiting runs the event loop, which lets the socket deliver.
 */
#include "testnode.h"

#include "relay/keyfile.h"
#include "relay/relaylink.h"

#include <QTest>

TestNode::TestNode(QObject *parent)
    : QObject(parent)
    , m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::readyRead, this, &TestNode::readLines);
}

void TestNode::connectTo(quint16 port)
{
    m_socket->connectToHost(QStringLiteral("127.0.0.1"), port);
}

void TestNode::readLines()
{
    // One readyRead can bring several lines or part of one; an unfinished line stays in the socket
    // until its end arrives.
    while (m_socket->canReadLine()) {
        QByteArray line = m_socket->readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        m_lines << QString::fromUtf8(line);
    }
}

QString TestNode::next(int timeoutMs)
{
    if (!QTest::qWaitFor([this] { return m_taken < m_lines.size(); }, timeoutMs))
        return QStringLiteral("<timeout>");
    return m_lines.at(m_taken++);
}

QStringList TestNode::until(const QString &prefix, int timeoutMs)
{
    // On a timeout the marker is the last entry, so callers can tell it from a match.
    QStringList out;
    for (;;) {
        const QString l = next(timeoutMs);
        out << l;
        if (l.startsWith(prefix) || l == QLatin1String("<timeout>"))
            return out;
    }
}

bool TestNode::waitClosed(int timeoutMs)
{
    return QTest::qWaitFor([this] { return isClosed(); }, timeoutMs);
}

QString TestNode::loginLine(quint16 port, const QByteArray &line)
{
    connectTo(port);
    const QString challenge = next();
    m_challenge = challenge.toLongLong();
    m_socket->write(line + '\n');
    return next();
}

QString TestNode::login(quint16 port, const QString &name, const QStringList &keys)
{
    connectTo(port);
    const QString challenge = next();
    m_challenge = RelayLogin::challengeOf(challenge);
    // With challenge 7 and three keys this picks keys[1]; value() tolerates an index outside the
    // list.
    const QString key = keys.value(KeyFile::indexFor(m_challenge, int(keys.size())));
    m_socket->write(RelayLogin::loginLine(name, key));
    return next();
}

void TestNode::send(const QString &line)
{
    m_socket->write(line.toUtf8() + '\n');
}

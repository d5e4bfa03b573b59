/*
 * Carries one node's connection to the relay over a QTcpSocket, from the connect through the login
 * to the exchange of lines. Once connected, readLines() answers the first line with the name and
 * the key that the challenge picks, tests the next line for acceptance and then passes later lines
 * on. m_state decides how a line is read, so each step sets it before the next line is taken. The
 * name and keys are used when the challenge arrives and must be set by then.
 */
#include "relay/relaylink.h"

#include "core/tcpkeepalive.h"
#include "relay/keyfile.h"

#include <QTcpSocket>

namespace RelayLogin {

qint64 challengeOf(const QString &line)
{
    return line.trimmed().toInt();
}

QByteArray loginLine(const QString &name, const QString &key)
{
    return (name + u' ' + key).toLatin1() + '\n';
}

bool isAcceptance(const QString &line, const QString &name)
{
    // For the node "n1" the line must begin with "System>n1 Ok:"; the text after the colon is
    // free.
    return line.startsWith(QStringLiteral("System>%1 Ok:").arg(name));
}

} // namespace RelayLogin

RelayLink::RelayLink(QObject *parent)
    : QObject(parent)
    , m_socket(new QTcpSocket(this))
{
    // One byte more than the longest line, so an endless line stops filling memory.
    m_socket->setReadBufferSize(MaxLineLength + 1);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        // An answer and the event that follows it are two writes; without this the event
        // waits for the relay's delayed ACK.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        TcpKeepAlive::enable(m_socket->socketDescriptor());
        m_state = State::AwaitChallenge;
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &RelayLink::readLines);
    connect(m_socket, &QTcpSocket::disconnected, this, &RelayLink::onGone);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        // A refused or failed connect never reaches disconnected().
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            onGone();
    });
}

void RelayLink::connectToRelay(const QString &host, quint16 port)
{
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        return;
    m_state = State::Disconnected;
    m_socket->connectToHost(host, port);
}

void RelayLink::disconnectFromRelay()
{
    m_socket->disconnectFromHost();
}

void RelayLink::abort()
{
    m_socket->abort();
}

void RelayLink::write(const QByteArray &bytes)
{
    m_socket->write(bytes);
}

QString RelayLink::errorString() const
{
    return m_socket->errorString();
}

void RelayLink::onGone()
{
    // errorOccurred and disconnected may both report one loss; only the first was logged in.
    const bool wasLoggedIn = m_state == State::LoggedIn;
    // Reset before the signal, so a second report of the same loss carries false and slots already
    // see the link as down.
    m_state = State::Disconnected;
    emit disconnected(wasLoggedIn);
}

void RelayLink::readLines()
{
    while (m_socket->canReadLine()) {
        QByteArray line = m_socket->readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        switch (m_state) {
        case State::Disconnected:
        case State::AwaitChallenge: {
            const qint64 challenge = RelayLogin::challengeOf(QString::fromLatin1(line));
            m_socket->write(RelayLogin::loginLine(m_name, KeyFile::keyFor(m_keys, challenge)));
            m_state = State::AwaitAcceptance;
            emit challenged(challenge);
            break;
        }
        case State::AwaitAcceptance: {
            const QString text = QString::fromUtf8(line);
            if (RelayLogin::isAcceptance(text, m_name)) {
                m_state = State::LoggedIn;
                emit loggedIn();
            } else {
                // Emitted before abort(), which leads to disconnected(false), so the listener
                // learns the reason first.
                emit refused(text);
                m_socket->abort();
                return;
            }
            break;
        }
        case State::LoggedIn:
            emit lineReceived(line);
            break;
        }
        // A slot may have closed the link during the signals above; the lines still buffered are
        // then left unread.
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
    // No complete line is left here, so the buffered bytes are one unfinished line. The buffer
    // holds at most 1048577 bytes, one over the limit of 1048576, so this is true just when it is
    // full.
    if (m_socket->bytesAvailable() > MaxLineLength) {
        emit lineTooLong();
        m_socket->abort();
    }
}

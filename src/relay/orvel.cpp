/*
 * A settings row and the relay client behind it: it connects, logs in, answers simple requests
 * itself and passes other messages on as signals. The state in ConnectStat drives the input:
 * receive() takes the first line as the challenge, the second as the verdict on the login, and
 * later ones as messages. Outgoing text goes through send(), which writes only once the login is
 * accepted. Failed attempts meet in connectionFailed(), and a closed socket sets the state back,
 * so that the next connection starts again with a challenge.
 */
#include "relay/orvel.h"

#include "core/tcpkeepalive.h"
#include "relay/connectstat.h"
#include "relay/keyfile.h"
#include "relay/relaylink.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>

namespace {

const char HistoryFileName[] = "VrelHistory.dat";

QSizePolicy makePolicy(QSizePolicy::Policy h, QSizePolicy::Policy v, int hStretch = 0)
{
    QSizePolicy policy(h, v);
    policy.setHorizontalStretch(hStretch);
    return policy;
}

} // namespace

Orvel::Orvel(QWidget *parent)
    : QFrame(parent)
{
    // Must come first: the title list and setWidgets() below take the widgets created here.
    setupForm();
    m_logSendingMsg = false;
    fillMsgTable();
    m_titleLabels = {L01, L02, L03, L04, L05, L06};

    // Neither this object nor the socket gets a parent, so the destructor has to delete both.
    status = new ConnectStat;
    status->setWidgets(statusL, connectB);
    status->setState(ConnectStat::Disconnected);
    // Both requests end in the same slot, which decides by the current state whether to open or to
    // close.
    connect(status, &ConnectStat::askConnect, this, &Orvel::connectToOrvel);
    connect(status, &ConnectStat::askDisconnect, this, &Orvel::connectToOrvel);

    socket = new QTcpSocket;
    // One byte more than the longest line we accept, so an endless line stops filling memory.
    socket->setReadBufferSize(MaxLineLength + 1);
    connect(socket, &QTcpSocket::connected, this, &Orvel::connectedToOrvel);
    connect(socket, &QTcpSocket::disconnected, this, &Orvel::disconnectedFromOrvel);
    connect(socket, &QTcpSocket::readyRead, this, &Orvel::receive);
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        qCDebug(lcRelay) << "relay socket:" << socket->errorString();
        // Losing an accepted connection is no failed attempt; disconnectedFromOrvel() handles it.
        // The flag stops a second report: after a refused login the relay may also close the
        // connection, and that error must not replace the real reason.
        if (status->state() == ConnectStat::Connected || m_attemptFailed)
            return;
        switch (e) {
        case QAbstractSocket::ConnectionRefusedError:
            connectionFailed(tr("connection refused"));
            break;
        case QAbstractSocket::SocketTimeoutError:
            connectionFailed(tr("timed out"));
            break;
        case QAbstractSocket::HostNotFoundError:
            connectionFailed(tr("host not found"));
            break;
        case QAbstractSocket::RemoteHostClosedError:
            connectionFailed(tr("closed by the relay before the login was accepted"));
            break;
        default:
            connectionFailed(socket->errorString());
            break;
        }
    });

    connect(hostLE, &QLineEdit::editingFinished, this, &Orvel::newHost);
    connect(portLE, &QLineEdit::editingFinished, this, &Orvel::newPort);

    m_busy = false;
}

Orvel::~Orvel()
{
    // Our slots must not run on a half-destroyed client (closing emits disconnected()).
    socket->disconnect(this);
    status->disconnect(this);
    if (isConnected())
        socket->close();

    // Deferred deletion only happens while an event loop runs; once it has ended (or before it
    // ever started) nothing would delete them.
    const bool loopRunning = QCoreApplication::instance() && !QCoreApplication::closingDown() &&
                             QThread::currentThread()->loopLevel() > 0;
    // With a loop running, deletion waits until control is back in it, so a socket or status
    // signal still on the call stack does not return into a deleted object.
    if (loopRunning) {
        socket->deleteLater();
        status->deleteLater();
    } else {
        delete socket;
        delete status;
    }
}

void Orvel::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Orvel"));
    resize(591, 37);
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Raised);

    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(3);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    auto makeLabel = [this](const char *name, int row, int column) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        gridLayout->addWidget(label, row, column);
        return label;
    };
    // Edits always go to row 1, below their titles in row 0, and share the spare width by stretch:
    // the host field gets 8 parts against 2 for the port.
    auto makeEdit = [this](const char *name, int column, int stretch) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setSizePolicy(makePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, stretch));
        gridLayout->addWidget(edit, 1, column);
        return edit;
    };

    const QSizePolicy preferred = makePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    L01 = makeLabel("L01", 0, 1);
    L01->setSizePolicy(preferred);
    L02 = makeLabel("L02", 0, 2);
    L02->setSizePolicy(preferred);
    L03 = makeLabel("L03", 0, 3);
    L03->setSizePolicy(preferred);
    L04 = makeLabel("L04", 0, 4);
    L05 = makeLabel("L05", 0, 5);
    L06 = makeLabel("L06", 0, 6);
    L11 = makeLabel("L11", 1, 0);
    L11->setSizePolicy(makePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, 1));

    nameOnOrvelLE = makeEdit("nameOnOrvelLE", 1, 4);
    keyFileLE = makeEdit("keyFileLE", 2, 4);
    hostLE = makeEdit("hostLE", 3, 8);
    portLE = makeEdit("portLE", 4, 2);

    connectB = new QPushButton(this);
    connectB->setObjectName(QStringLiteral("connectB"));
    connectB->setSizePolicy(makePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed, 2));
    gridLayout->addWidget(connectB, 1, 5);

    statusL = makeLabel("statusL", 1, 6);
    statusL->setSizePolicy(makePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, 2));
    statusL->setStyleSheet(QStringLiteral("background-color: rgb(225, 192, 192);"));
    statusL->setFrameShape(QFrame::StyledPanel);
    statusL->setFrameShadow(QFrame::Raised);

    setWindowTitle(tr("Orvel Settings"));
    L01->setText(tr("Name on Orvel"));
    L02->setText(tr("Key File Name"));
    L03->setText(tr("Host"));
    L04->setText(tr("Port"));
    L05->setText(tr("Action"));
    L06->setText(tr("Status"));
    L11->setText(tr("Orvel:"));
    nameOnOrvelLE->setText(QStringLiteral("Corvantis"));
    keyFileLE->setText(QStringLiteral("Corvantis.key"));
    hostLE->setText(QStringLiteral("localhost"));
    portLE->setText(QStringLiteral("6057"));
    connectB->setText(tr("Connect"));
    statusL->setText(tr("Disconnected"));
}

void Orvel::fillMsgTable()
{
    // Descriptions and answers go to other nodes, which may parse them: never translated.
    m_msgTable.add(MsgId::Hello, QStringLiteral("Hello"),
                   QStringLiteral("Answer greeting message"));
    m_msgTable.add(MsgId::Help, QStringLiteral("Help"), QStringLiteral("Show help message"));
    m_msgTable.add(MsgId::IsBusy, QStringLiteral("IsBusy"),
                   QStringLiteral("Answer if Belvin is busy"));
    // Names are stored without '@' or '_', because AMsg has removed the prefix before idOf() is
    // asked. An entry without a description is still known: Help on it answers a bare ": " instead
    // of an error.
    m_msgTable.add(MsgId::Connected, QStringLiteral("Connected"), QString());
    m_msgTable.add(MsgId::Disconnected, QStringLiteral("Disconnected"), QString());
    m_msgTable.add(MsgId::EvChangerMoving, QStringLiteral("EvChangerMoving"), QString());
    m_msgTable.add(MsgId::EvMovingCurTh, QStringLiteral("EvMovingCurTh"), QString());
    m_msgTable.add(MsgId::EvEndDarkMeas, QStringLiteral("EvEndDarkMeas"), QString());
    m_msgTable.add(MsgId::EvStartMeas, QStringLiteral("EvStartMeas"), QString());
    m_msgTable.add(MsgId::EvEndMeas, QStringLiteral("EvEndMeas"), QString());
    m_msgTable.add(MsgId::EvStartQMeas, QStringLiteral("EvStartQMeas"), QString());
    m_msgTable.add(MsgId::EvEndQMeas, QStringLiteral("EvEndQMeas"), QString());
    m_msgTable.add(MsgId::EvErrStartXAFSMeas, QStringLiteral("EvErrStartXAFSMeas"), QString());
    m_msgTable.add(MsgId::EvErrRemote, QStringLiteral("EvErrRemote"), QString());
    m_msgTable.add(MsgId::EvErrChangerMove, QStringLiteral("EvErrChangerMove"), QString());
    m_msgTable.add(MsgId::RemoteOn, QStringLiteral("RemoteOn"), QString());
    m_msgTable.add(MsgId::ListNodes, QStringLiteral("listnodes"), QString());
    m_msgTable.add(MsgId::GetBlockNum, QStringLiteral("GetBlockNum"), QString());
}

QString Orvel::nodeName() const
{
    return nameOnOrvelLE->text();
}
QString Orvel::keyFile() const
{
    return keyFileLE->text();
}
QString Orvel::host() const
{
    return hostLE->text();
}
QString Orvel::port() const
{
    return portLE->text();
}
void Orvel::setNodeName(const QString &name)
{
    nameOnOrvelLE->setText(name);
}
void Orvel::setKeyFile(const QString &fileName)
{
    keyFileLE->setText(fileName);
}
void Orvel::setHost(const QString &host)
{
    hostLE->setText(host);
}
void Orvel::setPort(const QString &port)
{
    portLE->setText(port);
}

int Orvel::connectionState() const
{
    return status->state();
}

bool Orvel::isConnected() const
{
    return status->state() == ConnectStat::Connected;
}

void Orvel::connectToOrvel()
{
    if (isConnected()) {
        // Set before close(), which can emit disconnected() at once, so that slots run by it
        // already find the flag.
        m_closedOnRequest = true;
        socket->close();
        return;
    }
    // Already on the way: the challenge or the acceptance is still to come.
    if (socket->state() != QAbstractSocket::UnconnectedState)
        return;
    // Both flags belong to one attempt. A leftover m_attemptFailed would make the error handler
    // ignore the failure of this one.
    m_closedOnRequest = false;
    m_attemptFailed = false;
    socket->connectToHost(hostLE->text(), quint16(portLE->text().toInt()), QIODevice::ReadWrite,
                          QAbstractSocket::AnyIPProtocol);
}

// An open TCP connection is not a login: the state stays Disconnected until the challenge arrives.
void Orvel::connectedToOrvel()
{
    // Commands go out one line at a time; none of them should wait for a delayed ACK.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // A relay that vanished without closing is noticed as the relay notices a lost node.
    TcpKeepAlive::enable(socket->socketDescriptor());
}

void Orvel::disconnectedFromOrvel()
{
    // The state changes before the signal, so a slot that calls send() is told the relay is not
    // ready. It also makes receive() take the first line of the next connection as a challenge.
    status->setState(ConnectStat::Disconnected);
    emit orvelIsNotReady();
}

// Unlike connectToOrvel(), this leaves m_closedOnRequest as it is.
void Orvel::closeConnection()
{
    socket->close();
}

void Orvel::receive()
{
    // One readyRead() may bring several lines or half of one; an unfinished line stays in the
    // socket buffer until its end arrives.
    while (socket->canReadLine()) {
        const QString raw = QString::fromUtf8(socket->readLine());
        emit vlog(tr("msg from orvel[%1]").arg(raw.simplified()));

        switch (status->state()) {
        case ConnectStat::Disconnected:
            sendKey(raw);
            // The state moves on even when sendKey() had no key and wrote nothing. Such an attempt
            // ends with the next relay line, a closed socket or abandonAttempt().
            status->setState(ConnectStat::Connecting);
            break;
        case ConnectStat::Connecting:
            if (isAccepted(raw)) {
                // Forgotten on success, so the same failure is logged again if it comes back after
                // a working connection.
                m_lastFailure.clear();
                // Set before orvelIsReady(), so that slots of that signal can already send.
                status->setState(ConnectStat::Connected);
                emit orvelIsReady();
                emit log(tr("Connected To Orvel"), Qt::black);
            } else {
                // Refused: whatever else the server sent is not for us.
                connectionFailed(
                    tr("the relay answered the login with [%1]").arg(raw.simplified().left(200)));
                // connectionFailed() has set m_attemptFailed by now, so errors during the closing
                // are not reported again. The return leaves further lines unread.
                socket->disconnectFromHost();
                return;
            }
            break;
        default:
            handleMessage(raw);
            break;
        }
    }

    // No complete line is left after the loop, so these bytes belong to one unfinished line. The
    // read buffer holds MaxLineLength + 1 bytes, just enough to pass this test; one byte less and
    // the connection would stall without ever being dropped.
    if (socket->bytesAvailable() > MaxLineLength) {
        emit log(
            tr("A line from Orvel is longer than %1 bytes; connection dropped.").arg(MaxLineLength),
            Qt::red);
        socket->abort();
    }
}

void Orvel::readKeyFile()
{
    // A relative name is taken from the current directory; the log shows the full path that was
    // tried.
    const QFileInfo info(keyFileLE->text());
    emit log(tr("opening key file [%1]").arg(info.absoluteFilePath()), Qt::black);
    // A file that cannot be read leaves no keys.
    if (m_keys.read(info.absoluteFilePath()))
        return;
    qCDebug(lcRelay) << m_keys.errorString();
    // What is logged depends on the error: CannotOpen gives only this line, BadKey only the
    // detailed one since the file did open, and NotPlainFile and TooLarge give both.
    if (m_keys.error() != KeyFile::Error::BadKey)
        emit log(tr("Can't open key file [%1]").arg(info.absoluteFilePath()), Qt::black);
    // Missing is the usual case and says enough; a FIFO, a huge file or a bad key needs why.
    if (m_keys.error() != KeyFile::Error::CannotOpen)
        emit log(m_keys.errorString(), Qt::red);
}

void Orvel::sendKey(const QString &challenge)
{
    // Read anew for each login, so a changed key file or file name counts from the next attempt
    // on.
    readKeyFile();
    // A file with a single empty line passes this test, as it holds one key, the empty one.
    if (m_keys.keys().isEmpty()) {
        emit log(tr("I have no key to exchange with Orvel."), Qt::black);
        return;
    }
    // With three keys, challenge 7 picks index 1, the key on the second line.
    const QString key = m_keys.keyFor(RelayLogin::challengeOf(challenge));

    const QString name = nameOnOrvelLE->text();
    emit log(tr("sending key [%1][%2]").arg(name, QString(key.size(), u'*')), Qt::black);
    socket->write(RelayLogin::loginLine(name, key));
}

bool Orvel::isAccepted(const QString &line) const
{
    // The name field is read again, so this checks against its present text, even if that was
    // edited after sendKey().
    return RelayLogin::isAcceptance(line, nameOnOrvelLE->text());
}

void Orvel::handleMessage(const QString &line)
{
    AMsg a(line);
    // The prefix is gone by now, so a request and its answer get the same id; only the type tells
    // them apart.
    a.id = m_msgTable.idOf(a.msg);
    if (!a.valid)
        return;

    // Only requests get the built-in answers: answering an «@Hello» answer would start an
    // endless exchange with a peer that does the same.
    const int builtIn = a.type == AMsgType::Ask ? a.id : int(MsgId::NotInTable);
    switch (builtIn) {
    case MsgId::Hello:
        sendAns(a, QStringLiteral("Hello! I am %1. Nice to meet you!").arg(nameOnOrvelLE->text()));
        break;
    case MsgId::Help:
        answerHelp(a);
        break;
    case MsgId::IsBusy:
        sendAns(a, QString::number(m_busy ? 1 : 0));
        break;
    // Known requests without a built-in answer, such as RemoteOn, leave here too, with their id
    // filled in for the receiver.
    default:
        switch (a.type) {
        case AMsgType::Ask:
            emit anyAsk(a);
            break;
        case AMsgType::Event:
            emit anyEvent(a);
            break;
        case AMsgType::Ans:
            emit anyAns(a);
            break;
        // Valid lines always have one of the three types above.
        case AMsgType::None:
            break;
        }
        break;
    }
}

void Orvel::answerHelp(const AMsg &a)
{
    if (a.params.isEmpty()) {
        sendAns(a, QStringLiteral("Commands : ") + m_msgTable.commandList());
        return;
    }
    // Only the first parameter counts, and case matters. "Help IsBusy" is answered with "@Help :
    // Answer if Belvin is busy", "Help isbusy" with "@Help Er: Command [isbusy] not found."
    const QString p = a.firstParam;
    if (m_msgTable.idOf(p) == MsgId::NotInTable)
        sendAns(a, QStringLiteral("Er: Command [%1] not found.").arg(p));
    else
        sendAns(a, QStringLiteral(": ") + m_msgTable.descriptionOf(p));
}

QString Orvel::send(const QString &fromNode, const QString &fromCh, const QString &to,
                    const QString &body)
{
    // Composed before the check, because the text is needed either way: callers emit the returned
    // string, which is the line as sent or, when nothing was written, a message that quotes it.
    const QString text = composeText(joinNodeName(fromNode, fromCh), to, body);
    if (!isConnected())
        return tr("Orvel is not ready (%1)").arg(text);

    socket->write(encodeLine(text));
    if (m_logSendingMsg)
        emit log(tr("---- Snd %1").arg(text), m_sentLineColour);
    return text;
}

void Orvel::sendCmd(const QString &fromCh, const QString &to, const QString &cmd)
{
    sendCmdV(fromCh, to, cmd, QString());
}

void Orvel::sendCmdV(const QString &fromCh, const QString &to, const QString &cmd,
                     const QString &val)
{
    // Without a value the blank is left out too, so the line does not end in one.
    const QString body = val.isEmpty() ? cmd : cmd + u' ' + val;
    emit sendingAskToOrvel(send(nameOnOrvelLE->text(), fromCh, to, body));
}

// Sender and receiver change places: "A.x>B.y IsBusy" is answered with "B.y>A.x @IsBusy 0". The
// answer thus comes from the name that was asked, sub-name included, not from the name field.
void Orvel::sendAns(AMsg aMsg, const QString &ans)
{
    const QString body = QStringLiteral("@%1 %2").arg(aMsg.msg, ans);
    emit sendingAnsToOrvel(send(aMsg.toNode, aMsg.toCh, aMsg.from, body));
}

void Orvel::sendOk(AMsg aMsg)
{
    sendAns(aMsg, QStringLiteral("Ok:"));
}

void Orvel::sendEvent(const QString &fromCh, const QString &event)
{
    const QString body = QStringLiteral("_%1").arg(event);
    // Events are addressed to "System" and not to a node; the relay keeps track of which nodes
    // follow whose events.
    emit sendingEventToOrvel(send(nameOnOrvelLE->text(), fromCh, QStringLiteral("System"), body));
}

void Orvel::setBusy(bool f)
{
    // Only a change is announced: setBusy(true) twice sends one "_ChangedIsBusy 1". Without a
    // connection nothing is written, but the value is kept and a later IsBusy request gets it.
    if (f != m_busy)
        sendEvent(QString(),
                  QStringLiteral("%1 %2").arg(QStringLiteral("ChangedIsBusy")).arg(f ? 1 : 0));
    m_busy = f;
}

void Orvel::recordHistory(const QString &tag, const QString &value)
{
    // Stays empty when the file is missing or has no such tag, so a first value is written unless
    // it is empty.
    QString last;
    QFile in(QString::fromLatin1(HistoryFileName));
    if (in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        QTextStream stream(&in);
        while (!stream.atEnd()) {
            const QStringList fields = stream.readLine().simplified().split(blanks);
            // Hosts and ports share the file, so the tag picks the lines and the last match wins.
            // The tag read is made upper case, so callers must pass theirs in upper case.
            if (fields.size() >= 2 && fields.at(0).toUpper() == tag)
                last = fields.at(1);
        }
        in.close();
    }
    // editingFinished() also comes when a field is left unchanged; this keeps such repeats out of
    // the file.
    if (value == last)
        return;

    QFile out(QString::fromLatin1(HistoryFileName));
    // History is optional: if the file cannot be written, the value is dropped without a message.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    out.write(QStringLiteral("%1 %2\n").arg(tag, value).toUtf8());
}

void Orvel::abandonAttempt()
{
    // Nothing to give up once logged in or with the socket idle, so a late call does no harm.
    if (isConnected() || socket->state() == QAbstractSocket::UnconnectedState)
        return;
    // Reported before abort(), so the reason stays "timed out" whatever the socket signals while
    // it closes.
    connectionFailed(tr("timed out"));
    socket->abort();
}

void Orvel::connectionFailed(const QString &reason)
{
    m_attemptFailed = true;
    // A relay that stays away is retried again and again; its reason is worth one line.
    if (reason != m_lastFailure) {
        m_lastFailure = reason;
        emit log(
            tr("Can't connect to Orvel at %1:%2: %3").arg(hostLE->text(), portLE->text(), reason),
            Qt::red);
    }
    // Sent for a repeated reason as well, so listeners also hear of failures the log leaves out.
    emit connectFailed(reason);
}

void Orvel::newHost()
{
    recordHistory(QStringLiteral("A:"), hostLE->text());
}

void Orvel::newPort()
{
    recordHistory(QStringLiteral("P:"), portLE->text());
}

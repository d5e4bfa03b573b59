#include "scriptednode.h"

#include "orvel-relay/keyfile.h"

#include <QTest>

ScriptedNode::ScriptedNode(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::readyRead, this, &ScriptedNode::readLines);
}

bool ScriptedNode::login(quint16 port, const QStringList &keys, int timeoutMs)
{
    m_socket->connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!QTest::qWaitFor([this] { return !m_lines.isEmpty(); }, timeoutMs))
        return false;
    const qint64 challenge = m_lines.first().trimmed().toLongLong();
    const QString key = keys.value(KeyFile::indexFor(challenge, int(keys.size())));
    m_socket->write((m_name + u' ' + key).toLatin1() + '\n');
    return QTest::qWaitFor([this] { return m_lines.size() >= 2; }, timeoutMs) &&
           m_lines.at(1).startsWith(QStringLiteral("System>%1 Ok:").arg(m_name));
}

void ScriptedNode::readLines()
{
    while (m_socket->canReadLine()) {
        QByteArray raw = m_socket->readLine();
        while (raw.endsWith('\n') || raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromUtf8(raw);
        m_lines << line;
        if (line.contains(QStringLiteral(">%1 @Hello ").arg(m_name)))
            ++m_helloAnswers;
        if (m_answering)
            answer(line);
    }
}

void ScriptedNode::answer(const QString &line)
{
    const QString prefix = QStringLiteral("Belvin>%1.remote ").arg(m_name);
    if (!line.startsWith(prefix))
        return;
    const QString cmd = line.mid(prefix.size()).section(u' ', 0, 0);
    const QByteArray me = m_name.toLatin1();
    if (cmd == QLatin1String("SetCurrentEnergy"))
        send(me + ">Belvin _EvMovingCurTh 0");
    else if (cmd == QLatin1String("MoveSHolderTo"))
        send(me + ">Belvin _EvChangerMoving 0");
    else if (cmd == QLatin1String("GetBlockNum"))
        send(me + ".remote>Belvin @GetBlockNum 1");
    else if (cmd == QLatin1String("MeasDark"))
        send(me + ">Belvin _EvEndDarkMeas");
    else if (cmd == QLatin1String("Start"))
        send(me + ">Belvin _EvStartQMeas");
}

bool ScriptedNode::waitFor(const QString &text, int count, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            int n = 0;
            for (const QString &l : std::as_const(m_lines))
                n += l.contains(text) ? 1 : 0;
            return n >= count;
        },
        timeoutMs);
}

bool ScriptedNode::waitClosed(int timeoutMs)
{
    return QTest::qWaitFor([this] { return isClosed(); }, timeoutMs);
}

bool ScriptedNode::roundTrip(int timeoutMs)
{
    const int before = m_helloAnswers;
    send(m_name.toLatin1() + ">Belvin Hello");
    return QTest::qWaitFor([&] { return m_helloAnswers > before || isClosed(); }, timeoutMs) &&
           m_helloAnswers > before;
}

#include "scriptednode.h"

#include <QTest>

ScriptedNode::ScriptedNode(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_link(new RelayLink(this))
{
    m_link->setName(name);
    connect(m_link, &RelayLink::lineReceived, this, &ScriptedNode::take);
}

bool ScriptedNode::login(quint16 port, const QStringList &keys, int timeoutMs)
{
    bool over = false;
    const auto refused = connect(m_link, &RelayLink::refused, this, [&over] { over = true; });
    m_link->setKeys(keys);
    m_link->connectToRelay(QStringLiteral("127.0.0.1"), port);
    (void)QTest::qWaitFor([&] { return over || m_link->isLoggedIn(); }, timeoutMs);
    disconnect(refused);
    return m_link->isLoggedIn();
}

void ScriptedNode::take(const QByteArray &raw)
{
    const QString line = QString::fromUtf8(raw);
    m_lines << line;
    if (line.contains(QStringLiteral(">%1 @Hello ").arg(m_name)))
        ++m_helloAnswers;
    if (m_answering)
        answer(line);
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

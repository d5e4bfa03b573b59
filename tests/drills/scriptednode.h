#pragma once

#include "relay/relaylink.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTcpSocket>

// A measurement node played by the test: it logs in to the relay, answers the executor's
// commands as the node would (moves end at once, one standard block), starts a measurement
// on "Start" but leaves its end to the test, and sends whatever bytes the test asks it to.
class ScriptedNode : public QObject
{
    Q_OBJECT
public:
    explicit ScriptedNode(const QString &name, QObject *parent = nullptr);

    // True once the relay accepted the key.
    bool login(quint16 port, const QStringList &keys, int timeoutMs = 10000);
    void setAnswering(bool on) { m_answering = on; }
    void send(const QByteArray &line) { m_link->write(line + '\n'); }
    // Lines received that hold text; waits until one does.
    bool waitFor(const QString &text, int count = 1, int timeoutMs = 30000);
    bool waitClosed(int timeoutMs = 30000);
    bool isClosed() const { return m_link->socket()->state() == QAbstractSocket::UnconnectedState; }
    // Sends "<name>>Belvin Hello" and waits for its answer: everything sent before it has
    // then been handled by the program.
    bool roundTrip(int timeoutMs = 120000);

    QTcpSocket *socket() const { return m_link->socket(); }
    // Lines received after the login.
    const QStringList &lines() const { return m_lines; }

private:
    void take(const QByteArray &raw);
    void answer(const QString &line);

    QString m_name;
    RelayLink *m_link;
    QStringList m_lines;
    bool m_answering = false;
    int m_helloAnswers = 0;
};

#pragma once

#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>

namespace testsupport {

// Plays the relay server for one client at a time: sends the challenge, accepts any key, then
// records every line the client sends and lets the test inject lines. onCommand, when set,
// plays the measurement node: it gets each command sent to Kandor.remote.
class FakeRelay : public QObject
{
public:
    bool start()
    {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                client = s;
                accepted = false;
                received.clear();
                connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
                s->write("17\n");
            }
        });
        return server.listen(QHostAddress::LocalHost, 0);
    }

    void read(QTcpSocket *s)
    {
        while (s->canReadLine()) {
            QString line = QString::fromLatin1(s->readLine());
            line.chop(1);
            if (s != client)
                continue;
            if (!accepted) {
                keyLine = line;
                accepted = true;
                s->write("System>Belvin Ok: welcome\n");
                continue;
            }
            received << line;
            const QString prefix = QStringLiteral("Belvin>Kandor.remote ");
            if (onCommand && line.startsWith(prefix))
                onCommand(line.mid(prefix.size()));
        }
    }

    void send(const QString &line) { client->write(line.toUtf8() + '\n'); }

    bool waitFor(const QString &line)
    {
        return QTest::qWaitFor([&] { return received.contains(line); }, 10000);
    }

    // Lines are handled in order: once the answer to this request is back, everything sent
    // before it has been handled too.
    bool sync(int timeoutMs = 10000)
    {
        const QString name = QStringLiteral("Probe%1").arg(++probes);
        send(name + QStringLiteral(">Belvin Hello"));
        return QTest::qWaitFor(
            [&] {
                for (const QString &l : std::as_const(received)) {
                    if (l.startsWith(QStringLiteral("Belvin>%1 @Hello").arg(name)))
                        return true;
                }
                return false;
            },
            timeoutMs);
    }

    QTcpServer server;
    QPointer<QTcpSocket> client;
    QStringList received;
    QString keyLine;
    bool accepted = false;
    int probes = 0;
    std::function<void(const QString &)> onCommand;
};

} // namespace testsupport

// A node that floods another node: logs in to the relay and, for a given time, sends a given
// number of events and of commands the receiver does not know, each second. At the end it
// prints what it sent and how many answers came back.
//   floodnode PORT KEYFILE NAME RECEIVER PER_SECOND SECONDS

#include "relay/keyfile.h"
#include "relay/relaylink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7) {
        std::fprintf(stderr, "usage: floodnode PORT KEYFILE NAME RECEIVER PER_SECOND SECONDS\n");
        return 2;
    }
    KeyFile keys;
    if (!keys.read(args.at(2))) {
        std::fprintf(stderr, "%s\n", qPrintable(keys.errorString()));
        return 1;
    }
    const QByteArray name = args.at(3).toLatin1();
    const QByteArray receiver = args.at(4).toLatin1();
    const qint64 perSecond = args.at(5).toLongLong();
    const qint64 ms = qint64(args.at(6).toDouble() * 1000);

    RelayLink link;
    link.setName(args.at(3));
    link.setKeys(keys.keys());
    qint64 events = 0, commands = 0, answers = 0, skipped = 0, lastAnswerMs = 0;
    QElapsedTimer clock;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&link, &RelayLink::lineReceived, [&](const QByteArray &line) {
        if (line.contains(" @Nope")) {
            ++answers;
            lastAnswerMs = clock.elapsed();
        }
    });
    QObject::connect(&link, &RelayLink::loggedIn, [&] {
        std::printf("logged in\n");
        std::fflush(stdout);
        clock.start();
        tick.start();
    });
    QObject::connect(&link, &RelayLink::disconnected, [&] {
        std::printf("disconnected\n");
        app.exit(1);
    });
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (now >= ms) {
            tick.stop();
            // The answers still on their way arrive; once none came for 10 s, that is all (a
            // loaded machine may take seconds over one backlog before it answers again).
            auto *settle = new QTimer(&app);
            auto last = std::make_shared<qint64>(-1);
            QObject::connect(settle, &QTimer::timeout, [&, settle, last] {
                if (answers != *last && clock.elapsed() < ms + 120000) {
                    *last = answers;
                    return;
                }
                settle->stop();
                std::printf("sent %lld events and %lld commands in %.1f s (%lld not sent: "
                            "the relay did not take them); %lld answers, the last %.1f s "
                            "after the flood ended\n",
                            events, commands, ms / 1000.0, skipped, answers,
                            (lastAnswerMs - ms) / 1000.0);
                app.exit(0);
            });
            settle->start(10000);
            return;
        }
        const qint64 due = perSecond * now / 1000;
        // The relay reads what it can; more in our own buffer would only measure our memory.
        if (link.socket()->bytesToWrite() > (32 << 20)) {
            skipped += 2 * (due - events);
            events = commands = due;
            return;
        }
        QByteArray batch;
        for (; events < due; ++events, ++commands) {
            batch += name + '>' + receiver + " _EvNoise " + QByteArray::number(events) + '\n';
            batch += name + '>' + receiver + " Nope" + QByteArray::number(commands) + '\n';
        }
        link.write(batch);
    });
    link.connectToRelay(QStringLiteral("127.0.0.1"), quint16(args.at(1).toUInt()));
    return app.exec();
}

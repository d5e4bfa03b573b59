// The relay client's receive loop (line splitting, AMsg parsing, message-table lookup and
// dispatch to the owner's signals) against a bare QTcpSocket readLine loop on the same stream.
#include "figures.h"
#include "linefeeder.h"

#include "relay/amsg.h"
#include "relay/orvel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <vector>

namespace {

// What a node sends a measurement program most: moving and end events, a block-number answer.
std::string makeStream(int lines)
{
    static const char *const kinds[] = {
        "Kandor>Belvin _EvMovingCurTh 1\n",
        "Kandor.remote>Belvin _EvChangerMoving 0\n",
        "Kandor>Belvin @GetBlockNum 5\n",
        "Kandor>Belvin _EvErrRemote \"slit motor reports a soft limit\" 12\n",
    };
    std::string s;
    // The four kinds take 164 bytes together, 41 on average, so 48 per line holds the stream
    // without growing the string.
    s.reserve(size_t(lines) * 48);
    for (int i = 0; i < lines; ++i)
        s += kinds[i % 4];
    return s;
}

// Seconds for the Orvel client to dispatch every line; negative on failure.
double runOrvel(int lines, const QString &keyFile)
{
    // The feeder has to be started first, since the client is then given the port it reports.
    LineFeeder feeder;
    if (!feeder.start(makeStream(lines), "Belvin")) {
        Figures::note("feeder: " + feeder.error());
        return -1;
    }
    Orvel orvel;
    orvel.setNodeName(QStringLiteral("Belvin"));
    orvel.setKeyFile(keyFile);
    orvel.setHost(QStringLiteral("127.0.0.1"));
    orvel.setPort(QString::number(feeder.port()));

    QEventLoop loop;
    QElapsedTimer clock;
    qint64 ns = -1;
    int count = 0;
    // Events, answers and asks share this one counter. The clock is read at the line that brings
    // it to the expected total, so closing the connection isn't timed.
    auto take = [&](const AMsg &) {
        if (++count == lines) {
            ns = clock.nsecsElapsed();
            loop.quit();
        }
    };
    // Timing starts when the client reports ready, which leaves connecting and registering out of
    // the figure.
    QObject::connect(&orvel, &Orvel::orvelIsReady, &loop, [&] { clock.start(); });
    QObject::connect(&orvel, &Orvel::anyEvent, &loop, take);
    QObject::connect(&orvel, &Orvel::anyAns, &loop, take);
    QObject::connect(&orvel, &Orvel::anyAsk, &loop, take);
    // A lost connection ends the wait at once instead of after the two-minute limit. Either way ns
    // stays -1 unless the last line had already been counted.
    QObject::connect(&orvel, &Orvel::orvelIsNotReady, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    orvel.connectToOrvel();
    loop.exec();
    orvel.connectToOrvel(); // closes
    feeder.wait();
    // The count in the message shows how far the client got before it stopped.
    if (ns < 0) {
        Figures::note("relay client: " + std::to_string(count) + " of " + std::to_string(lines) +
                      " lines dispatched " + feeder.error());
        return -1;
    }
    return double(ns) / 1e9;
}

// Reads the same stream as runOrvel and stops at the same line count, but only splits lines, so
// the gap between the two is the cost of parsing and dispatch. Returns seconds, or -1 on failure.
double runBare(int lines)
{
    LineFeeder feeder;
    if (!feeder.start(makeStream(lines), std::string())) {
        Figures::note("feeder: " + feeder.error());
        return -1;
    }
    QTcpSocket socket;
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 ns = -1;
    int count = 0;
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] { clock.start(); });
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        // One readyRead can stand for many lines, so the loop drains all complete ones. An
        // unfinished line stays in the socket's buffer until the rest arrives.
        while (socket.canReadLine()) {
            const QByteArray line = socket.readLine();
            if (++count == lines) {
                ns = clock.nsecsElapsed();
                loop.quit();
            }
        }
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    socket.connectToHost(QStringLiteral("127.0.0.1"), feeder.port());
    loop.exec();
    socket.close();
    feeder.wait();
    if (ns < 0) {
        Figures::note("bare socket: " + std::to_string(count) + " of " + std::to_string(lines) +
                      " lines read");
        return -1;
    }
    return double(ns) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    // A platform already set in the environment is kept; otherwise no display is needed. It must
    // be set before QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 400000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    // atoi gives 0 for text that isn't a number, which ends here as well.
    if (lines < 1 || rounds < 1) {
        Figures::note("usage: bench_relayclient [lines 400000] [rounds 5]");
        return 2;
    }

    QTemporaryDir dir;
    const QString keyFile = dir.filePath(QStringLiteral("Belvin.key"));
    {
        // The inner block closes the file, so the key is on disk before the client opens it.
        QFile f(keyFile);
        if (!f.open(QIODevice::WriteOnly) || f.write("bench-key\n") < 0) {
            Figures::note("can't write the key file in " + dir.path().toStdString());
            return 1;
        }
    }

    std::vector<double> orvelRates, bareRates;
    for (int r = 0; r < rounds; ++r) {
        // The order is swapped every round: a is whichever ran first and b the second. In round 1
        // the bare socket runs first, so o takes b and s takes a.
        const double a = r % 2 ? runBare(lines) : runOrvel(lines, keyFile);
        const double b = r % 2 ? runOrvel(lines, keyFile) : runBare(lines);
        const double o = r % 2 ? b : a;
        const double s = r % 2 ? a : b;
        // Stops on the -1 of a failed run and also keeps zero out of the divisions below.
        if (o <= 0 || s <= 0)
            return 1;
        // Seconds become a rate: 400000 lines in 0.5 s are 800000 lines/s.
        orvelRates.push_back(lines / o);
        bareRates.push_back(lines / s);
    }
    const double orvel = Figures::median(orvelRates);
    const double bare = Figures::median(bareRates);
    Figures::print("relay_client_receive", orvel, "lines/s");
    Figures::print("bare_socket_readline", bare, "lines/s");
    Figures::ratio("relay_client_receive_vs_bare_socket", bare > 0 ? orvel / bare : 0);
    return 0;
}

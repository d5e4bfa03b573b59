/*
 * Runs the relay as a command-line program: it checks the options, sets up signal handling, the
 * open file limit and the server, then hands over to the event loop. Faults in the command line
 * return 2, while an unusable key folder or a failed listen() returns 1, so a script can tell them
 * apart. The server gets its limits and its log connection before it listens, and it accepts
 * connections only while app.exec() runs, because a socket notifier wakes it for them.
 */
#include "core/consolelog.h"
#include "core/signalquit.h"
#include "orvel-relay/relayserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvel-relay"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "main", "Message relay between named nodes, with key authentication.\n"
                "A node NAME logs in with a key from DIR/NAME.key (one key per line)."));
    parser.addHelpOption();
    const QCommandLineOption hostOpt(
        QStringLiteral("host"),
        QCoreApplication::translate("main", "Address to listen on (default 127.0.0.1)."),
        QStringLiteral("ADDR"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOpt(
        QStringLiteral("port"),
        QCoreApplication::translate("main", "TCP port (default 6057; 0 picks a free one)."),
        QStringLiteral("N"), QStringLiteral("6057"));
    const QCommandLineOption keysOpt(
        QStringLiteral("keys"),
        QCoreApplication::translate("main", "Folder of the nodes' key files (required)."),
        QStringLiteral("DIR"));
    const QCommandLineOption verboseOpt(
        QStringLiteral("verbose"), QCoreApplication::translate("main", "Log every routed line."));
    const QCommandLineOption maxPendingOpt(
        QStringLiteral("max-pending"),
        QCoreApplication::translate("main", "Connections that may wait for their login at once "
                                            "(default %1); further ones are closed at accept.")
            .arg(RelayServer::DefaultMaxPending),
        QStringLiteral("N"), QString::number(RelayServer::DefaultMaxPending));
    const QCommandLineOption maxFollowOpt(
        QStringLiteral("max-follow"),
        QCoreApplication::translate("main", "Nodes one node may follow with flgon (default %1).")
            .arg(RelayServer::DefaultMaxFollowed),
        QStringLiteral("N"), QString::number(RelayServer::DefaultMaxFollowed));
    parser.addOptions({hostOpt, portOpt, keysOpt, verboseOpt, maxPendingOpt, maxFollowOpt});

    // parse() only reports errors, where process() would print its own text and exit; that keeps
    // the message and the exit code 2 in our hands. It also leaves --help to us.
    if (!parser.parse(app.arguments())) {
        printErr(QStringLiteral("orvel-relay: ") + parser.errorText());
        printErr(QCoreApplication::translate("main", "Try 'orvel-relay --help'."));
        return 2;
    }
    // showHelp() ends the process. It stands before the checks below so that --help works without
    // --keys.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty()) {
        printErr(QCoreApplication::translate("main", "orvel-relay: unexpected argument [%1]")
                     .arg(parser.positionalArguments().first()));
        return 2;
    }

    // QHostAddress parses numeric addresses and looks up no names, so "localhost" is mapped by
    // hand, to the IPv4 loopback address. Other host names end in the error below.
    const QString hostText = parser.value(hostOpt);
    const QHostAddress host = hostText == QLatin1String("localhost")
                                  ? QHostAddress(QHostAddress::LocalHost)
                                  : QHostAddress(hostText);
    if (host.isNull()) {
        printErr(QCoreApplication::translate("main", "orvel-relay: [%1] is not an IP address")
                     .arg(parser.value(hostOpt)));
        return 2;
    }
    bool ok = false;
    const uint port = parser.value(portOpt).toUInt(&ok);
    // The upper bound protects the cast to quint16 at listen(): 70000 would otherwise wrap to
    // 4464. A negative number already fails in toUInt().
    if (!ok || port > 65535) {
        printErr(QCoreApplication::translate("main", "orvel-relay: [%1] is not a port number")
                     .arg(parser.value(portOpt)));
        return 2;
    }
    if (!parser.isSet(keysOpt)) {
        printErr(QCoreApplication::translate("main", "orvel-relay: --keys DIR is required"));
        return 2;
    }
    // Both arrays share one order: index 0 is --max-pending, index 1 is --max-follow. The setters
    // below rely on it.
    int limits[2] = {0, 0};
    const QCommandLineOption *limitOpts[2] = {&maxPendingOpt, &maxFollowOpt};
    for (int i = 0; i < 2; ++i) {
        limits[i] = parser.value(*limitOpts[i]).toInt(&ok);
        if (!ok || limits[i] < 1) {
            printErr(QCoreApplication::translate(
                         "main", "orvel-relay: --%1 needs a whole number of at least 1, not [%2]")
                         .arg(limitOpts[i]->names().first(), parser.value(*limitOpts[i])));
            return 2;
        }
    }
    const QFileInfo keyDir(parser.value(keysOpt));
    // On a folder the execute permission is what allows files inside it to be opened by name, so
    // reading permission alone is not enough.
    if (!keyDir.isDir() || !keyDir.isReadable() || !keyDir.isExecutable()) {
        printErr(QCoreApplication::translate("main", "orvel-relay: can't read key folder [%1]")
                     .arg(keyDir.absoluteFilePath()));
        return 1;
    }

    SignalQuit signalQuit;
    // A failure here is only reported; the relay still starts.
    if (!signalQuit.install())
        printErr(QCoreApplication::translate("main", "orvel-relay: can't watch SIGINT/SIGTERM"));
    QObject::connect(&signalQuit, &SignalQuit::signalled, [](int signum) {
        logLine(QCoreApplication::translate("main", "signal %1, shutting down").arg(signum));
    });

    // Every connection costs a descriptor; the soft limit (often 1024) is the one that bites.
    const qint64 openFiles = RelayServer::raiseOpenFileLimit();

    // The server opens a key file anew at each login, so an edited file takes effect without a
    // restart.
    RelayServer server(keyDir.absoluteFilePath());
    server.setVerbose(parser.isSet(verboseOpt));
    server.setMaxPending(limits[0]);
    server.setMaxFollowed(limits[1]);
    QObject::connect(&server, &RelayServer::logMessage, &logLine);
    if (!server.listen(host, quint16(port))) {
        printErr(QCoreApplication::translate("main", "orvel-relay: can't listen on %1:%2: %3")
                     .arg(host.toString())
                     .arg(port)
                     .arg(server.errorString()));
        return 1;
    }
    // Tests and scripts that pass --port 0 read the chosen port from this line.
    logLine(QCoreApplication::translate("main", "listening on %1:%2")
                .arg(host.toString())
                .arg(server.serverPort()));
    // The limit is -1 when it can't be read or is unlimited; then there is no number to log.
    if (openFiles > 0)
        logLine(QCoreApplication::translate("main", "open files: at most %1").arg(openFiles));
    const int rc = app.exec();
    logLine(QCoreApplication::translate("main", "stopped"));
    // Locals are destroyed in reverse order, so the server closes its sockets while app still
    // exists.
    return rc;
}

/*
 * Turns the command line into the simulator's options, loads an element table, and runs the
 * simulator in the Qt event loop until the application quits. Options are checked before anything
 * is loaded or connected, and the first problem ends the program with a message. Exit code 2
 * stands for a wrong command line, 1 for an element table or simulator set-up that can't be used.
 * The element table must be in place before the simulator starts, because scans take their edge
 * energies and symbols from it.
 */
#include "core/consolelog.h"
#include "core/signalquit.h"
#include "elements/xraydatabase.h"
#include "kandor-sim/kandorsim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

namespace {
// Free functions have no class context for translation, so the texts here share the context
// "main".
QString tr(const char *text)
{
    return QCoreApplication::translate("main", text);
}

// Reads one fault counter. An absent option leaves out at its default of 0, which means off; that
// is why an explicit 0 is refused instead of quietly disabling the fault.
bool counter(const QCommandLineParser &parser, const QCommandLineOption &opt, int &out,
             QString &error)
{
    if (!parser.isSet(opt))
        return true;
    bool ok = false;
    out = parser.value(opt).toInt(&ok);
    if (!ok || out < 1) {
        error = tr("--%1 needs a whole number of at least 1, not [%2]")
                    .arg(opt.names().first(), parser.value(opt));
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kandor-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        tr("Simulated XAFS measurement node: logs in to an Orvel relay and answers the commands "
           "of a measurement program, with simulated motor moves, measurements and data files."));
    parser.addHelpOption();
    const QCommandLineOption hostOpt(QStringLiteral("host"),
                                     tr("Relay address (default 127.0.0.1)."),
                                     QStringLiteral("ADDR"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOpt(QStringLiteral("port"), tr("Relay port (default 6057)."),
                                     QStringLiteral("N"), QStringLiteral("6057"));
    const QCommandLineOption nameOpt(QStringLiteral("name"), tr("Node name (default Kandor)."),
                                     QStringLiteral("NAME"), QStringLiteral("Kandor"));
    const QCommandLineOption keyOpt(QStringLiteral("key"),
                                    tr("Key file, one key per line (required)."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption scaleOpt(QStringLiteral("time-scale"),
                                      tr("Factor for every simulated duration (default 1)."),
                                      QStringLiteral("F"), QStringLiteral("1"));
    const QCommandLineOption dataOpt(QStringLiteral("data-dir"),
                                     tr("Folder for the data files (default: current folder)."),
                                     QStringLiteral("DIR"), QStringLiteral("."));
    const QCommandLineOption journalOpt(QStringLiteral("journal"),
                                        tr("Append every line received after login to FILE."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption failStartOpt(QStringLiteral("fail-start"),
                                          tr("The Nth Start fails with _EvErrStartXAFSMeas."),
                                          QStringLiteral("N"));
    const QCommandLineOption failHolderOpt(QStringLiteral("fail-holder"),
                                           tr("Moving to holder H fails with _EvErrChangerMove."),
                                           QStringLiteral("H"));
    const QCommandLineOption remoteErrOpt(QStringLiteral("remote-error-after"),
                                          tr("Send _EvErrRemote after the Nth command."),
                                          QStringLiteral("N"));
    const QCommandLineOption neverEndOpt(
        QStringLiteral("never-end"), tr("The Nth measurement never ends."), QStringLiteral("N"));
    const QCommandLineOption dropOpt(QStringLiteral("drop-after"),
                                     tr("Close the relay connection after the Nth command."),
                                     QStringLiteral("N"));
    const QCommandLineOption elementsOpt(QStringLiteral("elements"),
                                         tr("Element table (default: the built-in one)."),
                                         QStringLiteral("FILE"));
    parser.addOptions({hostOpt, portOpt, nameOpt, keyOpt, scaleOpt, dataOpt, journalOpt,
                       failStartOpt, failHolderOpt, remoteErrOpt, neverEndOpt, dropOpt,
                       elementsOpt});

    // Prints the reason and returns the exit code, so a check in main() can report and leave in
    // one statement.
    auto fail = [](const QString &text) {
        printErr(QStringLiteral("kandor-sim: ") + text);
        printErr(tr("Try 'kandor-sim --help'."));
        return 2;
    };
    // parse() only reports errors, whereas process() would print them and exit by itself; this way
    // they get the same form and exit code as the checks below.
    if (!parser.parse(app.arguments()))
        return fail(parser.errorText());
    // showHelp() ends the program. It stands before the check for --key so that --help works
    // alone.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty())
        return fail(tr("unexpected argument [%1]").arg(parser.positionalArguments().first()));

    KandorSimOptions opt;
    opt.host = parser.value(hostOpt);
    bool ok = false;
    const uint port = parser.value(portOpt).toUInt(&ok);
    // The range is tested before the value is narrowed to 16 bits, where 65536 would turn into 0.
    if (!ok || port == 0 || port > 65535)
        return fail(tr("[%1] is not a port number").arg(parser.value(portOpt)));
    opt.port = quint16(port);
    opt.name = parser.value(nameOpt);
    // The name must match the target node of incoming commands exactly and is written as the
    // sender of events, so a blank or one of these marks is refused here.
    if (opt.name.isEmpty() || opt.name.contains(u'.') || opt.name.contains(u'>') ||
        opt.name.contains(u' '))
        return fail(tr("[%1] is not a node name").arg(opt.name));
    if (!parser.isSet(keyOpt))
        return fail(tr("--key FILE is required"));
    opt.keyFile = parser.value(keyOpt);
    opt.timeScale = parser.value(scaleOpt).toDouble(&ok);
    // The negated comparison also refuses NaN, and the upper limit refuses infinity. A factor of 0
    // is allowed and makes every simulated delay 0 ms.
    if (!ok || !(opt.timeScale >= 0) || opt.timeScale > 1e6)
        return fail(
            tr("--time-scale needs a number of 0 or more, not [%1]").arg(parser.value(scaleOpt)));
    opt.dataDir = parser.value(dataOpt);
    opt.journal = parser.value(journalOpt);
    // Kept apart from the name so that an empty holder name can be told from an option that was
    // not given.
    opt.failHolderSet = parser.isSet(failHolderOpt);
    opt.failHolder = parser.value(failHolderOpt);
    QString error;
    // Evaluation stops at the first counter that fails, so error holds the message for that
    // option.
    if (!counter(parser, failStartOpt, opt.failStart, error) ||
        !counter(parser, remoteErrOpt, opt.remoteErrorAfter, error) ||
        !counter(parser, neverEndOpt, opt.neverEnd, error) ||
        !counter(parser, dropOpt, opt.dropAfter, error))
        return fail(error);

    const QString elements = parser.value(elementsOpt);
    // The built-in table is used only when no file was named. A named file that can't be read ends
    // the program rather than falling back to other edge energies.
    if (!parser.isSet(elementsOpt)) {
        xrayDataBase.loadBuiltIn();
    } else if (!QFile::exists(elements) || !xrayDataBase.readDataFile(elements)) {
        printErr(QStringLiteral("kandor-sim: ") +
                 tr("can't read element table [%1]").arg(elements));
        return 1;
    }

    SignalQuit signalQuit;
    signalQuit.install();

    KandorSim sim(opt);
    // Connected before start() so that messages logged during start-up are not lost.
    QObject::connect(&sim, &KandorSim::logMessage, &logLine);
    if (!sim.start()) {
        printErr(QStringLiteral("kandor-sim: ") + sim.errorString());
        return 1;
    }
    // The login itself completes in the event loop, so at this point the node is only trying to
    // connect.
    logLine(tr("node %1 connecting to %2:%3").arg(opt.name, opt.host).arg(opt.port));
    return app.exec();
}

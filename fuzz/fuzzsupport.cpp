/*
 * Gives the fuzz targets their process-wide state, held in function-local statics that are made on
 * first use and then kept from input to input. A check that breaks ends in fail(), which aborts
 * the process. Waiting turns the Qt event loop in the calling thread, so sockets living there make
 * progress inside waitFor().
 */
#include "fuzzsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {
void dropMessage(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "fatal: %s\n", qPrintable(msg));
        std::abort();
    }
}
} // namespace

void FuzzSupport::quietQt()
{
    if (!verbose())
        qInstallMessageHandler(dropMessage);
}

bool FuzzSupport::verbose()
{
    static const bool on = qEnvironmentVariableIsSet("TOLVANE_FUZZ_VERBOSE");
    return on;
}

void FuzzSupport::trace(const QString &text)
{
    if (verbose())
        std::fprintf(stderr, "  %s\n", qPrintable(text));
}

QString FuzzSupport::scratchDir()
{
    // Never destroyed before exit: the targets keep files in it between inputs.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tolvane-fuzz-XXXXXX"));
    if (!dir.isValid())
        fail(__FILE__, __LINE__, "no scratch folder");
    return dir.path();
}

QString FuzzSupport::writeScratch(const QString &name, const QByteArray &bytes)
{
    const QString path = scratchDir() + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail(__FILE__, __LINE__, "cannot write a scratch file");
    return path;
}

void FuzzSupport::waitFor(const std::function<bool()> &done, const char *what, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns without running
    // any events.
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            fail(__FILE__, __LINE__, what);
        // Returns once no events are pending, or after about 20 ms, so a steady flow of events
        // can't keep the time limit from being tested.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

int &FuzzSupport::argc()
{
    // QCoreApplication keeps a reference to the count, so it can't be a local.
    static int n = 1;
    return n;
}

char **FuzzSupport::argv()
{
    static char name[] = "tolvane-fuzz";
    static char *args[] = {name, nullptr};
    return args;
}

void FuzzSupport::fail(const char *file, int line, const char *what)
{
    std::fprintf(stderr, "%s:%d: broken: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

// A property the code under test promises; a broken one is a finding like a crash.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond))                                                                               \
            FuzzSupport::fail(__FILE__, __LINE__, #cond);                                          \
    } while (0)

// What every fuzz target needs around the code it drives: quiet Qt output, a scratch folder,
// and waiting on the event loop with a bound.
class FuzzSupport
{
public:
    // Drops debug and warning output (parsers complain a lot about fuzzed input), keeps fatal;
    // with TOLVANE_FUZZ_VERBOSE set everything stays, and trace() prints.
    static void quietQt();
    static bool verbose();
    static void trace(const QString &text);

    // Folder of this process, created once and removed at exit.
    static QString scratchDir();
    // Writes bytes to a file of the scratch folder, replacing it; returns the path.
    static QString writeScratch(const QString &name, const QByteArray &bytes);

    // Runs the event loop until done() holds. A condition still false after timeoutMs is a
    // hang of the code under test: reported with `what` and aborted, so the fuzzer keeps it.
    static void waitFor(const std::function<bool()> &done, const char *what, int timeoutMs = 30000);

    // Arguments for an application object that lives as long as the process.
    static int &argc();
    static char **argv();

    [[noreturn]] static void fail(const char *file, int line, const char *what);

    static QByteArray bytes(const uint8_t *data, size_t size)
    {
        return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    }
};

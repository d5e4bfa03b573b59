#pragma once

#include <QString>
#include <QStringList>

// What the in-process GUI benchmarks share: the process-wide tables filled as start-up fills
// them, a configuration derived from the example one, waiting for the event loop to go idle,
// and the process's memory.
class BenchEnv
{
public:
    // Offscreen and without debug output unless the caller chose otherwise; call before
    // constructing the application.
    static void choosePlatform();

    // Writes dir/bench.cfg: the example configuration with the given keys replaced
    // ("KEY value" lines), reads it into the global configuration and fills the element table
    // and the option tables. False with the reason in *error.
    static bool loadTables(const QString &dir, const QStringList &overrides, QString *error);

    // Returns once every posted event (layouts, paints, deferred deletes) has been handled.
    static void waitIdle();

    static double residentKiB();  // VmRSS
    static double heapInUseKiB(); // bytes handed out by malloc and not freed
};

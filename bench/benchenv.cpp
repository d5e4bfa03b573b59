/*
 * Prepares a benchmark process to run the program's window code, and measures its memory.
 * choosePlatform() only sets environment variables, which Qt reads when the application object is
 * made. loadTables() fills the global configuration first, because the option tables are built
 * from it. The memory readings come from /proc and from glibc's malloc.
 */
#include "benchenv.h"

#include "core/configfile.h"
#include "core/optiontables.h"
#include "elements/xraydatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <malloc.h>

void BenchEnv::choosePlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Developer diagnostics cost time of their own and would only garble the figures.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "*.debug=false");
}

bool BenchEnv::loadTables(const QString &dir, const QStringList &overrides, QString *error)
{
    QFile example(QStringLiteral(TOLVANE_SOURCE_DIR "/config.cfg"));
    if (!example.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("can't read %1: %2").arg(example.fileName(), example.errorString());
        return false;
    }
    QStringList replaced;
    // Only the key, up to the first space, counts: an override "ROOT_DIR /tmp" gives ROOT_DIR, and
    // the example's own line with that key is left out below, whatever its case or indentation.
    for (const QString &o : overrides)
        replaced << o.section(u' ', 0, 0).toUpper();
    QString text;
    QTextStream in(&example);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!replaced.contains(line.simplified().section(u' ', 0, 0).toUpper()))
            text += line + u'\n';
    }
    text += overrides.join(u'\n') + u'\n';

    const QString path = QDir(dir).filePath(QStringLiteral("bench.cfg"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text) || out.write(text.toUtf8()) < 0) {
        *error = QStringLiteral("can't write %1: %2").arg(path, out.errorString());
        return false;
    }
    // Closing writes out the buffered text, which readFile() then opens by its path.
    out.close();

    // The configuration is global, so values from an earlier load must go first.
    config.clear();
    if (!config.readFile(path)) {
        *error = QStringLiteral("can't read back %1").arg(path);
        return false;
    }
    if (!xrayDataBase.readDataFile(
            QStringLiteral(TOLVANE_SOURCE_DIR "/src/app/XrayDataBase2.txt"))) {
        *error = QStringLiteral("can't read the element table");
        return false;
    }
    buildOptionTables(config);
    return true;
}

void BenchEnv::waitIdle()
{
    // Handling posted events posts more (a layout pass schedules a paint); a few rounds and a
    // zero timer, which fires only once the queue is empty, settle it.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
    // processEvents() leaves deferred deletes pending when no event loop is running, so they are
    // asked for by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double BenchEnv::residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // "VmRSS:    5120 kB" is cut to "5120 kB", and its first word gives 5120.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

double BenchEnv::heapInUseKiB()
{
    // uordblks counts the bytes in use in the arenas; large blocks that malloc maps on their own
    // are in hblkhd.
    const struct mallinfo2 mi = mallinfo2();
    return double(mi.uordblks + mi.hblkhd) / 1024.0;
}

#include "app/windowmodule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <dlfcn.h>

namespace {

// No QCoreApplication exists yet (the module makes the QApplication), so not
// applicationDirPath(): the same answer, read where Qt reads it on Linux.
QString programDir()
{
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return exe.isEmpty() ? QDir::currentPath() : QFileInfo(exe).absolutePath();
}

} // namespace

QStringList WindowModule::places(const QString &fileName)
{
    const QDir dir(programDir());
    return {dir.absoluteFilePath(fileName),
            QDir::cleanPath(
                dir.absoluteFilePath(QStringLiteral(TOLVANE_WINDOW_MODULE_DIR "/") + fileName))};
}

int WindowModule::run(const QString &fileName, int argc, char **argv)
{
    const QStringList looked = places(fileName);
    QString why;
    for (const QString &place : looked) {
        if (!QFileInfo::exists(place))
            continue;
        // Lazy binding, as the dynamic loader binds a program's libraries; local, so that
        // nothing loaded later binds to the module's copies.
        void *module = ::dlopen(QFile::encodeName(place).constData(), RTLD_LAZY | RTLD_LOCAL);
        if (!module) {
            why = QString::fromLocal8Bit(::dlerror());
            break;
        }
        // Never closed: the module's objects live until the program ends.
        using Entry = int (*)(int, char **);
        auto entry = reinterpret_cast<Entry>(::dlsym(module, entryPoint));
        if (!entry) {
            why = QString::fromLocal8Bit(::dlerror());
            break;
        }
        return entry(argc, argv);
    }
    if (why.isEmpty())
        why = QStringLiteral("not found");
    std::fprintf(stderr,
                 "tolvane: cannot load the window module %s: %s\n"
                 "Looked for: %s\n"
                 "The installation is incomplete or broken; only \"tolvane --check FILE\" works "
                 "without it.\n",
                 qPrintable(fileName), qPrintable(why),
                 qPrintable(looked.join(QStringLiteral(", "))));
    return NotLoadedExitCode;
}

// The configuration reader with INCLUDE and %COMMENT blocks, the command-line reader, and the
// option tables built from what was read.
//
// Input: files separated by lines "%%"; the first is main.cfg, the others inc1.cfg, inc2.cfg,
// ... in the scratch folder, which is the working directory, so "INCLUDE inc1.cfg" (or
// "INCLUDE main.cfg", a cycle) names them as a beamline configuration would. The first line of
// main.cfg is also split at blanks and read as a command line.

#include "fuzzsupport.h"

#include "core/configfile.h"
#include "core/optiontables.h"

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool init = [] {
        FuzzSupport::quietQt();
        return QDir::setCurrent(FuzzSupport::scratchDir());
    }();
    FUZZ_CHECK(init);

    const QByteArray bytes = FuzzSupport::bytes(data, size);
    QList<QByteArray> files;
    qsizetype from = 0;
    while (files.size() < 8) {
        const qsizetype sep = bytes.indexOf("\n%%\n", from);
        if (sep < 0)
            break;
        files.append(bytes.mid(from, sep - from + 1));
        from = sep + 4;
    }
    files.append(bytes.mid(from));

    // Files of an earlier input must not be found by this one.
    for (int i = 1; i < 9; ++i)
        QFile::remove(QStringLiteral("inc%1.cfg").arg(i));
    FuzzSupport::writeScratch(QStringLiteral("main.cfg"), files.first());
    for (int i = 1; i < files.size(); ++i)
        FuzzSupport::writeScratch(QStringLiteral("inc%1.cfg").arg(i), files.at(i));

    ConfigFile cfg;
    const QString firstLine = QString::fromUtf8(files.first().left(files.first().indexOf('\n')));
    cfg.readArgs(QStringList{QStringLiteral("tolvane")} + firstLine.split(u' '));
    FUZZ_CHECK(cfg.readFile(QStringLiteral("main.cfg")));

    for (const ConfigEntry &e : cfg.entries()) {
        FUZZ_CHECK(cfg.hasKey(e.key));
        cfg.value(e.key, QStringLiteral("default"));
        cfg.values(e.key);
        cfg.optionValue(e.key);
    }
    buildOptionTables(cfg);
    return 0;
}

// The block-definition reader on any file, in both shapes it accepts (the written one with the
// block index, and the hand-written one without), and a schedule line loading that file.

#include "fuzzsupport.h"

#include "core/configfile.h"
#include "core/optiontables.h"
#include "elements/xraydatabase.h"
#include "schedule/blockfile.h"
#include "schedule/scheduleline.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QCoreApplication *app = [] {
        FuzzSupport::quietQt();
        auto *a = new QCoreApplication(FuzzSupport::argc(), FuzzSupport::argv());
        if (!xrayDataBase.readDataFile(
                QString::fromUtf8(TOLVANE_SOURCE_DIR "/src/app/XrayDataBase2.txt")) ||
            !config.readFile(QString::fromUtf8(TOLVANE_SOURCE_DIR "/config.cfg")))
            FuzzSupport::fail(__FILE__, __LINE__, "no element table or configuration");
        buildOptionTables(config);
        return a;
    }();
    Q_UNUSED(app);

    const QString path =
        FuzzSupport::writeScratch(QStringLiteral("blocks.prm"), FuzzSupport::bytes(data, size));

    for (int maxBlocks : {10, 1}) {
        const BlockFile::ReadResult r = BlockFile::read(path, maxBlocks);
        FUZZ_CHECK(r.ok);
        for (const BlockFile::SetData *set : {&r.quick, &r.step}) {
            if (set->hasCount)
                FUZZ_CHECK(set->count >= 1 && set->count <= maxBlocks);
        }
        FUZZ_CHECK(!r.hasUnit || (r.unit >= 0 && r.unit <= 3));
    }
    BlockFile::check9809(path);

    // Quick and step lines shown, so both branches of applying the file run.
    for (const char *scanType : {"Quick", "Step"}) {
        ScheduleLine line;
        line.fromStringList({QStringLiteral("1"), QStringLiteral("S001"), QString(), QString(),
                             QStringLiteral("Cu-0001.dat"), QStringLiteral("Cu"),
                             QStringLiteral("K"), QString(), QString(), QStringLiteral("-"),
                             QLatin1String(scanType)});
        line.loadBlockFile(path);
        line.checkValues();
        for (const BlockSet *set : {&line.quickBlocks(), &line.stepBlocks()})
            FUZZ_CHECK(set->count() >= 0 && set->count() <= set->maxBlocks());
        line.saveBlockFile(FuzzSupport::scratchDir() + QStringLiteral("/saved.prm"));
    }
    return 0;
}

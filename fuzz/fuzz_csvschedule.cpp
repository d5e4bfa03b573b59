// A CSV schedule loaded into schedule lines (no widget; the example configuration and the
// element table), checked, written and loaded again: every record read once comes back, but
// for those that a reader must take for a comment or a header row.

#include "fuzzsupport.h"

#include "core/configfile.h"
#include "core/optiontables.h"
#include "elements/xraydatabase.h"
#include "schedule/csv.h"
#include "schedule/scheduleline.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QTextStream>

namespace {
// More records only cost time without reaching new code.
constexpr int maxRecords = 4;

QByteArray firstLines(const QByteArray &bytes, int count)
{
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        end = bytes.indexOf('\n', end);
        if (end < 0)
            return bytes;
        ++end;
    }
    return bytes.left(end);
}

void release(QList<ScheduleLine *> &lines)
{
    qDeleteAll(lines);
    lines.clear();
}
} // namespace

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

    QByteArray bytes = firstLines(FuzzSupport::bytes(data, size), maxRecords);
    Csv csv;
    QList<ScheduleLine *> lines;
    {
        QTextStream in(&bytes, QIODevice::ReadOnly);
        csv.readBody(in, lines);
    }
    for (ScheduleLine *line : std::as_const(lines)) {
        line->checkValues();
        line->edgeEnergyEv();
        line->measTime(0);
    }

    QByteArray saved;
    {
        QTextStream out(&saved, QIODevice::WriteOnly);
        csv.writeBody(out, lines);
    }
    QList<ScheduleLine *> again;
    {
        QTextStream in(&saved, QIODevice::ReadOnly);
        csv.readBody(in, again);
    }
    // A holder beginning with '#' is written as a comment, and a first record of field names
    // is a header row: neither comes back.
    qsizetype expected = 0;
    for (const ScheduleLine *line : std::as_const(lines)) {
        const QStringList fields = line->toStringList();
        if (fields.value(0).startsWith(u'#'))
            continue;
        if (expected == 0 && Csv::isHeaderRecord(fields))
            continue;
        ++expected;
    }
    FUZZ_CHECK(again.size() == expected);

    release(lines);
    release(again);
    return 0;
}

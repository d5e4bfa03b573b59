// Csv::readCsvLine on any line, and on lines written from known fields: a record written with
// the writer's quoting reads back as the same fields (a last empty field leaves no trace in
// the line, so it is the one that cannot come back).

#include "fuzzsupport.h"

#include "schedule/csv.h"

#include <QTextStream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (FuzzSupport::quietQt(), true);
    Q_UNUSED(quiet);

    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    Csv csv;

    const QStringList fields = csv.readCsvLine(text);
    FUZZ_CHECK(fields.size() <= text.size());

    // The input's lines as the fields of one record.
    QStringList written = text.split(u'\n');
    for (QString &f : written)
        f.remove(u'\r');
    QString line;
    {
        QTextStream out(&line);
        csv.writeCsvLine(out, written);
    }
    FUZZ_CHECK(line.endsWith(u'\n'));
    line.chop(1);
    QStringList expected = written;
    if (expected.last().isEmpty())
        expected.removeLast();
    FUZZ_CHECK(csv.readCsvLine(line) == expected);
    return 0;
}

// The CSV field reader and its quoting: reading always moves on, and every text without a line
// break comes back from its quoted form unchanged.

#include "fuzzsupport.h"

#include "core/textutil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (FuzzSupport::quietQt(), true);
    Q_UNUSED(quiet);

    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));

    QString rest = text;
    while (!rest.isEmpty()) {
        QString item;
        const QString next = readCsvItem(rest, item);
        FUZZ_CHECK(next.size() < rest.size());
        FUZZ_CHECK(rest.endsWith(next));
        rest = next;
    }

    for (const QString &piece : text.split(u'\n')) {
        QString field = piece;
        field.remove(u'\r');
        QString item = QStringLiteral("not read");
        const QString after = readCsvItem(quoteCsvItem(field), item);
        FUZZ_CHECK(item == field);
        FUZZ_CHECK(after.isEmpty());
    }
    return 0;
}

// The tokeniser and comment splitting, on any text: every call returns, walking a line item by
// item ends, and the parts handed back are pieces of the line.

#include "fuzzsupport.h"

#include "core/textutil.h"

namespace {

void walkItems(const QString &line)
{
    QString rest = line;
    QStringView restView = line;
    qsizetype steps = 0;
    while (!rest.isEmpty()) {
        QString item;
        QString viewItem;
        const QString next = nextItem(rest, item);
        restView = nextItem(restView, viewItem);
        FUZZ_CHECK(item == viewItem);
        FUZZ_CHECK(next == restView);
        FUZZ_CHECK(rest.endsWith(next));
        // Each call takes at least one character, or the line had nothing but blanks.
        FUZZ_CHECK(next.size() < rest.size() || next.isEmpty());
        FUZZ_CHECK(++steps <= line.size() + 1);
        rest = next;
    }
}

void splitComments(const QString &line)
{
    QString comment = QStringLiteral("unchanged");
    const QString text = splitComment(line, comment);
    FUZZ_CHECK(line.startsWith(text));
    if (text.size() < line.size())
        FUZZ_CHECK(line == text + u'#' + comment);
    else
        FUZZ_CHECK(comment == QLatin1String("unchanged"));
    FUZZ_CHECK(stripComment(line) == text);
    FUZZ_CHECK(isBlankLine(line) == text.simplified().isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (FuzzSupport::quietQt(), true);
    Q_UNUSED(quiet);

    const QByteArray bytes = FuzzSupport::bytes(data, size);
    // As a configuration or relay line arrives (UTF-8), and as raw UTF-16, which also gives
    // lone surrogates, NULs and every other code unit.
    const QString utf8 = QString::fromUtf8(bytes);
    const QString utf16(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
    for (const QString &line : {utf8, utf16}) {
        walkItems(line);
        splitComments(line);
    }
    return 0;
}

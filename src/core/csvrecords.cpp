#include "core/csvrecords.h"

#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace CsvRecords {

namespace {

const QChar quote = u'"';

bool decodes(QStringDecoder &decoder, QByteArrayView bytes, QString *text)
{
    *text = decoder.decode(bytes);
    return !decoder.hasError();
}

// Line of the first segment (between LF, CRLF or CR) that does not decode on its own.
int firstBadLine(QStringConverter::Encoding encoding, const QByteArray &bytes)
{
    int line = 1;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && bytes.at(i) != '\n' && bytes.at(i) != '\r')
            continue;
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
        QString ignored;
        if (!decodes(decoder, QByteArrayView(bytes.constData() + start, i - start), &ignored))
            return line;
        if (i < n && bytes.at(i) == '\r' && i + 1 < n && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
        ++line;
    }
    return 1; // the whole does not decode while every line does: count it against the first
}

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// The separator a text's records use, when it is not the comma: every record (comments and
// lines without any separator aside) holds more semicolons, or more tabs, outside quotes than
// commas. A free text with commas in a semicolon file does not make it a comma file, and one
// with semicolons in a record of wholeRecordCommas commas or more does not make a semicolon one.
QChar foreignSeparatorOf(QStringView text, qsizetype wholeRecordCommas)
{
    qsizetype records = 0, semicolonRecords = 0, tabRecords = 0;
    qsizetype commas = 0, semicolons = 0, tabs = 0;
    const auto endRecord = [&] {
        if (commas + semicolons + tabs > 0) {
            ++records;
            const bool asWritten = wholeRecordCommas > 0 && commas >= wholeRecordCommas;
            if (!asWritten && semicolons > commas && semicolons >= tabs)
                ++semicolonRecords;
            else if (!asWritten && tabs > commas && tabs > semicolons)
                ++tabRecords;
        }
        commas = semicolons = tabs = 0;
    };
    bool inQuotes = false;
    bool lineStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (lineStart && !inQuotes) {
            lineStart = false;
            const qsizetype first = (c == quote) ? i + 1 : i;
            if (first < text.size() && text.at(first) == u'#') {
                while (i + 1 < text.size() && !isLineEnd(text.at(i + 1)))
                    ++i;
                continue;
            }
        }
        if (c == quote) {
            inQuotes = !inQuotes;
        } else if (isLineEnd(c)) {
            if (!inQuotes) {
                endRecord();
                lineStart = true;
            }
        } else if (!inQuotes) {
            if (c == u',')
                ++commas;
            else if (c == u';')
                ++semicolons;
            else if (c == u'\t')
                ++tabs;
        }
    }
    endRecord();
    if (records == 0)
        return {};
    if (semicolonRecords == records)
        return u';';
    if (tabRecords == records)
        return u'\t';
    return {};
}

} // namespace

Decoded decode(const QByteArray &bytes)
{
    Decoded d;
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    qsizetype skip = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        d.encoding = Encoding::Utf8Bom;
        skip = 3;
    } else if (bytes.startsWith("\xFF\xFE")) {
        d.encoding = Encoding::Utf16;
        encoding = QStringConverter::Utf16LE;
        skip = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        d.encoding = Encoding::Utf16;
        encoding = QStringConverter::Utf16BE;
        skip = 2;
    }
    const QByteArray body = bytes.mid(skip);

    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    if (decodes(decoder, body, &d.text)) {
        d.ok = true;
        return d;
    }
    if (d.encoding == Encoding::Utf8) {
        // Qt reaches CP932 through ICU; a Qt without it has no such decoder, and the file is
        // then refused like any other that is not UTF-8.
        QStringDecoder cp932("CP932", QStringConverter::Flag::Stateless);
        if (cp932.isValid() && decodes(cp932, body, &d.text)) {
            d.ok = true;
            d.encoding = Encoding::Cp932;
            return d;
        }
    }
    d.text.clear();
    d.badLine = firstBadLine(encoding, body);
    return d;
}

Split split(QStringView text, int recordFields)
{
    Split out;
    out.foreignSeparator = foreignSeparatorOf(text, recordFields - 1);
    if (!out.foreignSeparator.isNull())
        return out;

    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;
    // Steps over one line end (CRLF counts once) at i.
    const auto passLineEnd = [&] {
        if (i < n && text.at(i) == u'\r') {
            ++i;
            if (i < n && text.at(i) == u'\n')
                ++i;
        } else if (i < n && text.at(i) == u'\n') {
            ++i;
        }
        ++line;
    };

    while (i < n) {
        Record record;
        record.line = line;
        bool unclosed = false;
        qsizetype quoteAt = 0;
        int quoteLine = 0;
        for (;;) {
            QString field;
            if (i < n && text.at(i) == quote) {
                quoteAt = i;
                quoteLine = line;
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = text.at(i);
                    if (c == quote) {
                        if (i + 1 < n && text.at(i + 1) == quote) {
                            field += quote; // "" stands for one quote
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (isLineEnd(c)) {
                        // A field holds one line: a cell typed over several gives blanks.
                        field += u' ';
                        passLineEnd();
                        continue;
                    }
                    field += c;
                    ++i;
                }
                if (!closed) {
                    unclosed = true;
                    break;
                }
                // Whatever stands between the closing quote and the next comma is dropped.
                while (i < n && text.at(i) != u',' && !isLineEnd(text.at(i)))
                    ++i;
            } else {
                const qsizetype start = i;
                while (i < n && text.at(i) != u',' && !isLineEnd(text.at(i)))
                    ++i;
                field = text.mid(start, i - start).toString();
            }
            record.fields.append(field);
            if (i < n && text.at(i) == u',') {
                ++i;
                continue;
            }
            break;
        }

        if (unclosed) {
            out.unclosedQuotes.append(quoteLine);
            // Go on with the line after the one on which the quote opened.
            i = quoteAt;
            line = quoteLine;
            while (i < n && !isLineEnd(text.at(i)))
                ++i;
            passLineEnd();
            continue;
        }
        passLineEnd();

        const bool hadSeparator = record.fields.size() > 1;
        while (!record.fields.isEmpty() && record.fields.last().isEmpty())
            record.fields.removeLast();
        if (record.fields.isEmpty()) {
            // An empty line is skipped as it always was; only commas (a spreadsheet's empty
            // row) are counted.
            if (hadSeparator)
                ++out.blankRecords;
            continue;
        }
        bool blank = true;
        for (const QString &f : std::as_const(record.fields)) {
            if (!f.trimmed().isEmpty()) {
                blank = false;
                break;
            }
        }
        if (blank) {
            ++out.blankRecords;
            continue;
        }
        if (record.fields.first().startsWith(u'#'))
            continue;
        out.records.append(record);
    }
    return out;
}

bool readIntegral(const QString &text, int *value)
{
    bool ok = false;
    const int i = text.toInt(&ok, 10);
    if (ok) {
        *value = i;
        return true;
    }
    const double x = text.toDouble(&ok);
    if (!ok || !std::isfinite(x) || x != std::floor(x) ||
        x < double(std::numeric_limits<int>::min()) || x > double(std::numeric_limits<int>::max()))
        return false;
    *value = int(x);
    return true;
}

} // namespace CsvRecords

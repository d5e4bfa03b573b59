#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Reading comma-separated files as spreadsheets and scripts write them: the bytes decoded, the
// text cut into records. Plain values in, plain values out; what a record means is the
// schedule line's business.
namespace CsvRecords {

enum class Encoding { Utf8, Utf8Bom, Utf16, Cp932 };

struct Decoded
{
    bool ok = false;
    QString text;
    Encoding encoding = Encoding::Utf8;
    int badLine = 0; // 1-based line of the first byte no encoding takes, when !ok
};

// UTF-8 with or without BOM and UTF-16 with BOM; bytes that are not valid UTF-8 are read as
// Shift-JIS (CP932, as older Japanese Excel saves) when they decode cleanly as that. Nothing is
// ever replaced by U+FFFD: bytes that decode as neither are refused.
Decoded decode(const QByteArray &bytes);

struct Record
{
    int line = 0; // 1-based line on which the record begins
    QStringList fields;
};

struct Split
{
    QList<Record> records;     // neither comments nor records of blanks only
    int blankRecords = 0;      // records of empty or blank fields (",,,", "   ")
    QList<int> unclosedQuotes; // lines on which a quote opened that never closed
    // ';' or '\t' when every record holds more of that than commas outside quotes (a
    // spreadsheet saved with another separator); records is then empty, since nothing in such
    // a file can be read as meant.
    QChar foreignSeparator;
};

// Records separated by ",", line ends LF, CRLF or CR alone. A field in double quotes may hold
// commas, doubled quotes and line breaks; each line break becomes one blank. Empty fields at the
// end of a record count as absent. A record whose first field (unquoted) begins with '#' is a
// comment. A quote that never closes refuses the record it opens, and reading goes on with the
// line after the one on which the quote opened.
// A record with at least recordFields - 1 commas outside quotes is a comma record whatever its
// texts hold: the writer of the file puts that many separators in every record, so a file it
// wrote is never taken for another separator's.
Split split(QStringView text, int recordFields = 0);

// The integer a text stands for, also when written as an integral decimal or an exponent
// ("60", "60.0", "6e1", "2.0E+01"); false for "60.5", non-numbers and values outside int.
bool readIntegral(const QString &text, int *value);

// The most characters a line-edit field keeps (QLineEdit's maximum length).
constexpr int maxFieldLength = 32767;

} // namespace CsvRecords

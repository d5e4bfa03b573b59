/*
 * Converts schedule lines to CSV text and back, and moves that text to and from disk. Reading goes
 * from raw bytes through decoding and record splitting to one new ScheduleLine per record, added
 * to the caller's list only once the file has proved readable. Writing, whether new or appended,
 * ends in saveFile(), which builds the complete file under a temporary name and then swaps it in.
 * Problems are emitted as log messages, while the bool result tells whether the operation as a
 * whole succeeded.
 */
#include "schedule/csv.h"

#include "core/csvrecords.h"
#include "core/fileutil.h"
#include "core/textutil.h"
#include "schedule/linerules.h"
#include "schedule/schedule.h"
#include "schedule/scheduleline.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTextStream>

namespace {
Q_LOGGING_CATEGORY(lcCsv, "tolvane.schedule.csv")

}

Csv::Csv(QObject *parent)
    : QObject(parent)
{
}

void Csv::writeHeader(QTextStream &out)
{
    Q_UNUSED(out); // schedule files have no header line
}

void Csv::writeBody(QTextStream &out, const QList<ScheduleLine *> &ses)
{
    for (qsizetype i = 0; i < ses.size(); ++i) {
        const ScheduleLine *line = ses.at(i);
        // Null entries produce no record but still count in the line number of the message below,
        // which is the position in the list.
        if (!line)
            continue;
        const QStringList fields = line->toStringList();
        // Readers (spreadsheets, Python's csv) unquote before they look for '#': the line's
        // check already shows this as an error, the log says what the file will do with it.
        if (!fields.isEmpty() && LineRules::holderLooksLikeComment(fields.first()))
            fail(tr("Line %1: a holder number beginning with \"#\" is written, but reads back "
                    "as a comment.")
                     .arg(i + 1));
        writeCsvLine(out, fields);
    }
}

void Csv::readBody(QTextStream &in, QList<ScheduleLine *> &ses)
{
    // With an empty source, messages speak of the schedule and a line number instead of a file.
    // The result is dropped here, so a refusal shows in the log alone.
    readText(in.readAll(), QString(), ses);
}

QStringList Csv::fieldNames()
{
    // The names docs/schedule-files.md gives the fields; a first record made of them is the
    // header row a spreadsheet keeps above its data.
    return {QStringLiteral("holder number"),
            QStringLiteral("sample id"),
            QStringLiteral("comment"),
            QStringLiteral("reference sample"),
            QStringLiteral("data file name"),
            QStringLiteral("element"),
            QStringLiteral("edge"),
            QStringLiteral("dark current"),
            QStringLiteral("tuning"),
            QStringLiteral("crystal"),
            QStringLiteral("scan type"),
            QStringLiteral("measurement mode"),
            QStringLiteral("block source"),
            QStringLiteral("standard set"),
            QStringLiteral("block-definition file"),
            QStringLiteral("measurement times"),
            QStringLiteral("number of blocks"),
            QStringLiteral("block unit")};
}

bool Csv::isHeaderRecord(const QStringList &fields)
{
    static const QStringList names = fieldNames();
    if (fields.isEmpty())
        return false;
    // Whatever a spreadsheet calls the block columns after them does not matter.
    const qsizetype n = qMin(fields.size(), names.size());
    // Case and surplus spaces are ignored, so " Holder  Number" matches. A record with fewer
    // fields than names is a header as well if those it has agree.
    for (qsizetype i = 0; i < n; ++i) {
        if (fields.at(i).simplified().compare(names.at(i), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

QString Csv::where(const QString &source, int line)
{
    return source.isEmpty() ? tr("Line %1").arg(line) : tr("%1, line %2").arg(source).arg(line);
}

// Returns false just for a foreign separator, before a line has been created; unclosed quotes are
// reported and the other records still load. The lines are created without a parent, so whoever
// receives the list has to take care of them.
bool Csv::readText(const QString &text, const QString &source, QList<ScheduleLine *> &ses)
{
    // Every record this program writes has all the fields before the nodes.
    const CsvRecords::Split split = CsvRecords::split(text, ScheduleLine::RecBlockUnit);
    const QString name = source.isEmpty() ? tr("The schedule") : source;
    if (!split.foreignSeparator.isNull()) {
        const QString sep = split.foreignSeparator == u';' ? tr("semicolons (;)") : tr("tabs");
        qCDebug(lcCsv) << "Can't read" << source << "separator" << split.foreignSeparator;
        fail(tr("Can't read %1: its fields are separated by %2, not by commas; nothing is "
                "loaded. Save it again as CSV with the comma as field separator.")
                 .arg(name, sep));
        return false;
    }
    for (int line : split.unclosedQuotes) {
        fail(tr("%1: a quote opened here is never closed; this record is not loaded.")
                 .arg(where(source, line)));
    }
    if (split.blankRecords > 0)
        emit log(tr("%1: %n empty records skipped.", nullptr, split.blankRecords).arg(name),
                 Severity::Notice);

    // Numbers are given to loaded records alone: with a start of 6 and a header row, the first
    // data record still becomes 6.
    int number = m_firstLineNumber;
    for (qsizetype r = 0; r < split.records.size(); ++r) {
        const CsvRecords::Record &record = split.records.at(r);
        // The test applies to the first record; the same names further down are read as data.
        if (r == 0 && isHeaderRecord(record.fields)) {
            emit log(
                tr("%1: the header row (field names) is skipped.").arg(where(source, record.line)),
                Severity::Notice);
            continue;
        }
        auto *line = new ScheduleLine;
        line->setNumber(number++);
        // What the line says about its own record (a count it had to ignore, say) would be
        // lost before the main window adopts it: pass it on as ours, while it is read only.
        // Later the schedule that holds it speaks for it.
        const QMetaObject::Connection forward = connect(line, &ScheduleLine::log, this, &Csv::log);
        line->fromStringList(record.fields);
        disconnect(forward);
        ses.append(line);
    }
    return true;
}

void Csv::writeCsvLine(QTextStream &out, const QStringList &contents)
{
    QStringList quoted;
    quoted.reserve(contents.size());
    // Quoting is done per field before joining, so that the commas added by the join remain the
    // field separators.
    for (const QString &field : contents)
        quoted.append(quoteCsvItem(field));
    out << quoted.join(QLatin1Char(',')) << '\n';
}

QStringList Csv::readCsvLine(const QString &line)
{
    QStringList fields;
    QString rest = line;
    // Takes one item off the front per round and goes on with the remainder. An empty line gives
    // an empty list, not one empty field.
    while (!rest.isEmpty()) {
        QString item;
        const QString next = readCsvItem(rest, item);
        fields.append(item);
        if (next.size() >= rest.size()) // nothing consumed: stop rather than loop forever
            break;
        rest = next;
    }
    return fields;
}

bool Csv::writeCsv(const QString &filePath, const QList<ScheduleLine *> &ses)
{
    // An empty head means that the new content replaces whatever the file held.
    return saveFile(filePath, QByteArray(), ses, false);
}

bool Csv::appendCsv(const QString &filePath, const QList<ScheduleLine *> &ses)
{
    // Appending rewrites the whole file so that a failure cannot leave a half-written record.
    QByteArray head;
    // Checked before the file is opened, because opening or reading a pipe or device can block.
    if (isSpecialFile(filePath)) {
        qCDebug(lcCsv) << "Can't open" << filePath << "to append";
        fail(tr("Can't open %1 to append: %2").arg(filePath, tr("not a regular file")));
        return false;
    }
    QFile old(filePath);
    // A file that does not exist yet is no error: the head stays empty and the append creates it.
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly)) {
            qCDebug(lcCsv) << "Can't open" << filePath << "to append";
            fail(tr("Can't open %1 to append: %2").arg(filePath, old.errorString()));
            return false;
        }
        head = old.readAll();
        if (old.error() != QFile::NoError) {
            qCDebug(lcCsv) << "Can't open" << filePath << "to append";
            fail(tr("Can't open %1 to append: %2").arg(filePath, old.errorString()));
            return false;
        }
        // Without the line break the first new record would run into the last old one: "a,b" and
        // "c,d" would become "a,bc,d".
        if (!head.isEmpty() && !head.endsWith('\n'))
            head.append('\n');
    }
    return saveFile(filePath, head, ses, true);
}

// The append flag selects the wording of the messages and nothing else; what is kept of the old
// file comes in through head.
bool Csv::saveFile(const QString &filePath, const QByteArray &head,
                   const QList<ScheduleLine *> &ses, bool append)
{
    // Saving ends in a rename, which would put an ordinary file in the place of a device or pipe.
    if (isSpecialFile(filePath)) {
        qCDebug(lcCsv) << "Can't open" << filePath << (append ? "to append" : "to write");
        fail((append ? tr("Can't open %1 to append: %2") : tr("Can't open %1 to write: %2"))
                 .arg(filePath, tr("not a regular file")));
        return false;
    }
    // The data goes to a temporary file, so the old file stays untouched on each path that returns
    // before a successful commit.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qCDebug(lcCsv) << "Can't open" << filePath << (append ? "to append" : "to write");
        fail(append ? tr("Can't open %1 to append: %2").arg(filePath, file.errorString())
                    : tr("Can't open %1 to write: %2").arg(filePath, file.errorString()));
        return false;
    }
    file.write(head);
    {
        // The stream has a buffer of its own. It is flushed and gone before the file is checked,
        // so the check below covers the records too.
        QTextStream out(&file);
        writeHeader(out);
        writeBody(out, ses);
        out.flush();
    }
    // commit() renames the temporary file over the old one even when its last buffered write
    // failed (a full disk): push the data out and check that first.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        // The reason is copied first, because the clean-up calls that follow may change the error
        // text of the file.
        const QString reason = file.errorString();
        file.cancelWriting();
        file.commit(); // removes the temporary file
        qCDebug(lcCsv) << "Can't write" << filePath << reason;
        fail(tr("Can't write %1: %2").arg(filePath, reason));
        return false;
    }
    if (!file.commit()) {
        qCDebug(lcCsv) << "Can't write" << filePath << file.errorString();
        fail(tr("Can't write %1: %2").arg(filePath, file.errorString()));
        return false;
    }
    return true;
}

bool Csv::readCsv(const QString &filePath, QList<ScheduleLine *> &ses)
{
    if (isSpecialFile(filePath)) {
        qCDebug(lcCsv) << "Can't open" << filePath << "to read: not a regular file";
        fail(tr("Can't open %1 to read: %2").arg(filePath, tr("not a regular file")));
        return false;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcCsv) << "Can't open" << filePath << "to read";
        fail(tr("Can't open %1 to read: %2").arg(filePath, file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll() has no way to signal failure and may return part of the data; without this check a
    // cut-off file would load as a shorter schedule.
    if (file.error() != QFile::NoError) {
        qCDebug(lcCsv) << "Can't read" << filePath << file.errorString();
        fail(tr("Can't read %1: %2").arg(filePath, file.errorString()));
        return false;
    }
    const CsvRecords::Decoded decoded = CsvRecords::decode(bytes);
    if (!decoded.ok) {
        qCDebug(lcCsv) << "Can't read" << filePath << "bad bytes in line" << decoded.badLine;
        fail(tr("Can't read %1: line %2 is neither UTF-8 nor Shift-JIS (CP932) text; nothing "
                "is loaded.")
                 .arg(filePath)
                 .arg(decoded.badLine));
        return false;
    }
    // Bytes that had to be read as CP932 still load, but the user is told, since the next save
    // changes the encoding of the file.
    if (decoded.encoding == CsvRecords::Encoding::Cp932)
        emit log(tr("%1 is not UTF-8 text; it is read as Shift-JIS (CP932). Saving writes "
                    "UTF-8.")
                     .arg(filePath),
                 Severity::Notice);
    // Collected apart from ses, so a refused file leaves the caller's list as it was. Nothing has
    // to be deleted then, because readText() refuses before it creates a line.
    QList<ScheduleLine *> read;
    if (!readText(decoded.text, filePath, read))
        return false;
    ses.append(read);
    return true;
}

void Csv::fail(const QString &msg)
{
    // Emitting is all that happens here; callers that give up return false themselves.
    emit log(msg, Severity::Error);
}

bool Csv::writeCsv(const QString &filePath, const Schedule &schedule)
{
    return writeCsv(filePath, schedule.lines());
}

bool Csv::readCsv(const QString &filePath, Schedule &schedule)
{
    QList<ScheduleLine *> read;
    // New lines continue the numbering of the schedule: with 5 lines present, the first one read
    // becomes 6.
    setFirstLineNumber(schedule.size() + 1);
    const bool ok = readCsv(filePath, read);
    // Reset before the result is looked at, so that a failed read does not leave the offset behind
    // for the next one.
    setFirstLineNumber(1);
    if (!ok)
        return false;
    // Reached only after a complete read, so the schedule gets the whole file or nothing.
    schedule.append(read);
    return true;
}

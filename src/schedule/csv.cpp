#include "schedule/csv.h"

#include "core/fileutil.h"
#include "core/textutil.h"
#include "schedule/scheduleedit.h"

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

void Csv::writeBody(QTextStream &out, const QList<ScheduleEdit *> &ses)
{
    for (const ScheduleEdit *line : ses) {
        if (line)
            writeCsvLine(out, line->toStringList());
    }
}

void Csv::readBody(QTextStream &in, QList<ScheduleEdit *> &ses)
{
    QString text;
    int number = m_firstLineNumber;
    while (in.readLineInto(&text)) {
        const QStringList fields = readCsvLine(text);
        if (fields.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        auto *line = new ScheduleEdit;
        line->setLineNumber(number++);
        // What the line says about its own record (a count it had to ignore, say) would be
        // lost before the main window adopts it: pass it on as ours.
        connect(line, &ScheduleEdit::log, this, &Csv::log);
        line->fromStringList(fields);
        ses.append(line);
    }
}

void Csv::writeCsvLine(QTextStream &out, const QStringList &contents)
{
    QStringList quoted;
    quoted.reserve(contents.size());
    for (const QString &field : contents)
        quoted.append(quoteCsvItem(field));
    // A record whose line began with '#' would read back as a comment and vanish (a holder typed
    // "#3"): quote that field, and the reader looks at the line's own first character.
    if (!quoted.isEmpty() && quoted.first().startsWith(QLatin1Char('#')))
        quoted.first() = u'"' + quoted.first() + u'"';
    out << quoted.join(QLatin1Char(',')) << '\n';
}

QStringList Csv::readCsvLine(const QString &line)
{
    QStringList fields;
    QString rest = line;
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

bool Csv::writeCsv(const QString &filePath, const QList<ScheduleEdit *> &ses)
{
    return saveFile(filePath, QByteArray(), ses, false);
}

bool Csv::appendCsv(const QString &filePath, const QList<ScheduleEdit *> &ses)
{
    // Appending rewrites the whole file so that a failure cannot leave a half-written record.
    QByteArray head;
    if (isSpecialFile(filePath)) {
        qCDebug(lcCsv) << "Can't open" << filePath << "to append";
        fail(tr("Can't open %1 to append: %2").arg(filePath, tr("not a regular file")));
        return false;
    }
    QFile old(filePath);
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
        if (!head.isEmpty() && !head.endsWith('\n'))
            head.append('\n');
    }
    return saveFile(filePath, head, ses, true);
}

bool Csv::saveFile(const QString &filePath, const QByteArray &head,
                   const QList<ScheduleEdit *> &ses, bool append)
{
    if (isSpecialFile(filePath)) {
        qCDebug(lcCsv) << "Can't open" << filePath << (append ? "to append" : "to write");
        fail((append ? tr("Can't open %1 to append: %2") : tr("Can't open %1 to write: %2"))
                 .arg(filePath, tr("not a regular file")));
        return false;
    }
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qCDebug(lcCsv) << "Can't open" << filePath << (append ? "to append" : "to write");
        fail(append ? tr("Can't open %1 to append: %2").arg(filePath, file.errorString())
                    : tr("Can't open %1 to write: %2").arg(filePath, file.errorString()));
        return false;
    }
    file.write(head);
    {
        QTextStream out(&file);
        writeHeader(out);
        writeBody(out, ses);
        out.flush();
    }
    // commit() renames the temporary file over the old one even when its last buffered write
    // failed (a full disk): push the data out and check that first.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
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

bool Csv::readCsv(const QString &filePath, QList<ScheduleEdit *> &ses)
{
    if (isSpecialFile(filePath)) {
        qCDebug(lcCsv) << "Can't open" << filePath << "to read: not a regular file";
        fail(tr("Can't open %1 to read: %2").arg(filePath, tr("not a regular file")));
        return false;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCDebug(lcCsv) << "Can't open" << filePath << "to read";
        fail(tr("Can't open %1 to read: %2").arg(filePath, file.errorString()));
        return false;
    }
    QList<ScheduleEdit *> read;
    QTextStream in(&file);
    readBody(in, read);
    if (in.status() != QTextStream::Ok || file.error() != QFile::NoError) {
        qCDebug(lcCsv) << "Can't read" << filePath << file.errorString();
        fail(tr("Can't read %1: %2").arg(filePath, file.errorString()));
        qDeleteAll(read);
        return false;
    }
    ses.append(read);
    return true;
}

void Csv::fail(const QString &msg)
{
    emit log(msg, QColor(Qt::red));
}

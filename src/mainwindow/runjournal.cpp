/*
 * Records what became of each schedule line as a row in a CSV file per day, and keeps a small
 * "open line" file on disk while a line is under way. Starting a line copies its fields and writes
 * that file; ending it removes the file and appends the row from the copied fields. If the program
 * dies in between, the file stays behind and takeOpenLine() can tell which line was interrupted.
 * The directory and the autosave path have to be set before a line starts, since both decide where
 * the open-line file lies.
 */
#include "mainwindow/runjournal.h"

#include "core/fileutil.h"
#include "core/textutil.h"
#include "elements/xraydatabase.h"
#include "schedule/scheduleline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStringList>

namespace {

Q_LOGGING_CATEGORY(lcJournal, "tolvane.mainwindow.journal")

const QString timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QString outcomeText(RunJournal::Outcome o)
{
    switch (o) {
    case RunJournal::Outcome::Finished:
        return QStringLiteral("finished");
    case RunJournal::Outcome::Failed:
        return QStringLiteral("failed");
    case RunJournal::Outcome::Stopped:
        return QStringLiteral("stopped by the operator");
    case RunJournal::Outcome::NotStarted:
        return QStringLiteral("not started");
    }
    return QString();
}

QString row(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &f : fields)
        quoted << quoteCsvItem(f);
    return quoted.join(QLatin1Char(',')) + QLatin1Char('\n');
}

} // namespace

RunJournal::RunJournal(QObject *parent)
    : QObject(parent)
{
}

QString RunJournal::filePath(const QDate &day) const
{
    return QDir(m_dir).filePath(
        QStringLiteral("journal-%1.csv").arg(day.toString(QStringLiteral("yyMMdd"))));
}

QString RunJournal::header()
{
    return row({QStringLiteral("start"), QStringLiteral("end"), QStringLiteral("line"),
                QStringLiteral("holder"), QStringLiteral("sample id"),
                QStringLiteral("element-edge"), QStringLiteral("data file"),
                QStringLiteral("outcome"), QStringLiteral("message")});
}

// Copies the fields instead of keeping the pointer, so the row written at the end shows the line
// as it was at its start, even if it is edited or deleted meanwhile. A null line leaves the text
// fields empty but keeps its number.
void RunJournal::takeLine(int idx, const ScheduleLine *line, const QDateTime &t)
{
    m_start = t;
    m_line = idx + 1;
    m_holder = line ? line->holderNo() : QString();
    m_sample = line ? line->sampleId() : QString();
    m_edge.clear();
    if (line) {
        // value() gives an empty name for an unknown edge number, so the field then ends in the
        // dash.
        const QString edge = xrayDataBase.edgeNames().value(line->edgeNo());
        m_edge = line->targetAtom().symbol + QLatin1Char('-') + edge;
    }
    m_dataFile = line ? line->dataFile() : QString();
}

// An open line must be ended first: its copied fields are overwritten here and it would get no
// row.
void RunJournal::lineStarted(int idx, const ScheduleLine *line, const QDateTime &t)
{
    m_open = true;
    takeLine(idx, line, t);
    // Remembered apart from m_dir, which may be set anew before the line ends; the removal must
    // look where the file was written.
    m_openLineDir = m_dir;
    writeOpenLine();
}

bool RunJournal::lineEnded(Outcome outcome, const QString &message, const QDateTime &t)
{
    if (!m_open)
        return false;
    // Cleared before anything can fail, so a line gets at most one end record and a second call
    // returns false without writing.
    m_open = false;
    removeOpenLine();

    // One record is one line of the file, whatever the message holds.
    QString msg = message.isEmpty() ? m_note : message;
    // The note stands in for an empty message and is dropped either way, so it cannot turn up in
    // the record of a later line.
    m_note.clear();
    msg.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    return writeRow(
        row({m_start.toString(timeFormat), t.toString(timeFormat), QString::number(m_line),
             m_holder, m_sample, m_edge, m_dataFile, outcomeText(outcome), msg}),
        t);
}

bool RunJournal::lineNotStarted(int idx, const ScheduleLine *line, const QString &reason,
                                const QDateTime &t)
{
    // The open line needs its row before takeLine() overwrites the fields it is written from.
    if (m_open)
        lineEnded(Outcome::Finished, QString(), t);
    takeLine(idx, line, t);
    m_note.clear();
    QString msg = reason;
    msg.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    // The start column stays empty; the end column holds the time of the refusal.
    return writeRow(row({QString(), t.toString(timeFormat), QString::number(m_line), m_holder,
                         m_sample, m_edge, m_dataFile, outcomeText(Outcome::NotStarted), msg}),
                    t);
}

bool RunJournal::writeRow(const QString &record, const QDateTime &t)
{
    // The day is that of the record's time, not of the line's start: a line run from 23:50 to
    // 00:10 is found in the file of the second day.
    const QString path = filePath(t.date());
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) ||
        !file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        qCDebug(lcJournal) << "Can't open" << path << file.errorString();
        emit log(tr("Can't write the run journal %1: %2").arg(path, file.errorString()),
                 QColor(Qt::red));
        return false;
    }
    QByteArray bytes;
    // A new or empty file gets the column names in the same write as its first record.
    if (file.size() == 0)
        bytes = header().toUtf8();
    bytes += record.toUtf8();
    // flush() brings out errors such as a full disk here, where they can still be reported, rather
    // than unnoticed at close().
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        emit log(tr("Can't write the run journal %1: %2").arg(path, file.errorString()),
                 QColor(Qt::red));
        return false;
    }
    file.close();
    return true;
}

// "key = value" lines; the values are this program's own and hold no line end.
void RunJournal::writeOpenLine() const
{
    const QDir dir(m_openLineDir);
    if (!QDir().mkpath(dir.absolutePath()))
        return;
    // QSaveFile replaces the old file only at commit(), so a crash while writing leaves no
    // half-written one. A failure here is only logged for debugging and does not hold up the run.
    QSaveFile file(dir.filePath(openLineFileName(m_autosave)));
    QString dataFile = m_dataFile;
    dataFile.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    // All four values go into one arg() call, so a data file named "a%4" is not taken for a
    // placeholder.
    const QString content =
        QStringLiteral("line = %1\nstarted = %2\ndata file = %3\n"
                       "autosave = %4\n")
            .arg(QString::number(m_line), m_start.toString(Qt::ISODate), dataFile, m_autosave);
    const QByteArray bytes = content.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(bytes) != bytes.size() ||
        !file.commit())
        qCDebug(lcJournal) << "Can't write" << file.fileName() << file.errorString();
}

void RunJournal::removeOpenLine() const
{
    // QDir with a null path means the current directory, where a file of the same name must not be
    // removed.
    if (!m_openLineDir.isNull())
        QFile::remove(QDir(m_openLineDir).filePath(openLineFileName(m_autosave)));
}

// Autosaves with different base names get different open-line files: "tolvane-autosave-2.csv"
// gives "journal-open-line-tolvane-autosave-2.txt", while the default name and an empty path share
// the plain one.
QString RunJournal::openLineFileName(const QString &autosavePath)
{
    const QString base = QFileInfo(autosavePath).completeBaseName();
    if (base.isEmpty() || base == QLatin1String("tolvane-autosave"))
        return QStringLiteral("journal-open-line.txt");
    return QStringLiteral("journal-open-line-%1.txt").arg(base);
}

std::optional<RunJournal::OpenLine> RunJournal::takeOpenLine(const QString &dir,
                                                             const QString &autosavePath)
{
    const QString path = QDir(dir).filePath(openLineFileName(autosavePath));
    QFile file;
    QString why;
    // A file over 64 KiB is left unread and in place.
    if (!openPlainFile(file, path, QIODevice::ReadOnly | QIODevice::Text, why) ||
        file.size() > 64 * 1024)
        return std::nullopt;
    OpenLine open;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    file.close();
    // Removed before its content is judged, so an interrupted line is reported once and a
    // malformed file does not come back at the next start.
    QFile::remove(path);
    for (const QString &l : lines) {
        // Split at the first separator only: "data file = a = b" gives the value "a = b".
        const qsizetype eq = l.indexOf(QLatin1String(" = "));
        if (eq < 0)
            continue;
        const QString key = l.left(eq);
        const QString value = l.mid(eq + 3);
        if (key == QLatin1String("line"))
            open.line = value.toInt();
        else if (key == QLatin1String("started"))
            open.started = QDateTime::fromString(value, Qt::ISODate);
        else if (key == QLatin1String("data file"))
            open.dataFile = value;
        else if (key == QLatin1String("autosave"))
            open.autosave = value;
    }
    // Line numbers count from 1; text that is no number has become 0 through toInt() and is
    // refused here.
    if (open.line < 1)
        return std::nullopt;
    return open;
}

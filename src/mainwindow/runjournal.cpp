#include "mainwindow/runjournal.h"

#include "core/textutil.h"
#include "elements/xraydatabase.h"
#include "schedule/scheduleedit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QStringList>

namespace {

Q_LOGGING_CATEGORY(lcJournal, "tolvane.mainwindow.journal")

const QString timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QString text(const ScheduleEdit *line, const char *name)
{
    const auto *w = line->findChild<QLineEdit *>(QLatin1String(name));
    return w ? w->text() : QString();
}

QString outcomeText(RunJournal::Outcome o)
{
    switch (o) {
    case RunJournal::Outcome::Finished:
        return QStringLiteral("finished");
    case RunJournal::Outcome::Failed:
        return QStringLiteral("failed");
    case RunJournal::Outcome::Stopped:
        return QStringLiteral("stopped by the operator");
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

void RunJournal::lineStarted(int idx, const ScheduleEdit *line, const QDateTime &t)
{
    m_open = true;
    m_start = t;
    m_line = idx + 1;
    m_holder = line ? text(line, "HolderNo") : QString();
    m_sample = line ? text(line, "SampleId") : QString();
    m_edge.clear();
    if (line) {
        const QString edge = xrayDataBase.edgeNames().value(line->edgeNo());
        m_edge = line->targetAtom().symbol + QLatin1Char('-') + edge;
    }
    m_dataFile = line ? text(line, "DataFile") : QString();
}

bool RunJournal::lineEnded(Outcome outcome, const QString &message, const QDateTime &t)
{
    if (!m_open)
        return false;
    m_open = false;

    // One record is one line of the file, whatever the message holds.
    QString msg = message;
    msg.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    const QString record =
        row({m_start.toString(timeFormat), t.toString(timeFormat), QString::number(m_line),
             m_holder, m_sample, m_edge, m_dataFile, outcomeText(outcome), msg});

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
    if (file.size() == 0)
        bytes = header().toUtf8();
    bytes += record.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        emit log(tr("Can't write the run journal %1: %2").arg(path, file.errorString()),
                 QColor(Qt::red));
        return false;
    }
    file.close();
    return true;
}

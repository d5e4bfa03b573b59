#include "log/logarea.h"
#include "ui_logarea.h"

#include "core/fileutil.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

LogArea::LogArea(QWidget *parent, int maxLines)
    : QFrame(parent)
    , ui(new Ui::LogArea)
{
    ui->setupUi(this);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd-hhmmss"));
    ui->LogFileName->setText(
        QDir(QDir::currentPath()).absoluteFilePath(QStringLiteral("log-%1.dat").arg(stamp)));
    // The document drops its oldest blocks once it holds more than this.
    ui->LogDisp->document()->setMaximumBlockCount(maxLines);
}

LogArea::~LogArea()
{
    delete ui;
}

QString LogArea::fileName() const
{
    return ui->LogFileName->text();
}

bool LogArea::startFileIn(const QString &dir)
{
    const QString name = QFileInfo(ui->LogFileName->text()).fileName();
    const QString path = QDir(dir).absoluteFilePath(name);
    QFile file(path);
    QString reason;
    if (!QDir().mkpath(dir))
        reason = tr("the folder can't be made");
    else
        openPlainFile(file, path, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text,
                      reason);
    if (!reason.isEmpty()) {
        log(tr("Can't write the log file %1: %2. The log is not written to a file.")
                .arg(QDir::toNativeSeparators(path), reason),
            QColor(Qt::red));
        return false;
    }
    file.close();
    ui->LogFileName->setText(path);
    ui->IsWriteTo->setChecked(true);
    return true;
}

void LogArea::log(const QString &text, const QColor &c)
{
    // A line quoting what another node sent may be a megabyte long; laying it out would cost
    // more than the line is worth.
    const QString msg = text.size() <= MaxLineChars
                            ? text
                            : text.left(MaxLineChars) +
                                  tr(" ... (%1 more characters)").arg(text.size() - MaxLineChars);
    const QString line =
        QDateTime::currentDateTime().toString(QStringLiteral("yy/MM/dd hh:mm:ss.zzz: ")) + msg;

    // Inserted at the current cursor, which the operator may have moved by clicking.
    ui->LogDisp->setTextColor(c);
    ui->LogDisp->insertPlainText(line + QLatin1Char('\n'));
    if (ui->KeepAtEnd->isChecked())
        ui->LogDisp->moveCursor(QTextCursor::End);

    if (ui->IsWriteTo->isChecked()) {
        // Opened for every line so the file is complete at any moment and the name may change.
        // A FIFO or a device would block or swallow the log: only a plain file is written.
        QFile file;
        QString reason;
        bool notPlain = false;
        const QString name = ui->LogFileName->text();
        if (openPlainFile(file, name, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text,
                          reason, &notPlain)) {
            file.write((line + QLatin1Char('\n')).toUtf8());
            file.close();
            m_refusedFile.clear();
        } else if (notPlain && m_refusedFile != name) {
            m_refusedFile = name; // said once per name, not for every line
            log(tr("The log file %1 is not written: %2.")
                    .arg(QDir::toNativeSeparators(name), reason),
                QColor(Qt::red));
        }
    }
    emit logged(msg, c);
}

void LogArea::vlog(const QString &msg, const QColor &c)
{
    if (ui->Verbose->isChecked())
        log(msg, c);
}

#include "log/logarea.h"
#include "ui_logarea.h"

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

bool LogArea::startFileIn(const QString &dir)
{
    const QString name = QFileInfo(ui->LogFileName->text()).fileName();
    const QString path = QDir(dir).absoluteFilePath(name);
    QFile file(path);
    QString reason;
    if (!QDir().mkpath(dir))
        reason = tr("the folder can't be made");
    else if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        reason = file.errorString();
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

void LogArea::log(const QString &msg, const QColor &c)
{
    const QString line =
        QDateTime::currentDateTime().toString(QStringLiteral("yy/MM/dd hh:mm:ss.zzz: ")) + msg;

    // Inserted at the current cursor, which the operator may have moved by clicking.
    ui->LogDisp->setTextColor(c);
    ui->LogDisp->insertPlainText(line + QLatin1Char('\n'));
    if (ui->KeepAtEnd->isChecked())
        ui->LogDisp->moveCursor(QTextCursor::End);

    if (ui->IsWriteTo->isChecked()) {
        // Opened for every line so the file is complete at any moment and the name may change.
        QFile file(ui->LogFileName->text());
        if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            file.write((line + QLatin1Char('\n')).toUtf8());
            file.close();
        }
    }
    emit logged(msg, c);
}

void LogArea::vlog(const QString &msg, const QColor &c)
{
    if (ui->Verbose->isChecked())
        log(msg, c);
}

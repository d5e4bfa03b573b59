/*
 * Sets up a dialog for opening one existing file, starting in the home directory.
 */
#include "widgets/fileselectdialog.h"

#include <QDir>

FileSelectDialog::FileSelectDialog(QWidget *parent)
    : QFileDialog(parent)
{
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setNameFilter(tr("any (*, *.*)"));
    setDialogDirectory(this, QString());
}

void setDialogDirectory(QFileDialog *dialog, const QString &dir)
{
    if (!dialog)
        return;
    QString path = dir.isEmpty() ? QDir::homePath() : dir;
    // With /home/u as home, "~/data" becomes "/home/u/data"; a path without '~' passes unchanged.
    if (path.contains(QLatin1Char('~')))
        path.replace(QLatin1Char('~'), QDir::homePath());
    dialog->setDirectory(path);
}

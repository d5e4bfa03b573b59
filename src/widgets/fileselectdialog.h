#pragma once

#include <QFileDialog>
#include <QString>

// The file dialog of a schedule line's block-definition files: a QFileDialog with its own
// defaults (open an existing file, any file shown, home directory).
class FileSelectDialog : public QFileDialog
{
    Q_OBJECT
public:
    explicit FileSelectDialog(QWidget *parent = nullptr);
};

// Points dialog at dir; an empty dir and every '~' in it stand for the home directory.
void setDialogDirectory(QFileDialog *dialog, const QString &dir);

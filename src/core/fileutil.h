#pragma once

#include <QIODevice>
#include <QString>

class QFile;

// True for a path that exists but is not a plain file: a device, pipe, socket or folder.
// Reading one may never end (/dev/zero) or block on open (a FIFO), and QSaveFile would rename a
// plain file over it (as root, /dev/null or /dev/full).
bool isSpecialFile(const QString &path);

// Opens `path` into `file` (mode ReadOnly, or WriteOnly | Append, with or without Text) only
// when it is a plain file, checked on the opened descriptor itself: a FIFO or a device is
// refused without blocking in open() and without a window between the check and the open.
// False with the reason in `error`; `notPlain` tells whether that reason is the kind of file.
bool openPlainFile(QFile &file, const QString &path, QIODevice::OpenMode mode, QString &error,
                   bool *notPlain = nullptr);

enum class PlainFileError { None, NotPlain, CannotOpen, TooLarge, CannotRead };

// Reads a whole plain file of at most maxBytes bytes. False with the reason in `error` and,
// when asked for, its kind in `kind`.
bool readPlainFile(const QString &path, qint64 maxBytes, QByteArray &content, QString &error,
                   PlainFileError *kind = nullptr);

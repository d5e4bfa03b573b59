/*
 * Opens and reads files, refusing whatever is not a regular file before a byte is transferred.
 * openPlainFile opens a raw descriptor, checks its type and only then hands it to QFile;
 * readPlainFile builds on that and adds a size limit. Failures come back as false with a reason in
 * the caller's string, and after a successful open the QFile owns the descriptor.
 */
#include "core/fileutil.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool isSpecialFile(const QString &path)
{
    // QFileInfo follows symbolic links, so a link is judged by its target, and a dangling link
    // counts as not existing.
    const QFileInfo info(path);
    return info.exists() && !info.isFile();
}

bool openPlainFile(QFile &file, const QString &path, QIODevice::OpenMode mode, QString &error,
                   bool *notPlain)
{
    if (notPlain)
        *notPlain = false;
    if (path.isEmpty()) {
        error = QCoreApplication::translate("FileUtil", "No file name given");
        return false;
    }
    const bool writing = mode & QIODevice::WriteOnly;
    // O_NONBLOCK lets the open of a FIFO return at once, and O_NOCTTY keeps a terminal from
    // becoming the controlling one before fstat() can refuse it.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // Writing creates an absent file and adds to the end of an existing one; nothing is truncated
    // here.
    flags |= writing ? (O_WRONLY | O_CREAT | O_APPEND) : O_RDONLY;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), flags, 0644);
    if (fd < 0) {
        // A FIFO without a reader refuses a non-blocking open for writing with ENXIO.
        if (errno == ENXIO) {
            if (notPlain)
                *notPlain = true;
            error = QCoreApplication::translate("FileUtil", "not a regular file");
        } else {
            error = QString::fromLocal8Bit(std::strerror(errno));
        }
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (notPlain)
            *notPlain = true;
        error = QCoreApplication::translate("FileUtil", "not a regular file");
        return false;
    }
    // Plain files never block; the flag only had to keep open() from waiting.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // AutoCloseHandle makes closing the QFile close fd as well. When this open fails, fd is still
    // ours and has to be closed by hand.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        error = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

bool readPlainFile(const QString &path, qint64 maxBytes, QByteArray &content, QString &error,
                   PlainFileError *kind)
{
    // Every failure goes through here, so a caller never sees part of a file in content.
    const auto fail = [&](PlainFileError why) {
        content.clear();
        if (kind)
            *kind = why;
        return false;
    };
    if (kind)
        *kind = PlainFileError::None;
    content.clear();
    QFile file;
    bool notPlain = false;
    if (!openPlainFile(file, path, QIODevice::ReadOnly, error, &notPlain))
        return fail(notPlain ? PlainFileError::NotPlain : PlainFileError::CannotOpen);
    // One byte more than allowed tells a file that is too large from one that just fits.
    content = file.read(maxBytes + 1);
    if (content.size() > maxBytes) {
        error = QCoreApplication::translate("FileUtil", "larger than %1 bytes").arg(maxBytes);
        return fail(PlainFileError::TooLarge);
    }
    // A failed read also yields few or no bytes; only the error state tells it from a short or
    // empty file.
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return fail(PlainFileError::CannotRead);
    }
    return true;
}

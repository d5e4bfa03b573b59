#pragma once

#include <QString>

// True for a path that exists but is not a plain file: a device, pipe, socket or folder.
// Reading one may never end (/dev/zero) or block on open (a FIFO), and QSaveFile would rename a
// plain file over it (as root, /dev/null or /dev/full).
bool isSpecialFile(const QString &path);

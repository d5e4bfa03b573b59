/*
 * Supplies the drills with random keys, files only their owner can read, a copy of all Qt
 * messages, a search through files and the program's configuration. Capturing swaps the Qt message
 * handler between startCapture() and stopCapture() and collects text under a lock, since messages
 * may come from any thread. The text stays readable after the capture ends. configure() fills the
 * global configuration and the tables built from it.
 */
#include "drillsupport.h"

#include "core/configfile.h"
#include "core/optiontables.h"
#include "elements/xraydatabase.h"
#include "log/logarea.h"
#include "mainwindow/body.h"

#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QTextEdit>

#include <cstdio>

namespace {

constexpr qsizetype maxCapturedChars = 64 * 1024 * 1024;

QtMessageHandler previousHandler = nullptr;
QString captured;
QMutex capturedLock;

void captureHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    {
        // The lock covers only the copy. It is released before the previous handler runs, so a
        // message raised in there can take it again without a deadlock.
        QMutexLocker lock(&capturedLock);
        // Tested before appending, so the last message may pass the limit; later ones are no
        // longer kept but warnings and worse are still passed on.
        if (captured.size() < maxCapturedChars)
            captured += msg + u'\n';
    }
    if (type != QtDebugMsg && type != QtInfoMsg && previousHandler)
        previousHandler(type, context, msg);
}

} // namespace

namespace Drill {

bool fullSize()
{
    return qEnvironmentVariableIntValue("TOLVANE_DRILL_FULL") == 1;
}

int size(int reduced, int full)
{
    return fullSize() ? full : reduced;
}

void figure(const QString &drill, const QString &text)
{
    std::fprintf(stdout, "figure: %s: %s\n", qPrintable(drill), qPrintable(text));
    // Flushed at once so that the figure is out even if the drill crashes later.
    std::fflush(stdout);
}

QByteArray randomKey()
{
    QByteArray key;
    // Four numbers of eight hex digits give 32 characters. The padding keeps leading zeros: beef
    // becomes 0000beef, without which the length would vary.
    for (int i = 0; i < 4; ++i)
        key +=
            QByteArray::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, '0');
    return key;
}

bool writePrivateFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The rights are narrowed while the file is still empty, before the content goes in.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return f.write(content) == content.size() && f.flush();
}

// Needs a stopCapture() before the next call: otherwise captureHandler() would be stored as its
// own predecessor and call itself on a warning.
void startCapture()
{
    QMutexLocker lock(&capturedLock);
    captured.clear();
    lock.unlock();
    previousHandler = qInstallMessageHandler(captureHandler);
}

void stopCapture()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

QString capturedMessages()
{
    QMutexLocker lock(&capturedLock);
    return captured;
}

QStringList filesContaining(const QString &dir, const QByteArray &needle, const QStringList &skip)
{
    QStringList found;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Paths are compared as text, so skip must hold them in the form that dir gives.
        if (skip.contains(path) || !it.fileInfo().isFile())
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // Read in overlapping pieces: a drill may leave big files behind.
        QByteArray carry;
        while (!f.atEnd()) {
            const QByteArray piece = carry + f.read(1 << 20);
            if (piece.contains(needle)) {
                found << path;
                break;
            }
            // A needle split between two pieces is found in the next round. If 10 bytes of a
            // 32-byte key end one piece, they are in the carried 32 bytes and meet the other 22.
            carry = piece.right(needle.size());
        }
    }
    return found;
}

QString logText(const Body &body)
{
    const auto *edit = body.logWindow()->findChild<QTextEdit *>(QStringLiteral("LogDisp"));
    // Without the display the text is empty, not an error.
    return edit ? edit->toPlainText() : QString();
}

QString beamlineConfig()
{
    return QStringLiteral(TOLVANE_SOURCE_DIR "/tests/endtoend/cases/three-lines/config.cfg");
}

bool configure(const QString &workDir, quint16 port, const QString &keyFile,
               const QByteArray &extra)
{
    // config is global, so values from an earlier drill have to go first. The common file is read
    // next, and the lines for this drill after it.
    config.clear();
    if (!config.readFile(beamlineConfig()))
        return false;
    const QString relayCfg = workDir + QStringLiteral("/relay.cfg");
    // Both paths go into one arg() call, so a percent sign with a digit in the first is not taken
    // for a place marker. Only the path of the key file is written, not the key.
    const QByteArray lines =
        QStringLiteral("ORVEL_IP 127.0.0.1\nORVEL_PORT %1\nKEY_ON_ORVEL \"%2\"\n"
                       "CONNECT_TO_ORVEL 1\nCSV_FILE_LOCATION \"%3\"\n")
            .arg(port)
            .arg(keyFile, workDir)
            .toUtf8() +
        extra;
    if (!writePrivateFile(relayCfg, lines) || !config.readFile(relayCfg))
        return false;
    // Comes after both files are read, as the tables are built from config as it is now.
    buildOptionTables(config);
    return xrayDataBase.readDataFile(
        QStringLiteral(TOLVANE_SOURCE_DIR "/src/app/XrayDataBase2.txt"));
}

} // namespace Drill

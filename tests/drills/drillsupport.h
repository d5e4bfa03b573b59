#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class Body;

// What every fault drill shares: its size, the figures it reports, keys, and the watch for a
// key that shows up where it must not.
namespace Drill {

// TOLVANE_DRILL_FULL=1 (scripts/soak) runs every drill at its full size.
bool fullSize();
int size(int reduced, int full);
// One line "figure: <drill>: <text>" on standard output, collected by scripts/soak.
void figure(const QString &drill, const QString &text);

QByteArray randomKey();
bool writePrivateFile(const QString &path, const QByteArray &content);

// Keeps every Qt message (debug included) from now on; warnings still reach QtTest.
void startCapture();
void stopCapture();
QString capturedMessages();

// Files below dir (recursively) whose content holds needle; skip names files that may hold it
// (the key files themselves).
QStringList filesContaining(const QString &dir, const QByteArray &needle,
                            const QStringList &skip = {});
QString logText(const Body &body);

// The process-wide configuration, option tables and element table of a main window that
// talks to the relay at 127.0.0.1:port as Belvin with keyFile; extra lines are read last.
bool configure(const QString &workDir, quint16 port, const QString &keyFile,
               const QByteArray &extra = QByteArray());

// Table of the golden runs: crystals, choice lists, modes.
QString beamlineConfig();

} // namespace Drill

// The main window needs no display; debug output is on so that the key watch sees it.
#define DRILL_MAIN(TestObject)                                                                     \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        qputenv("QT_LOGGING_RULES", "*.debug=true;qt.*.debug=false");                              \
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))                                         \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        QApplication app(argc, argv);                                                              \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

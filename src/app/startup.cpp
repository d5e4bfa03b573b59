#include "app/startup.h"

#include "core/configfile.h"
#include "log/logarea.h"
#include "mainwindow/body.h"
#include "mainwindow/runestimate.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcApp, "tolvane.app")
}

using MainWindow = Body;

Startup::Startup() = default;

Startup::~Startup()
{
    m_window.reset(); // before the translators its texts came from
}

// Empty combo boxes say nothing about why: the log says where the configuration came from, or
// where it was looked for, and opens for it.
void Startup::reportConfiguration(Body *window) const
{
    LogArea *log = window->logWindow();
    if (!log)
        return;
    // Lines of the configuration that were not taken are said with their file and line.
    QStringList ignored;
    for (const ConfigProblem &p : config.problems())
        ignored << ConfigFile::describe(p);
    ignored << RunEstimate::Overheads::configProblems();
    for (const QString &msg : std::as_const(ignored))
        log->log(msg, QColor(Qt::red));
    if (!ignored.isEmpty())
        window->showLogWindow();
    if (configFound()) {
        if (chosenConfigFile() != configFileName(config)) {
            log->log(QCoreApplication::translate("Startup", "Configuration read from %1.")
                         .arg(QDir::toNativeSeparators(chosenConfigFile())),
                     QColor(Qt::black));
        }
        return;
    }
    QStringList places;
    const QStringList looked = configPlaces();
    for (const QString &place : looked)
        places << QDir::toNativeSeparators(QFileInfo(place).absoluteFilePath());
    const QString msg =
        looked.size() == 1
            ? QCoreApplication::translate("Startup",
                                          "Can't read the configuration file %1: every list is "
                                          "empty and every setting takes its default.")
                  .arg(places.constFirst())
            : QCoreApplication::translate(
                  "Startup", "No configuration file found (looked for %1): every list is empty "
                             "and every setting takes its default. Start Tolvane with -c and the "
                             "beamline's configuration file, or put config.cfg in one of these "
                             "places.")
                  .arg(places.join(QStringLiteral(", ")));
    log->log(msg, QColor(Qt::red));
    window->showLogWindow();
    qCDebug(lcApp) << "no configuration found, looked for" << places;
}

bool Startup::run(const QStringList &args, const QString &elementTable, const QString &catalogue)
{
    if (!prepare(args, elementTable, catalogue))
        return false;
    auto *w = new MainWindow;
    m_window.reset(w);
    w->show();
    reportConfiguration(w);
    QObject::connect(w, &MainWindow::closed, qApp, &QApplication::closeAllWindows);
    return true;
}

#include "app/startup.h"

#include "core/configfile.h"
#include "core/optiontables.h"
#include "elements/xraydatabase.h"
#include "mainwindow/body.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcApp, "tolvane.app")
}

using MainWindow = Body;

Startup::Startup() = default;

Startup::~Startup()
{
    m_window.reset(); // before the translator its texts came from
}

QString Startup::configFileName(const ConfigFile &cfg)
{
    const QString fallback = QStringLiteral("config.cfg");
    QString name = fallback;
    if (cfg.hasKey(QStringLiteral("-c")))
        name = cfg.optionValue(QStringLiteral("-c"), fallback);
    if (cfg.hasKey(QStringLiteral("-config")))
        name = cfg.optionValue(QStringLiteral("-config"), fallback);
    return name;
}

bool Startup::run(const QStringList &args, const QString &elementTable, const QString &catalogue)
{
    m_error.clear();

    config.readArgs(args);
    m_configFile = configFileName(config);
    // An unreadable file is no error here: every key then takes its default.
    config.readFile(m_configFile);

    // After the file, so that a "-e" line in it counts as the option.
    m_translatorInstalled = false;
    if (!config.hasKey(QStringLiteral("-e")) &&
        m_translator.load(catalogue, QCoreApplication::applicationDirPath())) {
        m_translatorInstalled = QCoreApplication::installTranslator(&m_translator);
    }
    // Debian's qt6-translations-l10n puts Qt's catalogues in Qt's own translations folder.
    m_qtTranslatorInstalled = false;
    if (m_translatorInstalled &&
        m_qtTranslator.load(qtCatalogue(), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        m_qtTranslatorInstalled = QCoreApplication::installTranslator(&m_qtTranslator);
    }
    if (config.hasKey(QStringLiteral("-e")) && m_plurals.load(englishPlurals()))
        QCoreApplication::installTranslator(&m_plurals);
    qCDebug(lcApp) << "configuration" << m_configFile << "translation"
                   << (m_translatorInstalled ? "installed" : "not installed") << "Qt's"
                   << (m_qtTranslatorInstalled ? "installed" : "not installed");

    // The loader itself reports "Cannot open [...]" on the diagnostic channel.
    if (!xrayDataBase.readDataFile(elementTable)) {
        m_error = QStringLiteral("Cannot open [%1]").arg(elementTable);
        return false;
    }

    // The main window and every schedule line read these while they are built.
    buildOptionTables(config);

    auto *w = new MainWindow;
    m_window.reset(w);
    w->show();
    QObject::connect(w, &MainWindow::closed, qApp, &QApplication::closeAllWindows);
    return true;
}

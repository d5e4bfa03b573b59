#include "app/programsetup.h"

#include "core/configfile.h"
#include "core/optiontables.h"
#include "elements/xraydatabase.h"
#include "mainwindow/runestimate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcApp, "tolvane.app")

QString ProgramSetup::configFileName(const ConfigFile &cfg)
{
    const QString fallback = QStringLiteral("config.cfg");
    QString name = fallback;
    if (cfg.hasKey(QStringLiteral("-c")))
        name = cfg.optionValue(QStringLiteral("-c"), fallback);
    if (cfg.hasKey(QStringLiteral("-config")))
        name = cfg.optionValue(QStringLiteral("-config"), fallback);
    return name;
}

QStringList ProgramSetup::configSearchPath()
{
    const QString name = QStringLiteral("config.cfg");
    QStringList places{QDir::current().absoluteFilePath(name)};
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!user.isEmpty())
        places << QDir(user).absoluteFilePath(QStringLiteral("tolvane/") + name);
    // bin/tolvane next to share/tolvane/config.cfg, wherever the package was installed.
    places << QDir::cleanPath(QCoreApplication::applicationDirPath() +
                              QStringLiteral("/../share/tolvane/") + name);
    places.removeDuplicates();
    return places;
}

bool ProgramSetup::prepare(const QStringList &args, const QString &elementTable,
                           const QString &catalogue)
{
    m_error.clear();

    config.readArgs(args);
    m_configFile = configFileName(config);
    // A file named on the command line is the only one tried. Without one, a start from the
    // desktop menu has an arbitrary working folder: the user's and the installed copy follow.
    const bool named =
        config.hasKey(QStringLiteral("-c")) || config.hasKey(QStringLiteral("-config"));
    m_configPlaces = named ? QStringList{m_configFile} : configSearchPath();
    m_configFound = false;
    for (const QString &place : std::as_const(m_configPlaces)) {
        // An unreadable file is no error here: every key then takes its default.
        if (config.readFile(place)) {
            m_configFound = true;
            if (place != m_configPlaces.constFirst())
                m_configFile = place;
            break;
        }
    }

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

    // No name: the table built into the program. For a named file the loader itself reports
    // "Cannot open [...]" on the diagnostic channel.
    if (elementTable.isEmpty()) {
        xrayDataBase.loadBuiltIn();
    } else if (!xrayDataBase.readDataFile(elementTable)) {
        m_error = QStringLiteral("Cannot open [%1]").arg(elementTable);
        return false;
    }

    // The main window and every schedule line read these while they are built.
    buildOptionTables(config);
    return true;
}

QList<ProgramSetup::ConfigNote> ProgramSetup::configNotes() const
{
    QList<ConfigNote> notes;
    // Lines of the configuration that were not taken are said with their file and line.
    for (const ConfigProblem &p : config.problems())
        notes.append({ConfigFile::describe(p), true});
    for (const QString &msg : RunEstimate::Overheads::configProblems())
        notes.append({msg, true});
    if (m_configFound) {
        if (m_configFile != configFileName(config)) {
            notes.append({QCoreApplication::translate("Startup", "Configuration read from %1.")
                              .arg(QDir::toNativeSeparators(m_configFile)),
                          false});
        }
        return notes;
    }
    QStringList places;
    for (const QString &place : m_configPlaces)
        places << QDir::toNativeSeparators(QFileInfo(place).absoluteFilePath());
    const QString msg =
        m_configPlaces.size() == 1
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
    notes.append({msg, true});
    qCDebug(lcApp) << "no configuration found, looked for" << places;
    return notes;
}

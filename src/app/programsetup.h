#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QTranslator>

class ConfigFile;

Q_DECLARE_LOGGING_CATEGORY(lcApp)

// Everything of start-up that needs no window: the command line and the configuration, the
// catalogues, the element table and the option tables. Qt Core only, so that "tolvane --check"
// runs on it without the GUI libraries. Owns the translators; they stay installed while it
// lives.
class ProgramSetup
{
public:
    static constexpr int ElementTableExitCode = 1;

    // The element table built into the program; any other name is a file to read.
    static QString defaultElementTable() { return QString(); }
    static QString defaultCatalogue() { return QStringLiteral(":/tolvane_ja_JP"); }
    static QString qtCatalogue() { return QStringLiteral("qtbase_ja"); }
    // With "-e": the English plural forms of the texts that count ("1 line", "2 lines").
    static QString englishPlurals() { return QStringLiteral(":/tolvane_en"); }

    // Records the command line, reads the configuration, installs the catalogue unless "-e",
    // loads the element table and fills the option tables. False when the program must end at
    // once with ElementTableExitCode; errorString() holds the reason.
    bool prepare(const QStringList &args, const QString &elementTable = defaultElementTable(),
                 const QString &catalogue = defaultCatalogue());

    // "config.cfg", replaced by "-c", then by "-config"; a bare option gives an empty name.
    static QString configFileName(const ConfigFile &cfg);
    // Without -c or -config, config.cfg is looked for in the working folder, in the user's data
    // folder (~/.local/share/tolvane) and in the installation's share/tolvane, in that order.
    static QStringList configSearchPath();

    QString chosenConfigFile() const { return m_configFile; }
    bool configFound() const { return m_configFound; }
    QStringList configPlaces() const { return m_configPlaces; }
    bool translatorInstalled() const { return m_translatorInstalled; }
    // Qt's own texts (file dialog, standard buttons, context menus), with Tolvane's.
    bool qtTranslatorInstalled() const { return m_qtTranslatorInstalled; }
    QString errorString() const { return m_error; }

    // What an operator must hear about the configuration after prepare(): lines of the file
    // that were not taken, the file read when it was not the first place, or every place it was
    // looked for. The window logs these; "--check" prints them, since its report is only as
    // right as the configuration behind it.
    struct ConfigNote
    {
        QString text;
        bool problem = false;
    };
    QList<ConfigNote> configNotes() const;

private:
    QTranslator m_translator;
    QTranslator m_qtTranslator;
    QTranslator m_plurals;
    QStringList m_configPlaces;
    bool m_configFound = false;
    QString m_configFile;
    QString m_error;
    bool m_translatorInstalled = false;
    bool m_qtTranslatorInstalled = false;
};

#pragma once

#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QSet>
#include <QString>
#include <QStringList>

Q_DECLARE_LOGGING_CATEGORY(lcConfig)

struct ConfigEntry
{
    QString key; // as written; an option keeps its leading '-'
    QString upperKey;
    QString firstValue;
    QString rest; // everything after the key, still holding firstValue
    QString comment;
    QString file; // where the line was read; empty for the command line
    int line = 0; // its line number in that file, from 1
};

// A configuration line that was not taken, kept until the log window exists.
struct ConfigProblem
{
    enum Kind { IncludeUnreadable, IncludeNotPlain, IncludeCycle, TooManyFiles, TooDeep };
    Kind kind = IncludeUnreadable;
    QString file; // the file and line of the INCLUDE
    int line = 0;
    QString target; // the file it names
};

// Command-line options and configuration-file lines, filled once at start-up.
class ConfigFile
{
public:
    void readArgs(int argc, char **argv);
    void readArgs(const QStringList &args); // same rule, for callers that hold QStrings
    bool readFile(const QString &path);

    QString value(const QString &key, const QString &def = QString()) const;
    QStringList values(const QString &key) const;
    QString optionValue(const QString &key, const QString &def = QString()) const;
    bool hasKey(const QString &key) const;

    const QList<ConfigEntry> &entries() const { return m_entries; }

    // At most this many files are read for one readFile(), INCLUDEs counted, and INCLUDEs nest
    // at most this deep: files that include the next one twice would otherwise be read 2^n times.
    static constexpr int MaxFileReads = 256;
    static constexpr int MaxIncludeDepth = 16;
    const QList<ConfigProblem> &problems() const { return m_problems; }
    // The problem as a sentence for the log window, translated when asked for.
    static QString describe(const ConfigProblem &problem);
    // "FILE, line N" of the line that gave key its value, "the command line", or empty.
    QString origin(const QString &key) const;
    void clear();

private:
    struct Slot
    {
        QString firstValue;
        QString rest;
    };
    void add(const ConfigEntry &e);
    bool readFileGuarded(const QString &path, const QString &fromFile, int fromLine);
    void problem(ConfigProblem::Kind kind, const QString &file, int line, const QString &target);

    QList<ConfigEntry> m_entries;
    QHash<QString, Slot> m_byKey;
    QHash<QString, Slot> m_byUpperKey;
    QSet<QString> m_reading; // canonical paths of files being read, to refuse INCLUDE cycles
    QList<ConfigProblem> m_problems;
    int m_reads = 0; // files read in this readFile()
    int m_depth = 0;
    bool m_saidTooDeep = false;
};

extern ConfigFile config;

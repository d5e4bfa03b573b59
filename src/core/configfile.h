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
    void clear();

private:
    struct Slot
    {
        QString firstValue;
        QString rest;
    };
    void add(const ConfigEntry &e);
    bool readFileGuarded(const QString &path);

    QList<ConfigEntry> m_entries;
    QHash<QString, Slot> m_byKey;
    QHash<QString, Slot> m_byUpperKey;
    QSet<QString> m_reading; // canonical paths of files being read, to refuse INCLUDE cycles
};

extern ConfigFile config;

#pragma once

#include <QList>
#include <QString>

struct MsgDef
{
    int id = 0;
    QString msg; // without its '@' or '_' prefix
    QString description;
};

// The messages the relay client knows, in the order they were added; ids and names are unique.
class MsgTable
{
public:
    // Appends the entry unless its id or its name is taken (reported on the debug channel).
    void add(int id, const QString &msg, const QString &description);
    // Exact, case-sensitive; MsgId::NotInTable when unknown.
    int idOf(const QString &msg) const;
    QString descriptionOf(const QString &msg) const;
    // The names of the commands (no '@' or '_' prefix), blank-separated, for the help answer.
    QString commandList() const;

    const QList<MsgDef> &entries() const { return m_entries; }

private:
    const MsgDef *find(const QString &msg) const;

    QList<MsgDef> m_entries;
};

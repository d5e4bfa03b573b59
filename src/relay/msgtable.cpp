/*
 * A small list of message definitions, searched from front to back by name. Both lookups go
 * through find() and turn its null into their own answer for an unknown name.
 */
#include "relay/msgtable.h"

#include "relay/amsg.h"

#include <QStringList>

void MsgTable::add(int id, const QString &msg, const QString &description)
{
    // One pass checks id and name against each entry; the first one added wins and the newcomer is
    // dropped.
    for (const MsgDef &def : std::as_const(m_entries)) {
        if (def.id == id) {
            qCDebug(lcRelay) << "Duplicated id" << id << msg << description;
            return;
        }
        if (def.msg == msg) {
            qCDebug(lcRelay) << "Duplicated msg" << id << msg << description;
            return;
        }
    }
    m_entries.append(MsgDef{id, msg, description});
}

const MsgDef *MsgTable::find(const QString &msg) const
{
    for (const MsgDef &def : m_entries) {
        if (def.msg == msg)
            return &def;
    }
    // A pointer that is not null points into m_entries, so it must not be kept across an add().
    return nullptr;
}

int MsgTable::idOf(const QString &msg) const
{
    const MsgDef *def = find(msg);
    return def ? def->id : int(MsgId::NotInTable);
}

QString MsgTable::descriptionOf(const QString &msg) const
{
    const MsgDef *def = find(msg);
    return def ? def->description : QString();
}

QString MsgTable::commandList() const
{
    QStringList names;
    for (const MsgDef &def : m_entries) {
        if (!def.msg.isEmpty() && !def.msg.startsWith(u'@') && !def.msg.startsWith(u'_'))
            names.append(def.msg);
    }
    return names.join(u' ');
}

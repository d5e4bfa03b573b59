/*
 * Takes one relay line apart and builds outgoing ones. The constructor cuts off the header, splits
 * both names, then the message word and its parameters, and last turns the prefix into a type; the
 * id stays at its default until a caller looks it up. In the other direction text is composed
 * first and becomes bytes only in encodeLine().
 */
#include "relay/amsg.h"

#include "core/textutil.h"

Q_LOGGING_CATEGORY(lcRelay, "tolvane.relay")

namespace {

void splitName(const QString &name, QString &node, QString &sub)
{
    const qsizetype dot = name.indexOf(u'.');
    // Only the first dot separates: "a.b.c" gives node "a" and sub "b.c".
    if (dot < 0) {
        node = name;
        sub.clear();
    } else {
        node = name.left(dot);
        sub = name.mid(dot + 1);
    }
}

QString withoutLineBreaks(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

AMsg::AMsg(const QString &rawLine)
{
    line = rawLine;
    line.remove(u'\n');
    line.remove(u'\r');

    body = nextItem(line, fromTo);
    const qsizetype gt = fromTo.indexOf(u'>');
    if (!body.isEmpty() && !fromTo.isEmpty() && gt >= 0) {
        from = fromTo.left(gt);
        to = fromTo.mid(gt + 1);
        splitName(from, fromNode, fromCh);
        splitName(to, toNode, toCh);

        paramText = nextItem(body, msg);
        // Walk a view, not copies of the rest: a line of many parameters stays linear.
        QStringView rest = paramText;
        while (!rest.isEmpty()) {
            QString item;
            rest = nextItem(rest, item);
            params.append(item);
        }
        if (!params.isEmpty())
            firstParam = params.first();

        // Only one prefix character goes, so "Hello" and its answer "@Hello" both end with msg
        // "Hello" and differ in type.
        if (msg.startsWith(u'@')) {
            msg.remove(0, 1);
            type = AMsgType::Ans;
        } else if (msg.startsWith(u'_')) {
            msg.remove(0, 1);
            type = AMsgType::Event;
        } else {
            type = AMsgType::Ask;
        }
        valid = true;
    }
    // An invalid line gets empty names here. A trailing dot is lost: "n." joins back to "n", while
    // from keeps "n.".
    fromName = joinNodeName(fromNode, fromCh);
    toName = joinNodeName(toNode, toCh);
}

QString joinNodeName(const QString &node, const QString &sub)
{
    return sub.isEmpty() ? node : node + u'.' + sub;
}

QString composeText(const QString &from, const QString &to, const QString &body)
{
    return withoutLineBreaks(QStringLiteral("%1>%2 %3").arg(from, to, body));
}

QByteArray composeLine(const QString &from, const QString &to, const QString &body)
{
    return encodeLine(composeText(from, to, body));
}

QByteArray encodeLine(const QString &text)
{
    return withoutLineBreaks(text).toLatin1() + '\n';
}

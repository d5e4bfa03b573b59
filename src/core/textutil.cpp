/*
 * Cuts lines into blank-separated items, comments and CSV fields, and builds CSV fields, padded
 * texts and file names. nextItem() and readCsvItem() work alike: the item goes into the reference
 * argument and the rest of the line is returned, to be passed in again for the next item.
 * Malformed quoting never stops them; they take what they can.
 */
#include "core/textutil.h"

#include <QDir>
#include <QFileInfo>

Q_LOGGING_CATEGORY(lcTextUtil, "tolvane.textutil")

namespace {

// What \s matches with Unicode properties: blanks, tabs, line ends and the Unicode separators.
bool isWhite(QChar c)
{
    return c.isSpace();
}

const QChar quote = u'"';

} // namespace

QStringView nextItem(QStringView line, QString &item)
{
    item.clear();
    const qsizetype n = line.size();
    qsizetype f = 0;
    while (f < n && isWhite(line.at(f)))
        ++f;
    // A line of blanks only gives an empty item and an empty rest.
    if (f >= n)
        return {};

    if (line.at(f) == quote) {
        const qsizetype q = line.indexOf(quote, f + 1);
        if (q < 0) {
            qCDebug(lcTextUtil).noquote()
                << QStringLiteral(
                       "In a line [%1] item is started from quote but not ended by quote")
                       .arg(line);
            // Without a closing quote the item takes everything up to the end of the line, blanks
            // included.
            item = line.mid(f + 1).toString();
            return {};
        }
        item = line.mid(f + 1, q - f - 1).toString();
        // The rest starts right after the closing quote: "a b" c leaves a blank and c, and the
        // next call skips that blank. Text that touches the quote becomes the next item.
        return line.mid(q + 1);
    }

    // A quote inside an item that began without one is an ordinary character and does not protect
    // blanks: a"b c" gives a"b and then c".
    qsizetype w = f + 1;
    while (w < n && !isWhite(line.at(w)))
        ++w;
    item = line.mid(f, w - f).toString();
    if (item.endsWith(quote)) {
        qCDebug(lcTextUtil).noquote()
            << QStringLiteral("In a line [%1] item is started from not quote but ended by quote")
                   .arg(line);
    }
    return line.mid(w);
}

QString nextItem(const QString &line, QString &item)
{
    return nextItem(QStringView(line), item).toString();
}

QString splitComment(const QString &line, QString &comment)
{
    // Single and double quotes are not told apart: either kind closes a region opened by the other.
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == quote || c == u'\'') {
            inQuotes = !inQuotes;
        } else if (c == u'#' && !inQuotes) {
            // Neither part is trimmed and the '#' belongs to neither: for x "#1" # note the quoted
            // '#' is passed over, and the comment is "note" with its leading blank.
            comment = line.mid(i + 1);
            return line.left(i);
        }
    }
    return line;
}

QString stripComment(const QString &line)
{
    QString comment;
    return splitComment(line, comment);
}

bool isBlankLine(const QString &line)
{
    // A line that holds nothing but a comment counts as blank too.
    return stripComment(line).simplified().isEmpty();
}

QString readCsvItem(const QString &line, QString &item)
{
    item.clear();
    // A leading comma means an empty field: ",b" gives an empty item and the rest "b".
    if (line.startsWith(u','))
        return line.mid(1);
    if (!line.startsWith(quote)) {
        const qsizetype p = line.indexOf(u',');
        if (p < 0) {
            item = line;
            return QString();
        }
        item = line.left(p);
        // The comma is consumed, so "a," and "a" both return an empty rest.
        return line.mid(p + 1);
    }

    bool quoteSeen = false;
    qsizetype i = 1;
    for (; i < line.size(); ++i) {
        const QChar c = line.at(i);
        // A quote inside the field is undecided until the next character: a second quote makes it
        // a literal one, anything else ends the field. "a""b",c gives a"b and the rest c.
        if (quoteSeen) {
            if (c != quote)
                break;
            item += quote; // "" stands for one quote
            quoteSeen = false;
        } else if (c == quote) {
            quoteSeen = true;
        } else {
            item += c;
        }
    }
    // The line ended with the field, whether or not its quote was closed.
    if (i >= line.size())
        return QString();
    // Whatever stands between the closing quote and the next comma is dropped.
    const qsizetype p = line.indexOf(u',', i);
    return p < 0 ? QString() : line.mid(p + 1);
}

QString quoteCsvItem(QString text)
{
    if (text.isEmpty())
        return text;
    if (text.contains(quote)) {
        // Inner quotes are doubled before the outer pair goes on: a"b becomes "a""b", which
        // readCsvItem() undoes.
        text.replace(quote, QStringLiteral("\"\""));
        return QStringLiteral("\"%1\"").arg(text);
    }
    if (text.contains(u','))
        return QStringLiteral("\"%1\"").arg(text);
    return text;
}

QString padLeft(const QString &text, int width, QChar fill)
{
    if (text.size() >= width)
        return text;
    // Only short texts are filled up; a text of the full width or more is never cut.
    return QString(width - text.size(), fill) + text;
}

QString replaceSuffix(const QString &fileName, const QString &defSuffix, bool keepOwnSuffix,
                      bool absolute)
{
    const QFileInfo info(fileName);
    const QString own = info.suffix();
    const QString suffix = (keepOwnSuffix && !own.isEmpty()) ? own : defSuffix;
    // Only the part after the last dot is replaced: run.1.dat with "txt" becomes run.1.txt, or
    // stays run.1.dat when its own suffix is kept.
    const QString name = info.completeBaseName() + u'.' + suffix;
    const QFileInfo result(QDir(info.absolutePath()), name);
    return absolute ? result.absoluteFilePath() : result.fileName();
}

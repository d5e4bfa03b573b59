/*
 * Reads and writes the block-file, a text file of keyword lines that holds a unit and the node
 * positions, points and times of a quick and a step set. read() gathers both sets in PendingSet
 * while it goes through the lines, and finishSet() then converts positions to eV and limits the
 * counts. write() puts out rows in the display unit, as rowsOf() collects them from a BlockSet,
 * and replaces the old file only when everything was written. checkSet() tests a set that was
 * read, before its blocks are used or run. Failures come back as text in the result, not as
 * exceptions.
 */
#include "schedule/blockfile.h"

#include "core/fileutil.h"
#include "core/textutil.h"
#include "core/units.h"
#include "schedule/blockset.h"
#include "schedule/linerules.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {
Q_LOGGING_CATEGORY(lcBlockFile, "tolvane.schedule.blockfile")

// A node line of one set while reading. Lines of the written shape (keyword, index, position,
// points, time) carry the position in the unit of the "U" line, converted once the whole file
// is read; lines of the read shape (keyword, position, points, time) carry it in eV already.
struct PendingSet
{
    BlockFile::SetData data;
    QList<int> writtenShape; // positions in data.starts given in the display unit
    // The count as it stood in the file, kept because toInt() turns text such as "abc" into 0 and
    // the message should show what was written.
    QString countText;
    bool countMissingValue = false;
};

// The written shape (keyword, index, position, points, time) is told from the read shape
// (keyword, position, points, time, and maybe more) by its index: a plain number that counts the
// set's node lines from 0, followed by a plain number. "SB R-300 40 1 first" is the read shape.
bool isWrittenShape(const PendingSet &set, const QStringList &tokens)
{
    if (tokens.size() < 5)
        return false;
    const QString &index = tokens.at(1);
    // Just the ASCII digits pass; isDigit() alone would also accept digits of other scripts.
    for (QChar c : index) {
        if (!c.isDigit() || c.unicode() > '9')
            return false;
    }
    bool ok = false;
    // The index must equal the number of nodes read so far in this set. As a first line, "SB 0
    // 7100 40 1" has the written shape with position 7100, while "SB 5 40 1 first" has the read
    // shape with position 5, because 5 is not 0.
    if (index.isEmpty() || index.size() > 2 || index.toInt() != set.data.starts.size())
        return false;
    tokens.at(2).toDouble(&ok);
    return ok;
}

void takeNodeLine(PendingSet &set, const QStringList &tokens)
{
    if (isWrittenShape(set, tokens)) {
        set.writtenShape.append(set.data.starts.size());
        set.data.starts.append(tokens.at(2));
        set.data.points.append(tokens.at(3).toInt());
        set.data.times.append(tokens.at(4));
        return;
    }
    // Values may be left out from the right. The last node only closes the final block, so a
    // position alone is enough for it, and points and times are then shorter than starts.
    if (tokens.size() >= 2)
        set.data.starts.append(tokens.at(1));
    if (tokens.size() >= 3)
        set.data.points.append(tokens.at(2).toInt());
    if (tokens.size() >= 4)
        set.data.times.append(tokens.at(3));
}

void finishSet(PendingSet &set, const QString &keyword, int unit, double d, int maxBlocks,
               QStringList &messages)
{
    // Runs before the count is looked at, so a set without a count line is converted too.
    // Positions of the read shape are not in the list and keep their text.
    for (int i : std::as_const(set.writtenShape)) {
        // A d that is not positive means the caller has none, and the global units.d is used; the
        // factor 1000 turns keV into eV.
        const double eV =
            toKeVWithD(unit, set.data.starts.at(i).toDouble(), d > 0 ? d : units.d) * 1000;
        // 17 significant digits bring back the same double when the text is parsed again.
        set.data.starts[i] = QString::number(eV, 'g', 17);
    }
    if (!set.data.hasCount)
        return;
    // With maxBlocks 10, a count of 14 becomes 10 and a count of 0 becomes 1. The count stays
    // usable, but countClamped makes checkSet() report the set.
    if (set.data.count < 1 || set.data.count > maxBlocks) {
        const int clamped = qBound(1, set.data.count, maxBlocks);
        messages.append(
            QCoreApplication::translate(
                "BlockFile", "Block count %1 \"%2\" is outside 1 to %3; %4 blocks are used.")
                .arg(keyword, set.countText)
                .arg(maxBlocks)
                .arg(clamped));
        set.data.count = clamped;
        set.data.countClamped = true;
    }
}

void writeRows(QTextStream &out, const QString &keyword, const BlockFile::SetRows &rows)
{
    // There is one node more than there are blocks: with 2 points entries, nodes 0 and 1 start
    // blocks and node 2 closes the last one. Nodes beyond that are not written.
    const int n = rows.points.size();
    for (int i = 0; i < rows.nodesEv.size() && i <= n; ++i) {
        // Positions carry 10 digits: 6 would move a node by up to 0.03 eV in A or deg, and
        // the truncating points/delta chain can then lose a point when the file is read back.
        out << keyword << ' ' << i << ' ' << qSetRealNumberPrecision(10)
            << unitValueWithD(rows.unit, rows.nodesEv.at(i), rows.d > 0 ? rows.d : units.d)
            << qSetRealNumberPrecision(6) << ' ';
        // The closing node gets two zeros so that its line still has five tokens, which
        // isWrittenShape() needs to see its position as one in the display unit.
        if (i < n)
            out << rows.points.at(i) << ' ' << rows.times.value(i, 0);
        else
            out << 0 << ' ' << 0;
        out << Qt::endl;
    }
}
} // namespace

namespace {
// Only plain files are read and written (see isSpecialFile).
bool refuseSpecialFile(const QString &fileName, QString *reason)
{
    // True means refused; the reason is filled in just then, and the pointer may be null.
    if (!isSpecialFile(fileName))
        return false;
    if (reason)
        *reason =
            QCoreApplication::translate("BlockFile", "Can't open block-file %1: %2")
                .arg(fileName, QCoreApplication::translate("BlockFile", "not a regular file"));
    qCDebug(lcBlockFile) << "Can't open block-file" << fileName << "not a regular file";
    return true;
}
} // namespace

BlockFile::ReadResult BlockFile::read(const QString &fileName, int maxBlocks, double d)
{
    ReadResult result;
    if (refuseSpecialFile(fileName, &result.error))
        return result;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        result.error = QCoreApplication::translate("BlockFile", "Can't open block-file %1: %2")
                           .arg(fileName, file.errorString());
        qCDebug(lcBlockFile) << "Can't open block-file" << fileName << file.errorString();
        return result;
    }

    PendingSet quick;
    PendingSet step;
    // Unit 0 holds when the file has no valid "U" line. As positions are converted after the loop,
    // a "U" line also applies to the node lines above it, and the last valid one counts.
    int unit = 0;
    QTextStream in(&file);
    QString line;
    int lineNo = 0;
    while (in.readLineInto(&line)) {
        ++lineNo;
        // simplified() reduces tabs and repeated spaces to single spaces. A blank line still gives
        // one empty token, so first() has something to return.
        const QStringList tokens = line.simplified().split(QLatin1Char(' '));
        const QString &key = tokens.first();
        if (key == QLatin1String("U")) {
            const int u = tokens.value(1).toInt();
            if (u >= 0 && u <= 3) {
                unit = u;
                result.hasUnit = true;
                result.unit = u;
            } else {
                result.messages.append(QCoreApplication::translate(
                                           "BlockFile",
                                           "Unit \"%1\" in line %2 of %3 is not a unit (0 to 3); "
                                           "the unit is left as it was.")
                                           .arg(tokens.value(1))
                                           .arg(lineNo)
                                           .arg(fileName));
            }
        } else if (key == QLatin1String("QN") || key == QLatin1String("SN")) {
            PendingSet &set = key.startsWith(QLatin1Char('Q')) ? quick : step;
            set.data.hasCount = true;
            set.countText = tokens.value(1);
            set.data.countText = set.countText;
            // The keyword alone stands for one block; a value that is not a number becomes 0 and
            // is raised to 1 by finishSet().
            set.data.count = tokens.size() >= 2 ? tokens.at(1).toInt() : 1;
        } else if (key == QLatin1String("QB") || key == QLatin1String("SB")) {
            takeNodeLine(key.startsWith(QLatin1Char('Q')) ? quick : step, tokens);
        }
        // "N", "B", comments and anything else carry nothing to load
    }
    // readLineInto() returns false at the end of the file and on a read error alike, so the two
    // are told apart here, before a partly read set can be handed out.
    if (in.status() != QTextStream::Ok || file.error() != QFile::NoError) {
        result.error = QCoreApplication::translate("BlockFile", "Can't read block-file %1: %2")
                           .arg(fileName, file.errorString());
        qCDebug(lcBlockFile) << "Can't read block-file" << fileName << file.errorString();
        return result;
    }

    finishSet(quick, QStringLiteral("QN"), unit, d, maxBlocks, result.messages);
    finishSet(step, QStringLiteral("SN"), unit, d, maxBlocks, result.messages);
    result.quick = quick.data;
    result.step = step.data;
    for (const QString &m : std::as_const(result.messages))
        qCDebug(lcBlockFile) << fileName << m;
    // Set last: each earlier return leaves ok untouched and puts its reason in error. Messages
    // about a unit or a count do not make the read fail.
    result.ok = true;
    return result;
}

BlockFile::WriteResult BlockFile::write(const QString &fileName, const Content &content)
{
    WriteResult result;
    // The suffix can change the name, so the final name is the one tested and opened, and the
    // caller finds it in the result.
    result.fileName = replaceSuffix(fileName, QStringLiteral("prm"), true, true);
    if (refuseSpecialFile(result.fileName, &result.error))
        return result;
    QSaveFile file(result.fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        result.error = QCoreApplication::translate("BlockFile", "Can't open block-file %1: %2")
                           .arg(result.fileName, file.errorString());
        qCDebug(lcBlockFile) << "Can't open block-file" << result.fileName << file.errorString();
        return result;
    }
    {
        // The stream has its own scope because its destructor passes the buffered text on to the
        // file; the error check below must come after that.
        QTextStream out(&file);
        out << "N " << content.shownBlocks << Qt::endl;
        // read() converts the positions of both sets with this one unit, while writeRows() uses
        // the unit of each SetRows. They must agree, or the nodes move when the file is read back.
        out << "U " << content.unit << Qt::endl;
        writeRows(out, QStringLiteral("B"), content.shown);
        out << "QN " << content.quickCount << Qt::endl;
        writeRows(out, QStringLiteral("QB"), content.quick);
        out << "SN " << content.stepCount << Qt::endl;
        writeRows(out, QStringLiteral("SB"), content.step);
    }
    // commit() would rename a file whose last buffered write failed (a full disk) over the old.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        result.error = QCoreApplication::translate("BlockFile", "Can't write block-file %1: %2")
                           .arg(result.fileName, file.errorString());
        qCDebug(lcBlockFile) << "Can't write block-file" << result.fileName << file.errorString();
        file.cancelWriting();
        file.commit(); // removes the temporary file
        return result;
    }
    // Until this succeeds the text is in a temporary file, and a block-file already there under
    // this name keeps its content.
    if (!file.commit()) {
        result.error = QCoreApplication::translate("BlockFile", "Can't write block-file %1: %2")
                           .arg(result.fileName, file.errorString());
        qCDebug(lcBlockFile) << "Can't write block-file" << result.fileName << file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

BlockFile::Kind9809 BlockFile::check9809(const QString &fileName, QString *reason)
{
    if (refuseSpecialFile(fileName, reason))
        return Kind9809::Unreadable;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (reason)
            *reason = QCoreApplication::translate("BlockFile", "Can't open block-file %1: %2")
                          .arg(fileName, file.errorString());
        return Kind9809::Unreadable;
    }
    // Only the first line counts; a bounded read keeps a file without line ends cheap.
    const QByteArray first = file.readLine(64 * 1024);
    // The digits may stand anywhere in the first line, also inside a longer number; an empty file
    // gives No.
    return first.contains("9809") ? Kind9809::Yes : Kind9809::No;
}

QStringList BlockFile::checkSet(const SetData &set, const QString &countKeyword, int keptCount,
                                int blocksToRun, double edgeEv, int unit, double d,
                                const QString &timesText)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("BlockFile", text); };
    // Outside a run a set without node lines keeps the blocks it has; a run would send those,
    // which are not the file's.
    if (blocksToRun <= 0 && set.starts.isEmpty())
        return {};
    // This check and the two below return at once with a single message, because the node loop
    // relies on a valid count and enough nodes.
    if (set.countClamped)
        return {tr("%1 %2 is not a block count of 1 to %3.")
                    .arg(countKeyword, set.countText)
                    .arg(maxBlocks)};
    // A file without a count line is measured against the count the set has already.
    const int count = set.hasCount ? set.count : keptCount;
    const QString nodeKeyword = countKeyword.left(1) + u'B';
    if (set.starts.size() < count + 1)
        return {tr("%1 lines give %2 nodes; %3 blocks need %4.")
                    .arg(nodeKeyword)
                    .arg(set.starts.size())
                    .arg(count)
                    .arg(count + 1)};
    if (blocksToRun > count)
        return {tr("Blocks asks for %1 blocks; the file gives %2.").arg(blocksToRun).arg(count)};

    // A run of 3 blocks from a file with 5 checks nodes 0 to 3 and ignores the rest. The tests
    // above keep run at or below count, so at(i) stays inside starts.
    const int run = blocksToRun > 0 ? blocksToRun : count;
    QList<LineRules::Node> nodes;
    for (int i = 0; i <= run; ++i) {
        LineRules::Node node;
        node.positionText = set.starts.at(i);
        bool relative = false;
        BlockSet::readEvText(node.positionText, edgeEv, &relative, &node.startEv);
        // The closing node may have no points entry and then gets "0".
        node.pointsText = QString::number(set.points.value(i, 0));
        nodes.append(node);
    }
    QStringList problems;
    for (const LineRules::BlockProblem &p :
         LineRules::checkBlocks(nodes, unit, d, timesText.isNull() ? u"1"_s : timesText))
        problems.append(p.message);
    return problems;
}

BlockFile::SetRows BlockFile::rowsOf(const BlockSet &set, const QString &timesText)
{
    SetRows rows;
    rows.unit = set.unit();
    // Runs to count() inclusive to take in the closing node, and stops early at the first index
    // that is not a row. A full set of 3 blocks gives 4 nodes with 3 points and 3 times, the form
    // writeRows() expects.
    for (int i = 0; i <= set.count() && set.isRow(i); ++i) {
        rows.nodesEv.append(set.startEv(i));
        if (i < set.count()) {
            rows.points.append(set.points(i));
            rows.times.append(timeAt(timesText, i));
        }
    }
    return rows;
}

double BlockFile::timeAt(const QString &timesText, int i)
{
    return LineRules::timeAt(timesText, i);
}

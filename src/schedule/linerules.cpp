/*
 * Checks the blocks of a schedule line as plain values and returns the problems as translated
 * sentences, each tied to a block and a field. nodeFault judges a node and nodeMessage words the
 * result, so checkBlocks and checkFirstNode report a bad node alike. timeParts splits the times
 * text both for checkTimes, which validates it, and for timeAt, which picks one block's value.
 * Nothing is kept between calls.
 */
#include "schedule/linerules.h"

#include "core/numbertext.h"
#include "core/units.h"

#include <QCoreApplication>

#include <algorithm>

#include <cmath>

namespace LineRules {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("LineRules", text);
}

// Commas and blanks both separate, and a run of them counts once: "1, 1,,5" gives three parts. A
// blank text still gives one part, the empty string, which checkTimes reports as a missing time.
QStringList timeParts(const QString &timesText)
{
    QString text = timesText;
    text.replace(QLatin1Char(','), QLatin1Char(' '));
    return text.simplified().split(QLatin1Char(' '));
}

// The values index the two text tables in nodeMessage, so a new fault needs a text at the same
// place in both.
enum class NodeFault { None, NotANumber, NotPositive, TooHigh, Unreachable };

// The first fault found wins. The text is tested before the energy, so a typing error is not
// reported as a bad energy, and unitValueWithD only gets a finite energy above 0.
NodeFault nodeFault(const Node &node, int unit, double d)
{
    if (!isPositionText(node.positionText))
        return NodeFault::NotANumber;
    const double e = node.startEv;
    if (!std::isfinite(e) || e <= 0)
        return NodeFault::NotPositive;
    if (e > maxEnergyEv)
        return NodeFault::TooHigh;
    if (unit == UnitDeg && unitValueWithD(unit, e, d) < 0)
        return NodeFault::Unreachable;
    return NodeFault::None;
}

// Whole sentences, so that a translation never glues pieces.
QString nodeMessage(NodeFault fault, bool start, int block, const QString &text)
{
    const char *const startTexts[] = {
        "", QT_TRANSLATE_NOOP("LineRules", "Block %1: start \"%2\" is not a number."),
        QT_TRANSLATE_NOOP("LineRules", "Block %1: start \"%2\" gives no positive energy."),
        QT_TRANSLATE_NOOP("LineRules", "Block %1: start \"%2\" is above %3 eV."),
        QT_TRANSLATE_NOOP("LineRules",
                          "Block %1: start \"%2\" is an energy the crystal cannot reach.")};
    const char *const endTexts[] = {
        "", QT_TRANSLATE_NOOP("LineRules", "Block %1: end \"%2\" is not a number."),
        QT_TRANSLATE_NOOP("LineRules", "Block %1: end \"%2\" gives no positive energy."),
        QT_TRANSLATE_NOOP("LineRules", "Block %1: end \"%2\" is above %3 eV."),
        QT_TRANSLATE_NOOP("LineRules",
                          "Block %1: end \"%2\" is an energy the crystal cannot reach.")};
    const int k = int(fault);
    QString msg = tr(start ? startTexts[k] : endTexts[k]).arg(block + 1).arg(text);
    // Only the TooHigh texts have a %3; it is filled without decimals, as 500000.
    if (fault == NodeFault::TooHigh)
        msg = msg.arg(maxEnergyEv, 0, 'f', 0);
    return msg;
}

} // namespace

bool holderLooksLikeComment(const QString &holder)
{
    return holder.startsWith(QLatin1Char('#'));
}

// Compares UTF-16 units: é (0xE9) fits, Ω (0x3A9) does not, and neither do characters stored as
// surrogate pairs, whose halves lie above 0xff.
bool fitsLatin1(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() > 0xff)
            return false;
    }
    return true;
}

bool isPositionText(const QString &text)
{
    QStringView number(text);
    if (text.startsWith(QLatin1Char('R'), Qt::CaseInsensitive))
        number = number.mid(1);
    bool ok = false;
    NumberText::toDouble(number, &ok);
    return ok;
}

double timeAt(const QString &timesText, int i, bool *ok)
{
    const QStringList parts = timeParts(timesText);
    if (parts.isEmpty()) {
        if (ok)
            *ok = true;
        return 1.0;
    }
    // The index is clamped to the parts there are: for "1, 5", i = 3 takes part 1 and gives 5.
    return NumberText::toDouble(parts.at(qBound(0, i, int(parts.size()) - 1)), ok);
}

QList<BlockProblem> checkBlocks(const QList<Node> &nodes, int unit, double d,
                                const QString &timesText)
{
    QList<BlockProblem> problems;
    // An empty node list gives -1, and then neither this loop nor the one in checkTimes runs.
    const int count = int(nodes.size()) - 1;
    for (int i = 0; i < count; ++i) {
        const Node &start = nodes.at(i);
        const Node &end = nodes.at(i + 1);
        const NodeFault startFault = nodeFault(start, unit, d);
        if (startFault != NodeFault::None)
            problems.append(
                {i, BlockProblem::Start, nodeMessage(startFault, true, i, start.positionText)});
        // The end of a block is the start of the next: said once, by the last block only.
        const NodeFault endFault = nodeFault(end, unit, d);
        if (i == count - 1 && endFault != NodeFault::None)
            problems.append(
                {i, BlockProblem::End, nodeMessage(endFault, false, i, end.positionText)});
        // Compared only when both nodes are sound, so a node already at fault does not raise this
        // message too. Energies are compared, so two different texts for one energy still match.
        if (startFault == NodeFault::None && endFault == NodeFault::None &&
            start.startEv == end.startEv)
            problems.append({i, BlockProblem::End,
                             tr("Block %1: start and end are the same (%2).")
                                 .arg(i + 1)
                                 .arg(start.positionText)});

        bool ok = false;
        const int points = start.pointsText.toInt(&ok, 10);
        if (!ok || points < 1 || points > maxPoints)
            problems.append({i, BlockProblem::Points,
                             tr("Block %1: points \"%2\" must be a whole number from 1 to %3.")
                                 .arg(i + 1)
                                 .arg(start.pointsText)
                                 .arg(maxPoints)});
    }
    // Time problems land behind those of all blocks; the sort below moves them to their blocks
    // and, being stable, keeps time last within each.
    problems += checkTimes(timesText, count);
    // Block by block, as the operator reads them.
    std::stable_sort(
        problems.begin(), problems.end(),
        [](const BlockProblem &a, const BlockProblem &b) { return a.block < b.block; });
    return problems;
}

QList<BlockProblem> checkTimes(const QString &timesText, int blocks)
{
    QList<BlockProblem> problems;
    // With "1, 0" and three blocks, the 0 is reported for block 2 and not again for block 3, which
    // gets the same part from timeAt.
    const QStringList parts = timeParts(timesText);
    // A part of the times text is said once, at the first block that takes it.
    for (int i = 0; i < blocks && i < parts.size(); ++i) {
        const QString part = parts.at(i);
        bool ok = false;
        // The range test below is written as !(t > 0) so that NaN fails too.
        const double t = NumberText::toDouble(part, &ok);
        if (part.isEmpty())
            problems.append(
                {i, BlockProblem::Time, tr("Block %1: no measurement time is given.").arg(i + 1)});
        else if (!ok || !(t > 0) || t > maxSeconds)
            problems.append({i, BlockProblem::Time,
                             tr("Block %1: time \"%2\" must be a number of seconds above 0 and "
                                "at most %3.")
                                 .arg(i + 1)
                                 .arg(part)
                                 .arg(maxSeconds, 0, 'f', 0)});
    }
    return problems;
}

QList<BlockProblem> checkFirstNode(const Node &node, int unit, double d)
{
    const NodeFault fault = nodeFault(node, unit, d);
    if (fault == NodeFault::None)
        return {};
    return {{0, BlockProblem::Start, nodeMessage(fault, true, 0, node.positionText)}};
}

} // namespace LineRules

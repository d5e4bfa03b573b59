/*
 * Holds block positions in eV and keeps the shown texts, point counts and deltas in step with
 * them. A finished edit stores its text, reports it through notify() and starts a chain:
 * pointsUpdated() writes a delta, deltaUpdated() writes points, and a write that changes a text
 * triggers the other until nothing changes or m_depth reaches its limit. Position texts are lazy:
 * showNodeAt() freezes the values, startPosOf() makes the text on demand. setBlocks() loads a
 * whole layout, replaying a remembered result when state and arguments match and running the steps
 * otherwise.
 */
#include "schedule/blockset.h"

#include "core/numbertext.h"
#include "core/units.h"
#include "elements/xraydatabase.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
Q_LOGGING_CATEGORY(lcBlocks, "tolvane.schedule.blocks")

// Every derived value re-enters the chain; normal blocks settle within a few rounds, but with
// millions of points the 6-digit delta can make the points oscillate forever.
constexpr int maxChainDepth = 200;

// Truncation toward zero that stays defined for infinite, NaN and out-of-range quotients.
int truncatedPoints(double x)
{
    // Converting a double outside the int range is undefined in C++, so those cases are settled
    // before the cast. Ordinary values lose their fraction: 33.9 gives 33, -2.7 gives -2.
    if (!std::isfinite(x))
        return 0;
    if (x >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (x <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(x);
}

double copperKEdgeEv()
{
    const aAtom &cu = xrayDataBase.atomBySymbol(QStringLiteral("Cu"));
    // The first entry of the edge list wins; edgeE[0] stands in when that list is empty. Either
    // value is taken as keV.
    const double keV = cu.edges.isEmpty() ? cu.edgeE[0] : cu.edges.first().energy;
    return keV * 1000;
}
} // namespace

BlockSet::BlockSet(int maxBlocks)
    : m_maxBlocks(qMax(0, maxBlocks))
    , m_edgeEv(copperKEdgeEv())
{
    // Block i ends at node i+1, so the last block needs one node more than there are blocks. Even
    // with maxBlocks 0 one node exists, and the list keeps this size from here on.
    m_nodes.fill(Node(), m_maxBlocks + 1);
}

double BlockSet::latticeSpacing() const
{
    return m_d > 0 ? m_d : units.d;
}

QString BlockSet::nodeText(int unit, bool relative, double startEv, double edgeEv, double d)
{
    // The offset is the difference of two converted values, not the converted difference: angle
    // and wavelength are not linear in energy. In eV, a start of 9000 with an edge of 8980 shows
    // as R and 20.
    double x = unitValueWithD(unit, startEv, d);
    if (relative)
        x -= unitValueWithD(unit, edgeEv, d);
    return (relative ? QStringLiteral("R") : QString()) + NumberText::number(x, 6);
}

void BlockSet::readEvText(const QString &text, double edgeEv, bool *relative, double *startEv)
{
    // The offset may be negative: "R-20" with an edge of 8980 gives 8960 eV.
    if (text.startsWith(QLatin1Char('R'), Qt::CaseInsensitive)) {
        *relative = true;
        *startEv = edgeEv + NumberText::toDouble(QStringView(text).mid(1));
    } else {
        *relative = false;
        *startEv = NumberText::toDouble(text);
    }
}

double BlockSet::startInUnit(int i) const
{
    return isRow(i) ? unitValueWithD(m_unit, m_nodes.at(i).startEv, latticeSpacing()) : 0;
}

QString BlockSet::text(int i, Column c) const
{
    if (!isRow(i))
        return QString();
    const Node &n = m_nodes.at(i);
    switch (c) {
    case Column::StartPos:
        return startPosOf(i);
    case Column::Points:
        return n.points;
    case Column::Delta:
        return n.delta;
    }
    return QString();
}

void BlockSet::setPointsAt(int i, int n)
{
    const QString text = formatPoints(n);
    // This comparison ends the chain, and it works on texts so that rounding counts as settled.
    // With width 100 and 3 points the delta is 33.3333, which gives back 3 points, and the chain
    // stops here. The row must exist; callers check that.
    if (text == m_nodes.at(i).points)
        return;
    m_nodes[i].points = text;
    notify(i);
    pointsUpdated(i);
}

void BlockSet::setDeltaAt(int i, double x)
{
    const QString text = formatDelta(x);
    if (text == m_nodes.at(i).delta)
        return;
    m_nodes[i].delta = text;
    // The new text is reported before the points follow, so a receiver can see the two briefly out
    // of step.
    notify(i);
    deltaUpdated(i);
}

void BlockSet::showNodeAt(int i)
{
    Node &n = m_nodes[i];
    // Only values are stored here. A later change of unit, edge or lattice spacing leaves this
    // text as it was until the node is shown again.
    n.startPosPending = true;
    n.shownRelative = n.relative;
    n.shownUnit = m_unit;
    n.shownStartEv = n.startEv;
    n.shownEdgeEv = m_edgeEv;
    n.shownD = latticeSpacing();
    notify(i);
}

const QString &BlockSet::startPosOf(int i) const
{
    // Fills the cached text although the method is const. The reference points into m_nodes, so it
    // must not be kept across a change of the list.
    const Node &n = m_nodes.at(i);
    if (n.startPosPending) {
        n.startPos =
            nodeText(n.shownUnit, n.shownRelative, n.shownStartEv, n.shownEdgeEv, n.shownD);
        n.startPosPending = false;
    }
    return n.startPos;
}

void BlockSet::setStartText(int i, const QString &text)
{
    if (!isRow(i))
        return;
    Node &n = m_nodes[i];
    // Points and deltas of the neighbouring blocks are not touched; a caller that needs them in
    // step has to derive them, as setBlocksStepByStep() does.
    readEvText(text, m_edgeEv, &n.relative, &n.startEv);
    showNodeAt(i);
}

void BlockSet::setUnit(int u)
{
    m_unit = u;
    // Nodes past the count are redisplayed too, because setCount() merely reveals them later.
    for (int i = 0; i < m_nodes.size(); ++i)
        showNodeAt(i);
    // Deltas are in the display unit, so they are derived again from the point counts: 100 eV in
    // 50 points is 2 in eV and 0.002 in keV. Blocks with 0 points keep their delta text, as there
    // is nothing to divide by.
    for (int i = 0; i < m_count; ++i) {
        const int p = points(i);
        if (p != 0)
            setDeltaAt(i, width(i) / p);
    }
    notify(-1);
}

void BlockSet::setCount(int n)
{
    if (n < 0 || n > m_maxBlocks) {
        qCWarning(lcBlocks) << "block count" << n << "clamped to 0 ..." << m_maxBlocks;
        // Marks a running recording as not reusable, so that the same call logs the warning again
        // instead of being replayed silently.
        warned();
        n = qBound(0, n, m_maxBlocks);
    }
    if (n == m_count)
        return;
    // Node contents stay as they are, so raising the count again brings back the former blocks.
    m_count = n;
    notify(-1);
}

void BlockSet::setEdge(double eV)
{
    // The old edge is needed until the last node is shifted, and the new one must be in place
    // before the nodes are shown. A node at 9000 with the edge moved from 8980 to 7112 lands at
    // 7132.
    for (Node &n : m_nodes)
        n.startEv = n.startEv - m_edgeEv + eV;
    m_edgeEv = eV;
    for (int i = 0; i < m_nodes.size(); ++i)
        showNodeAt(i);
}

// One remembered setBlocks() call: state and arguments as the key, final state and reported rows
// as the result. A further member that influences the steps must join both this struct and the
// comparison in setBlocks(), or a stale result would be replayed.
struct BlockSet::Outcome
{
    // The set before, every member setBlocks() reads.
    QList<Node> nodes;
    int maxBlocks = 0;
    int count = 0;
    int unit = 0;
    double edgeEv = 0;
    double d = 0;
    // Kept beside d because with d at 0 the shared spacing applies, and that can change between
    // two calls.
    double spacing = 0;
    int depth = 0;
    // The call.
    int n = 0;
    QStringList starts;
    QList<int> points;
    QList<double> deltas;
    // The set after, and the rows reported on the way.
    QList<Node> nodesAfter;
    int countAfter = 0;
    int unitAfter = 0;
    QList<int> rows;
};

bool BlockSet::sameNodes(const QList<Node> &a, const QList<Node> &b)
{
    if (a.size() != b.size())
        return false;
    // QList copies share their data until one is modified, so equal pointers prove equal contents
    // without a walk through the nodes.
    if (a.constData() == b.constData())
        return true;
    // Nodes that look alike but differ in whether their text has been made count as different.
    // That costs one more stepwise run, never a wrong result.
    for (qsizetype i = 0; i < a.size(); ++i) {
        const Node &x = a.at(i);
        const Node &y = b.at(i);
        // A position text still to be made is made from the shown values alone.
        if (x.relative != y.relative || !NumberText::sameBits(x.startEv, y.startEv) ||
            x.points != y.points || x.delta != y.delta || x.startPosPending != y.startPosPending ||
            (!x.startPosPending && x.startPos != y.startPos) ||
            x.shownRelative != y.shownRelative || x.shownUnit != y.shownUnit ||
            !NumberText::sameBits(x.shownStartEv, y.shownStartEv) ||
            !NumberText::sameBits(x.shownEdgeEv, y.shownEdgeEv) ||
            !NumberText::sameBits(x.shownD, y.shownD))
            return false;
    }
    return true;
}

void BlockSet::setBlocks(int n, const QStringList &starts, const QList<int> &points,
                         const QList<double> &deltas)
{
    // Per thread: the sets of one line live on one thread, but tests read lines on others.
    thread_local QList<Outcome> outcomes;
    // The list is ordered by last use: a hit moves to the front and the entry at the back is
    // dropped when room is needed.
    constexpr qsizetype keptOutcomes = 16;
    const double spacing = latticeSpacing();
    const auto sameCall = [&](const Outcome &o) {
        return o.n == n && o.count == m_count && o.unit == m_unit && o.maxBlocks == m_maxBlocks &&
               o.depth == m_depth && NumberText::sameBits(o.edgeEv, m_edgeEv) &&
               NumberText::sameBits(o.d, m_d) && NumberText::sameBits(o.spacing, spacing) &&
               o.starts == starts && o.points == points && o.deltas.size() == deltas.size() &&
               std::equal(o.deltas.cbegin(), o.deltas.cend(), deltas.cbegin(),
                          NumberText::sameBits) &&
               sameNodes(o.nodes, m_nodes);
    };
    for (qsizetype k = 0; k < outcomes.size(); ++k) {
        const Outcome &o = outcomes.at(k);
        if (!sameCall(o))
            continue;
        // The whole final state is in place before the first row is reported, unlike in the
        // stepwise run, where receivers see the stages in between.
        m_nodes = o.nodesAfter;
        m_count = o.countAfter;
        m_unit = o.unitAfter;
        const QList<int> rows = o.rows; // a receiver may load another layout
        if (k > 0)
            outcomes.move(k, 0);
        for (int row : rows)
            notify(row);
        return;
    }

    // The key has to be copied before the steps run, since they overwrite these members.
    Outcome o;
    o.nodes = m_nodes;
    o.maxBlocks = m_maxBlocks;
    o.count = m_count;
    o.unit = m_unit;
    o.edgeEv = m_edgeEv;
    o.d = m_d;
    o.spacing = spacing;
    o.depth = m_depth;
    o.n = n;
    o.starts = starts;
    o.points = points;
    o.deltas = deltas;
    Recording recording;
    // A receiver may call setBlocks() again while a recording is running. The inner call records
    // on its own, then hands its rows and warning to the outer one, which would otherwise miss
    // them.
    Recording *const outer = m_recording;
    m_recording = &recording;
    setBlocksStepByStep(n, starts, points, deltas);
    m_recording = outer;
    if (outer) {
        outer->rows += recording.rows;
        outer->warned = outer->warned || recording.warned;
    }
    if (recording.warned)
        return;
    o.nodesAfter = m_nodes;
    o.countAfter = m_count;
    o.unitAfter = m_unit;
    o.rows = recording.rows;
    if (outcomes.size() >= keptOutcomes)
        outcomes.removeLast();
    outcomes.prepend(std::move(o));
}

void BlockSet::setBlocksStepByStep(int n, const QStringList &starts, const QList<int> &points,
                                   const QList<double> &deltas)
{
    const int keptUnit = m_unit;
    // Start texts are in eV, so widths and deltas must be computed in eV as well. Count and starts
    // come before the points because width() is 0 for blocks beyond the count and needs both end
    // nodes.
    setUnit(0);
    setCount(n);
    const int rows = rowCount();
    for (int i = 0; i < starts.size() && i < rows; ++i)
        setStartText(i, starts.at(i));
    for (int i = 0; i < points.size() && i < rows; ++i) {
        setPointsAt(i, points.at(i));
        // setPointsAt() does nothing when the points text is unchanged, which would leave a delta
        // belonging to the old width; hence the delta is set explicitly. Nodes 8800 and 8900 with
        // 50 points give 2.
        if (points.at(i) != 0)
            setDeltaAt(i, width(i) / points.at(i));
    }
    // Deltas come last and so override the points given for the same block; a delta of 0 leaves
    // the points alone.
    for (int i = 0; i < deltas.size() && i < rows; ++i) {
        setDeltaAt(i, deltas.at(i));
        if (deltas.at(i) != 0)
            setPointsAt(i, truncatedPoints(width(i) / deltas.at(i)));
    }
    setUnit(keptUnit);
}

double BlockSet::width(int i) const
{
    if (i < 0 || i >= m_count || i + 1 >= m_nodes.size())
        return 0;
    // The width is negative where the shown quantity falls with energy, as angles and wavelengths
    // do. The delta is then negative too, and the quotient of both still gives a positive point
    // count.
    return unitValueWithD(m_unit, m_nodes.at(i + 1).startEv, latticeSpacing()) -
           unitValueWithD(m_unit, m_nodes.at(i).startEv, latticeSpacing());
}

void BlockSet::setRelative(bool relative)
{
    for (int i = 0; i < m_nodes.size(); ++i) {
        m_nodes[i].relative = relative;
        showNodeAt(i);
    }
}

void BlockSet::showNodes()
{
    for (int i = 0; i < m_nodes.size(); ++i)
        showNodeAt(i);
}

void BlockSet::editStartPos(int i, const QString &text)
{
    if (!isRow(i))
        return;
    Node &n = m_nodes[i];
    n.startPos = text;
    // The typed text stays on display as entered; a pending text would replace it at the next
    // read.
    n.startPosPending = false;
    if (text.startsWith(QLatin1Char('R'), Qt::CaseInsensitive)) {
        n.relative = true;
        const double v = NumberText::toDouble(QStringView(text).mid(1));
        // eV and keV are proportional, so the offset can be converted alone: "R0.02" in keV lies
        // 20 eV above the edge.
        if (m_unit == UnitEV || m_unit == UnitKeV)
            n.startEv = m_edgeEv + toKeVWithD(m_unit, v, latticeSpacing()) * 1000;
        else // in Å and deg the offset is a difference of the shown quantity
            n.startEv = toKeVWithD(m_unit, unitValueWithD(m_unit, m_edgeEv, latticeSpacing()) + v,
                                   latticeSpacing()) *
                        1000;
    } else {
        n.relative = false;
        n.startEv = toKeVWithD(m_unit, NumberText::toDouble(text), latticeSpacing()) * 1000;
    }
    notify(i);
    startPosUpdated(i);
}

void BlockSet::editPoints(int i, const QString &text)
{
    if (!isRow(i))
        return;
    if (m_nodes.at(i).points != text) {
        m_nodes[i].points = text;
        notify(i);
    }
    pointsUpdated(i);
}

void BlockSet::editDelta(int i, const QString &text)
{
    if (!isRow(i))
        return;
    if (m_nodes.at(i).delta != text) {
        m_nodes[i].delta = text;
        notify(i);
    }
    deltaUpdated(i);
}

void BlockSet::setStartPosText(int i, const QString &text)
{
    if (isRow(i) && text != startPosOf(i))
        editStartPos(i, text);
}

void BlockSet::setPointsText(int i, const QString &text)
{
    if (isRow(i) && text != m_nodes.at(i).points)
        editPoints(i, text);
}

void BlockSet::setDeltaText(int i, const QString &text)
{
    if (isRow(i) && text != m_nodes.at(i).delta)
        editDelta(i, text);
}

void BlockSet::setTypedText(int i, Column c, const QString &text)
{
    if (!isRow(i))
        return;
    // A pending position text is made first, so that the comparison sees what is shown and the
    // typed text is not overwritten later. startEv keeps its value until the edit is finished.
    if (c == Column::StartPos)
        startPosOf(i);
    Node &n = m_nodes[i];
    QString &field = c == Column::StartPos ? n.startPos : c == Column::Points ? n.points : n.delta;
    if (field == text)
        return;
    field = text;
    notify(i);
}

void BlockSet::setPointsKeepingChain(int i, const QString &text)
{
    if (!isRow(i))
        return;
    // The chain could alter what was typed: width 200 with 3 points gives a delta rounded up to
    // 66.6667, which truncates back to 2 points. Storing both texts directly keeps the 3.
    setTypedText(i, Column::Points, text);
    const int p = points(i);
    const QString d = formatDelta(width(i) / p);
    setTypedText(i, Column::Delta, d);
}

void BlockSet::startPosUpdated(int idx)
{
    if (m_count == 0 || idx < 0 || idx > m_count)
        return;
    // A node is the start of block idx and the end of block idx - 1, so moving it changes both
    // widths. Node 0 has no block before it and the end node none after it.
    if (idx < m_count)
        pointsUpdated(idx);
    if (idx > 0)
        pointsUpdated(idx - 1);
}

void BlockSet::pointsUpdated(int idx)
{
    if (!isRow(idx))
        return;
    const int p = points(idx);
    // An unreadable text also counts as 0 points; the delta then stays as it is.
    if (p == 0)
        return;
    if (m_depth >= maxChainDepth) {
        qCWarning(lcBlocks) << "points/delta of block" << idx << "did not settle";
        warned();
        return;
    }
    // Both directions of the chain share this counter, which is back at its former value once the
    // nested calls return.
    ++m_depth;
    setDeltaAt(idx, width(idx) / p);
    --m_depth;
}

void BlockSet::deltaUpdated(int idx)
{
    if (!isRow(idx))
        return;
    const double d = delta(idx);
    if (d == 0)
        return;
    if (m_depth >= maxChainDepth) {
        qCWarning(lcBlocks) << "points/delta of block" << idx << "did not settle";
        warned();
        return;
    }
    ++m_depth;
    // A delta that does not divide the width is adjusted to whole points: width 100 with delta 3
    // gives 33 points, whose own delta is about 3.0303, and that gives 33 again.
    setPointsAt(idx, truncatedPoints(width(idx) / d));
    --m_depth;
}

#include "schedule/oneblocks.h"

#include "elements/xraydatabase.h"
#include "schedule/oneblock.h"

#include <QGridLayout>
#include <QLoggingCategory>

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
    const aAtom cu = xrayDataBase.atomBySymbol(QStringLiteral("Cu"));
    const double keV = cu.edges.isEmpty() ? cu.edgeE[0] : cu.edges.first().energy;
    return keV * 1000;
}
} // namespace

OneBlocks::OneBlocks(QWidget *parent)
    : QFrame(parent)
{
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setHorizontalSpacing(3);
}

void OneBlocks::build(int maxBlocks)
{
    for (OneBlock *row : std::as_const(m_rows)) {
        if (!row)
            continue;
        m_layout->removeWidget(row);
        row->hide();
        row->disconnect(this);
        row->deleteLater();
    }
    m_rows.clear();
    m_nodes.clear();

    m_edgeEv = copperKEdgeEv();
    m_maxBlocks = qMax(0, maxBlocks);
    m_count = 0;
    m_unit = 0;
    Node fresh;
    fresh.edgeEv = m_edgeEv;
    fresh.unit = m_unit;
    m_nodes.fill(fresh, m_maxBlocks + 1);
    m_nodes.first().labels = true; // row 0 carries the column titles
    m_rows.fill(nullptr, m_maxBlocks + 1);
}

const QList<OneBlock *> &OneBlocks::rows() const
{
    // Making a row changes nothing a reader can see; it only gives the values a widget.
    auto *self = const_cast<OneBlocks *>(this);
    for (int i = 0; i < m_rows.size(); ++i)
        self->makeRow(i);
    return m_rows;
}

OneBlock *OneBlocks::row(int i) const
{
    return const_cast<OneBlocks *>(this)->makeRow(i);
}

OneBlock *OneBlocks::makeRow(int i)
{
    if (i < 0 || i >= m_rows.size())
        return nullptr;
    if (OneBlock *made = m_rows.at(i))
        return made;
    const Node n = m_nodes.at(i);
    auto *row = new OneBlock(this, n.fieldsEnabled ? 1 : 2);
    row->setRelative(n.relative);
    row->setStartEv(n.startEv);
    row->setEdgeEv(n.edgeEv);
    row->setUnit(n.unit);
    row->restoreTexts(n.startPos, n.points, n.delta);
    if (n.labels)
        row->setLabelsVisible(true);
    m_layout->addWidget(row, 0, i);
    connect(row, &OneBlock::newStartPos, this, &OneBlocks::noticedNewStartPos);
    connect(row, &OneBlock::newPoints, this, &OneBlocks::noticedNewPoints);
    connect(row, &OneBlock::newDelta, this, &OneBlocks::noticedNewDelta);
    // A child added to a set on screen stays hidden unless shown.
    row->setVisible(n.visible);
    m_rows[i] = row;
    return row;
}

void OneBlocks::makeShownRows(int last)
{
    last = qMin(last, int(m_rows.size()) - 1);
    for (int i = 0; i <= last; ++i) {
        if (!m_rows.at(i) && m_nodes.at(i).visible)
            makeRow(i);
    }
}

void OneBlocks::setVisible(bool visible)
{
    // Made first, so that they are shown with the set.
    if (visible)
        makeShownRows(m_count);
    QFrame::setVisible(visible);
}

void OneBlocks::showEvent(QShowEvent *event)
{
    // A set shown through its parent alone, or before its count was set, makes its rows now.
    makeShownRows(rowCount() - 1);
    QFrame::showEvent(event);
}

double OneBlocks::startEvAt(int i) const
{
    const OneBlock *row = m_rows.at(i);
    return row ? row->startEv() : m_nodes.at(i).startEv;
}

int OneBlocks::pointsAt(int i) const
{
    const OneBlock *row = m_rows.at(i);
    return row ? row->points() : OneBlock::readPoints(m_nodes.at(i).points);
}

double OneBlocks::deltaAt(int i) const
{
    const OneBlock *row = m_rows.at(i);
    return row ? row->delta() : OneBlock::readDelta(m_nodes.at(i).delta);
}

void OneBlocks::setPointsAt(int i, int n)
{
    if (OneBlock *row = m_rows.at(i)) {
        row->setPoints(n); // newPoints() brings us to pointsUpdated(i)
        return;
    }
    const QString text = OneBlock::formatPoints(n);
    if (text == m_nodes.at(i).points)
        return;
    m_nodes[i].points = text;
    pointsUpdated(i);
}

void OneBlocks::setDeltaAt(int i, double x)
{
    if (OneBlock *row = m_rows.at(i)) {
        row->setDelta(x); // newDelta() brings us to deltaUpdated(i)
        return;
    }
    const QString text = OneBlock::formatDelta(x);
    if (text == m_nodes.at(i).delta)
        return;
    m_nodes[i].delta = text;
    deltaUpdated(i);
}

void OneBlocks::setStartTextAt(int i, const QString &text)
{
    if (OneBlock *row = m_rows.at(i)) {
        row->setStartText(text);
        return;
    }
    Node &n = m_nodes[i];
    OneBlock::readEvText(text, n.edgeEv, &n.relative, &n.startEv);
    n.startPos = OneBlock::nodeText(n.unit, n.relative, n.startEv, n.edgeEv);
}

void OneBlocks::showNodeAt(int i)
{
    if (OneBlock *row = m_rows.at(i)) {
        row->showNode();
        return;
    }
    Node &n = m_nodes[i];
    n.startPos = OneBlock::nodeText(n.unit, n.relative, n.startEv, n.edgeEv);
}

void OneBlocks::setRowState(int i, bool visible, int kind, bool labels)
{
    if (OneBlock *row = m_rows.at(i)) {
        row->setVisible(visible);
        row->setKind(kind);
        if (labels)
            row->setLabelsVisible(true);
        return;
    }
    Node &n = m_nodes[i];
    n.visible = visible;
    n.labels = kind == 0 || labels;
    n.fieldsEnabled = kind != 2;
}

void OneBlocks::setUnit(int u)
{
    m_unit = u;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (OneBlock *row = m_rows.at(i))
            row->setUnit(u);
        else
            m_nodes[i].unit = u;
        showNodeAt(i);
    }
    for (int i = 0; i < m_count; ++i) {
        const int p = pointsAt(i);
        if (p != 0)
            setDeltaAt(i, width(i) / p);
    }
}

void OneBlocks::setCount(int n)
{
    if (m_rows.isEmpty())
        return;
    if (n < 0 || n > m_maxBlocks) {
        qCWarning(lcBlocks) << "block count" << n << "clamped to 0 ..." << m_maxBlocks;
        n = qBound(0, n, m_maxBlocks);
    }
    m_count = n;
    for (int i = 1; i < m_rows.size(); ++i)
        setRowState(i, i < n, 1, false);
    setRowState(n, true, 2, n == 0); // row 0 keeps the column titles
    if (!isHidden())
        makeShownRows(n);
}

void OneBlocks::setEdge(double eV)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (OneBlock *row = m_rows.at(i)) {
            row->setStartEv(row->startEv() - row->edgeEv() + eV);
            row->setEdgeEv(eV);
        } else {
            Node &n = m_nodes[i];
            n.startEv = n.startEv - n.edgeEv + eV;
            n.edgeEv = eV;
        }
        showNodeAt(i);
    }
    m_edgeEv = eV;
}

void OneBlocks::setBlocks(int n, const QStringList &starts, const QList<int> &points,
                          const QList<double> &deltas)
{
    const int keptUnit = m_unit;
    setUnit(0);
    setCount(n);
    const int rows = rowCount();
    for (int i = 0; i < starts.size() && i < rows; ++i)
        setStartTextAt(i, starts.at(i));
    for (int i = 0; i < points.size() && i < rows; ++i) {
        setPointsAt(i, points.at(i));
        if (points.at(i) != 0)
            setDeltaAt(i, width(i) / points.at(i));
    }
    for (int i = 0; i < deltas.size() && i < rows; ++i) {
        setDeltaAt(i, deltas.at(i));
        if (deltas.at(i) != 0)
            setPointsAt(i, truncatedPoints(width(i) / deltas.at(i)));
    }
    setUnit(keptUnit);
}

double OneBlocks::width(int i) const
{
    if (i < 0 || i >= m_count || i + 1 >= m_rows.size())
        return 0;
    return OneBlock::unitValue(m_unit, startEvAt(i + 1)) -
           OneBlock::unitValue(m_unit, startEvAt(i));
}

void OneBlocks::setRelative(bool relative)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (OneBlock *row = m_rows.at(i))
            row->setRelative(relative);
        else
            m_nodes[i].relative = relative;
        showNodeAt(i);
    }
}

void OneBlocks::showNodes()
{
    for (int i = 0; i < m_rows.size(); ++i)
        showNodeAt(i);
}

int OneBlocks::indexOfSender() const
{
    return m_rows.indexOf(qobject_cast<OneBlock *>(sender()));
}

void OneBlocks::noticedNewStartPos()
{
    const int k = indexOfSender();
    if (k >= 0)
        startPosUpdated(k);
}

void OneBlocks::noticedNewPoints()
{
    const int k = indexOfSender();
    if (k >= 0)
        pointsUpdated(k);
}

void OneBlocks::noticedNewDelta()
{
    const int k = indexOfSender();
    if (k >= 0)
        deltaUpdated(k);
}

void OneBlocks::startPosUpdated(int idx)
{
    if (m_count == 0 || idx < 0 || idx > m_count)
        return;
    if (idx < m_count)
        pointsUpdated(idx);
    if (idx > 0)
        pointsUpdated(idx - 1);
}

void OneBlocks::pointsUpdated(int idx)
{
    if (idx < 0 || idx >= m_rows.size())
        return;
    const int p = pointsAt(idx);
    if (p == 0)
        return;
    if (m_depth >= maxChainDepth) {
        qCWarning(lcBlocks) << "points/delta of block" << idx << "did not settle";
        return;
    }
    ++m_depth;
    setDeltaAt(idx, width(idx) / p);
    --m_depth;
}

void OneBlocks::deltaUpdated(int idx)
{
    if (idx < 0 || idx >= m_rows.size())
        return;
    const double d = deltaAt(idx);
    if (d == 0)
        return;
    if (m_depth >= maxChainDepth) {
        qCWarning(lcBlocks) << "points/delta of block" << idx << "did not settle";
        return;
    }
    ++m_depth;
    setPointsAt(idx, truncatedPoints(width(idx) / d));
    --m_depth;
}

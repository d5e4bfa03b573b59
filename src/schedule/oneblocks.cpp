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

OneBlocks::OneBlocks(QWidget *parent) : QFrame(parent)
{
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setHorizontalSpacing(3);
}

void OneBlocks::build(int maxBlocks)
{
    for (OneBlock *row : std::as_const(m_rows)) {
        m_layout->removeWidget(row);
        row->hide();
        row->disconnect(this);
        row->deleteLater();
    }
    m_rows.clear();

    m_edgeEv = copperKEdgeEv();
    m_maxBlocks = qMax(0, maxBlocks);
    m_count = 0;
    m_unit = 0;
    for (int i = 0; i <= m_maxBlocks; ++i) {
        auto *row = new OneBlock(this, 1);
        row->setRelative(false);
        row->setStartEv(0);
        row->setEdgeEv(m_edgeEv);
        row->setUnit(m_unit);
        m_layout->addWidget(row, 0, i);
        connect(row, &OneBlock::newStartPos, this, &OneBlocks::noticedNewStartPos);
        connect(row, &OneBlock::newPoints, this, &OneBlocks::noticedNewPoints);
        connect(row, &OneBlock::newDelta, this, &OneBlocks::noticedNewDelta);
        m_rows.append(row);
    }
    m_rows.first()->setKind(0);
}

void OneBlocks::setUnit(int u)
{
    m_unit = u;
    for (OneBlock *row : std::as_const(m_rows)) {
        row->setUnit(u);
        row->showNode();
    }
    for (int i = 0; i < m_count; ++i) {
        const int p = m_rows.at(i)->points();
        if (p != 0)
            m_rows.at(i)->setDelta(width(i) / p);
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
    for (int i = 1; i < m_rows.size(); ++i) {
        m_rows.at(i)->setVisible(i < n);
        m_rows.at(i)->setKind(1);
    }
    OneBlock *end = m_rows.at(n);
    end->setVisible(true);
    end->setKind(2);
    if (n == 0)
        end->setLabelsVisible(true); // row 0 keeps the column titles
}

void OneBlocks::setEdge(double eV)
{
    for (OneBlock *row : std::as_const(m_rows)) {
        row->setStartEv(row->startEv() - row->edgeEv() + eV);
        row->setEdgeEv(eV);
        row->showNode();
    }
    m_edgeEv = eV;
}

void OneBlocks::setBlocks(int n, const QStringList &starts, const QList<int> &points,
                          const QList<double> &deltas)
{
    const int keptUnit = m_unit;
    setUnit(0);
    setCount(n);
    for (int i = 0; i < starts.size() && i < m_rows.size(); ++i)
        m_rows.at(i)->setStartText(starts.at(i));
    for (int i = 0; i < points.size() && i < m_rows.size(); ++i) {
        m_rows.at(i)->setPoints(points.at(i));
        if (points.at(i) != 0)
            m_rows.at(i)->setDelta(width(i) / points.at(i));
    }
    for (int i = 0; i < deltas.size() && i < m_rows.size(); ++i) {
        m_rows.at(i)->setDelta(deltas.at(i));
        if (deltas.at(i) != 0)
            m_rows.at(i)->setPoints(truncatedPoints(width(i) / deltas.at(i)));
    }
    setUnit(keptUnit);
}

double OneBlocks::width(int i) const
{
    if (i < 0 || i >= m_count || i + 1 >= m_rows.size())
        return 0;
    return OneBlock::unitValue(m_unit, m_rows.at(i + 1)->startEv())
            - OneBlock::unitValue(m_unit, m_rows.at(i)->startEv());
}

void OneBlocks::setRelative(bool relative)
{
    for (OneBlock *row : std::as_const(m_rows)) {
        row->setRelative(relative);
        row->showNode();
    }
}

void OneBlocks::showNodes()
{
    for (OneBlock *row : std::as_const(m_rows))
        row->showNode();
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
    OneBlock *row = this->row(idx);
    if (!row)
        return;
    const int p = row->points();
    if (p == 0)
        return;
    if (m_depth >= maxChainDepth) {
        qCWarning(lcBlocks) << "points/delta of block" << idx << "did not settle";
        return;
    }
    ++m_depth;
    row->setDelta(width(idx) / p);
    --m_depth;
}

void OneBlocks::deltaUpdated(int idx)
{
    OneBlock *row = this->row(idx);
    if (!row)
        return;
    const double d = row->delta();
    if (d == 0)
        return;
    if (m_depth >= maxChainDepth) {
        qCWarning(lcBlocks) << "points/delta of block" << idx << "did not settle";
        return;
    }
    ++m_depth;
    row->setPoints(truncatedPoints(width(idx) / d));
    --m_depth;
}

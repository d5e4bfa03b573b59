/*
 * Lays out the nodes of a BlockSet as OneBlock editors side by side and makes an editor only when
 * it is needed. m_rows holds one slot per node, null until makeRow fills it on behalf of row(),
 * refresh, setVisible or showEvent. Changes in the set arrive through refresh, by callback for an
 * own set and by the owner's call for a given one.
 */
#include "schedule/oneblocks.h"

#include "schedule/blockset.h"
#include "schedule/oneblock.h"

#include <QGridLayout>

OneBlocks::OneBlocks(QWidget *parent)
    : QFrame(parent)
    , m_own(std::make_unique<BlockSet>(10))
    , m_set(m_own.get())
{
    m_set->changed = [this](int row) { refresh(row); };
    init();
}

OneBlocks::OneBlocks(BlockSet *set, QWidget *parent)
    : QFrame(parent)
    , m_set(set)
{
    init();
}

OneBlocks::~OneBlocks()
{
    // m_own is destroyed after this body; with the callback cleared it can no longer call refresh
    // on an object being taken down.
    if (m_own)
        m_own->changed = nullptr;
}

void OneBlocks::init()
{
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setHorizontalSpacing(3);
    m_rows.fill(nullptr, m_set->rowCount());
}

// count() is also the index of the end node: with 2 blocks, rows 0, 1 and 2 are shown.
bool OneBlocks::rowShown(int i) const
{
    // Row 0 carries the column titles and stays; the end node is shown with the blocks.
    return i == 0 || i <= m_set->count();
}

void OneBlocks::applyRowState(int i)
{
    OneBlock *row = m_rows.at(i);
    if (!row)
        return;
    row->setVisible(rowShown(i));
    row->setFieldsEnabled(i != m_set->count());
}

// Const for callers, though asking for an unmade row adds a widget.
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
    auto *row = new OneBlock(m_set, i, this);
    row->setLabelsVisible(i == 0);
    m_layout->addWidget(row, 0, i);
    m_rows[i] = row;
    // A child added to a set on screen stays hidden unless shown.
    applyRowState(i);
    return row;
}

void OneBlocks::makeShownRows()
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (!m_rows.at(i) && rowShown(i))
            makeRow(i);
    }
}

void OneBlocks::refresh(int row)
{
    // An unmade row needs nothing here, since the OneBlock constructor reads the set's texts.
    if (row >= 0) {
        if (OneBlock *made = m_rows.value(row))
            made->refresh();
        return;
    }
    // Pointers handed out earlier by row() or madeRow() are invalid after this.
    if (m_rows.size() != m_set->rowCount()) {
        for (OneBlock *r : std::as_const(m_rows))
            delete r;
        m_rows.fill(nullptr, m_set->rowCount());
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        if (OneBlock *made = m_rows.at(i)) {
            made->refresh();
            applyRowState(i);
        }
    }
    // A hidden set makes no rows here; setVisible or showEvent makes them when it is shown.
    if (!isHidden())
        makeShownRows();
}

void OneBlocks::setVisible(bool visible)
{
    // Made first, so that they are shown with the set.
    if (visible)
        makeShownRows();
    QFrame::setVisible(visible);
}

void OneBlocks::showEvent(QShowEvent *event)
{
    // A set shown through its parent alone makes its rows now.
    makeShownRows();
    QFrame::showEvent(event);
}

int OneBlocks::count() const
{
    return m_set->count();
}

int OneBlocks::unit() const
{
    return m_set->unit();
}

double OneBlocks::edgeEv() const
{
    return m_set->edgeEv();
}

int OneBlocks::rowCount() const
{
    return m_set->rowCount();
}

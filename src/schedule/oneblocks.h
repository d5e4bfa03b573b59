#pragma once

#include <QFrame>
#include <QList>

#include <memory>

class BlockSet;
class QGridLayout;
class OneBlock;

// The editor of one block set: its node rows 0 .. maxBlocks laid out left to right, showing
// the BlockSet they edit. Most rows are never shown (a quick scan has one block, and one of a
// line's two sets is hidden), so a row's widget is made only when the row is shown or asked
// for through row().
class OneBlocks : public QFrame
{
    Q_OBJECT
public:
    // Shows a set of its own (maxBlocks 10), which it refreshes itself.
    explicit OneBlocks(QWidget *parent = nullptr);
    // Shows the given set; its owner calls refresh() when the set changes.
    explicit OneBlocks(BlockSet *set, QWidget *parent = nullptr);
    ~OneBlocks() override;

    BlockSet *blockSet() const { return m_set; }
    // The set's, for short.
    int count() const;
    int unit() const;
    double edgeEv() const;
    int rowCount() const;
    // Makes the row it returns; null outside 0 .. maxBlocks.
    OneBlock *row(int i) const;
    // Row i if its widget is made, else null.
    OneBlock *madeRow(int i) const { return m_rows.value(i); }

    // Shows what the set holds now; row -1: every row, their number and their states.
    void refresh(int row = -1);

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void init();
    OneBlock *makeRow(int i);
    void applyRowState(int i);
    bool rowShown(int i) const;
    // Makes the visible rows.
    void makeShownRows();

    std::unique_ptr<BlockSet> m_own;
    BlockSet *m_set = nullptr;
    QGridLayout *m_layout = nullptr;
    QList<OneBlock *> m_rows; // null until made
};

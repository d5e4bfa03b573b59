#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

class QGridLayout;
class OneBlock;

// One block set: the chain of node rows 0 .. maxBlocks laid out left to right. Block i runs
// from node i to node i+1; node count() is the end node. Points and deltas are kept
// consistent with the positions, each derived value being treated once more as an edit until
// the texts settle.
//
// Most rows of a set are never shown (a quick scan has one block, and one of a line's two sets
// is hidden), so a row's widget is made only when the row is shown or asked for through row()
// or rows(). Until then the set keeps the row's values and treats them exactly as the row
// would.
class OneBlocks : public QFrame
{
    Q_OBJECT
public:
    explicit OneBlocks(QWidget *parent = nullptr);

    // Replaces the rows by maxBlocks + 1 fresh ones; edge = copper K, unit eV.
    void build(int maxBlocks);

    int maxBlocks() const { return m_maxBlocks; }
    int count() const { return m_count; }
    int unit() const { return m_unit; }
    double edgeEv() const { return m_edgeEv; }
    // maxBlocks() + 1, whether the rows are made yet or not.
    int rowCount() const { return int(m_nodes.size()); }
    // Both make the rows they return (all of them for rows()); null outside 0 .. maxBlocks.
    const QList<OneBlock *> &rows() const;
    OneBlock *row(int i) const;

    void setUnit(int u);
    // Counts outside 0 .. maxBlocks are clamped to that range.
    void setCount(int n);
    // Every node keeps its distance from the edge.
    void setEdge(double eV);
    // Positions are texts in eV as OneBlock::setStartText reads them.
    void setBlocks(int n, const QStringList &starts, const QList<int> &points,
                   const QList<double> &deltas);
    // Width of block i in the display unit; 0 for i outside 0 .. count-1.
    double width(int i) const;

    // Display of every row (shown or hidden), positions unchanged.
    void setRelative(bool relative);
    void showNodes();

    void setVisible(bool visible) override;

public slots:
    void noticedNewStartPos();
    void noticedNewPoints();
    void noticedNewDelta();
    void startPosUpdated(int idx);
    void pointsUpdated(int idx);
    void deltaUpdated(int idx);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // A row's state while it has no widget, as OneBlock holds it.
    struct Node
    {
        int unit = 0;
        bool relative = false;
        double startEv = 0;
        double edgeEv = 0;
        QString startPos;
        QString points;
        QString delta;
        bool visible = true;
        bool labels = false;
        bool fieldsEnabled = true;
    };

    int indexOfSender() const;
    OneBlock *makeRow(int i);
    // Makes the visible rows among 0 .. last.
    void makeShownRows(int last);

    // Row i, made or not; the setters react as OneBlock's do (points and delta re-enter the
    // chain when their text changes).
    double startEvAt(int i) const;
    int pointsAt(int i) const;
    double deltaAt(int i) const;
    void setPointsAt(int i, int n);
    void setDeltaAt(int i, double x);
    void setStartTextAt(int i, const QString &text);
    void showNodeAt(int i);
    // Kind as OneBlock::setKind; labels shows the titles whatever the kind.
    void setRowState(int i, bool visible, int kind, bool labels);

    QGridLayout *m_layout = nullptr;
    mutable QList<OneBlock *> m_rows; // null until made
    QList<Node> m_nodes;              // the values of the rows not made yet
    int m_maxBlocks = 0;
    int m_count = 0;
    int m_unit = 0;
    double m_edgeEv = 0;
    int m_depth = 0; // nesting of the points/delta chain, bounded against runaway inputs
};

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
    const QList<OneBlock *> &rows() const { return m_rows; }
    OneBlock *row(int i) const { return m_rows.value(i, nullptr); }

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

public slots:
    void noticedNewStartPos();
    void noticedNewPoints();
    void noticedNewDelta();
    void startPosUpdated(int idx);
    void pointsUpdated(int idx);
    void deltaUpdated(int idx);

private:
    int indexOfSender() const;

    QGridLayout *m_layout = nullptr;
    QList<OneBlock *> m_rows;
    int m_maxBlocks = 0;
    int m_count = 0;
    int m_unit = 0;
    double m_edgeEv = 0;
    int m_depth = 0; // nesting of the points/delta chain, bounded against runaway inputs
};

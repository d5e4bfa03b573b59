#pragma once

#include "core/numbertext.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// One block set of a schedule line, without widgets: the chain of nodes 0 .. maxBlocks. Block i
// runs from node i to node i+1; node count() is the end node. Positions are kept in eV and shown
// in the set's unit, absolute or relative to the edge ("R" notation). Points and deltas are kept
// consistent with the positions, each derived value being treated once more as an edit until the
// texts settle.
class BlockSet
{
public:
    // What a text field of a node shows.
    enum class Column { StartPos, Points, Delta };

    // maxBlocks + 1 nodes; edge = copper K, unit eV, count 0, every text empty.
    explicit BlockSet(int maxBlocks = 10);

    int maxBlocks() const { return m_maxBlocks; }
    int count() const { return m_count; }
    int unit() const { return m_unit; }
    double edgeEv() const { return m_edgeEv; }
    // Lattice spacing (A) of the crystal the set's angles are converted with: its line's own
    // once the line has chosen one, the shared units.d before.
    double latticeSpacing() const;
    // Positions stay in eV; the angles shown follow at the next redisplay.
    void setLatticeSpacing(double d) { m_d = d; }
    int rowCount() const { return int(m_nodes.size()); }
    bool isRow(int i) const { return i >= 0 && i < m_nodes.size(); }

    // Node i; 0 / empty outside 0 .. maxBlocks.
    double startEv(int i) const { return isRow(i) ? m_nodes.at(i).startEv : 0; }
    // Start of node i in the set's unit.
    double startInUnit(int i) const;
    bool isRelative(int i) const { return isRow(i) && m_nodes.at(i).relative; }
    QString text(int i, Column c) const;
    QString startPosText(int i) const { return text(i, Column::StartPos); }
    QString pointsText(int i) const { return text(i, Column::Points); }
    QString deltaText(int i) const { return text(i, Column::Delta); }
    int points(int i) const { return readPoints(pointsText(i)); }
    double delta(int i) const { return readDelta(deltaText(i)); }

    void setUnit(int u);
    // Counts outside 0 .. maxBlocks are clamped to that range.
    void setCount(int n);
    // Every node keeps its distance from the edge.
    void setEdge(double eV);
    // Positions are texts in eV as setStartText reads them.
    void setBlocks(int n, const QStringList &starts, const QList<int> &points,
                   const QList<double> &deltas);
    // Width of block i in the display unit; 0 for i outside 0 .. count-1.
    double width(int i) const;

    // Display of every node, positions unchanged.
    void setRelative(bool relative);
    void showNodes();

    // Position from a text in eV: "R"/"r" + offset from the edge, or an absolute energy; the
    // node is redisplayed and nothing else follows.
    void setStartText(int i, const QString &text);

    // The operator finished editing a field with this text: positions are read in the set's
    // unit, and the points/delta chain follows. Every call reacts, changed text or not.
    void editStartPos(int i, const QString &text);
    void editPoints(int i, const QString &text);
    void editDelta(int i, const QString &text);
    // As the edits, but only when the text differs from the one shown (reading a schedule).
    void setStartPosText(int i, const QString &text);
    void setPointsText(int i, const QString &text);
    void setDeltaText(int i, const QString &text);
    // A text typed but not yet finished: kept as it is, nothing follows.
    void setTypedText(int i, Column c, const QString &text);
    // Points of block i without the chain, and its delta from points and width.
    void setPointsKeepingChain(int i, const QString &text);

    // The field formats.
    // Angles with lattice spacing d (A).
    static QString nodeText(int unit, bool relative, double startEv, double edgeEv, double d);
    static void readEvText(const QString &text, double edgeEv, bool *relative, double *startEv);
    static QString formatPoints(int n) { return QString::number(n); }
    static QString formatDelta(double x) { return NumberText::number(x, 6); }
    static int readPoints(const QString &text) { return text.toInt(); }
    static double readDelta(const QString &text) { return NumberText::toDouble(text); }

    // Called after every change of what the set shows; row -1: more than one node, or the count.
    std::function<void(int row)> changed;

private:
    struct Node
    {
        bool relative = false;
        double startEv = 0;
        QString points;
        QString delta;
        // The position text is made when it is read: most nodes are redisplayed many times
        // while a line is read and never shown. What it shows is fixed when it is redisplayed.
        mutable QString startPos;
        mutable bool startPosPending = false;
        bool shownRelative = false;
        int shownUnit = 0;
        double shownStartEv = 0;
        double shownEdgeEv = 0;
        double shownD = 0; // the lattice spacing at that moment, for angles
    };
    const QString &startPosOf(int i) const;

    // What setBlocks() did to a set in one state is what it does to every set in that state:
    // each new line loads the same standard layout, and most records name it once more. A few
    // outcomes are kept, with the rows it reported, and replayed.
    struct Outcome;
    struct Recording
    {
        QList<int> rows;
        bool warned = false; // a chain did not settle or a count was clamped: not kept
    };
    void setBlocksStepByStep(int n, const QStringList &starts, const QList<int> &points,
                             const QList<double> &deltas);
    static bool sameNodes(const QList<Node> &a, const QList<Node> &b);
    void warned() const
    {
        if (m_recording)
            m_recording->warned = true;
    }

    void notify(int row) const
    {
        if (m_recording)
            m_recording->rows.append(row);
        if (changed)
            changed(row);
    }
    void setPointsAt(int i, int n);
    void setDeltaAt(int i, double x);
    void showNodeAt(int i);
    void startPosUpdated(int idx);
    void pointsUpdated(int idx);
    void deltaUpdated(int idx);

    QList<Node> m_nodes;
    int m_maxBlocks = 0;
    int m_count = 0;
    int m_unit = 0;
    double m_edgeEv = 0;
    double m_d = 0;  // 0: none chosen, the shared one applies
    int m_depth = 0; // nesting of the points/delta chain, bounded against runaway inputs
    Recording *m_recording = nullptr;
};

#pragma once

#include <QList>
#include <QStringList>

// One standard scan layout: node positions as texts in eV relative to the edge ("R" notation)
// and one delta (eV) per block; the points follow from the deltas when a block set loads it.
struct StdLayout
{
    int blocks = 0;
    QStringList nodes; // blocks + 1 entries
    QList<double> deltas;
};

// The three standard layouts (XAFS, XANES, EXAFS by StdBlockType index), for the quick
// (continuous) scan and for the step scan.
class StdBlocks
{
public:
    static constexpr int typeCount = 3;

    static bool isType(int idx) { return idx >= 0 && idx < typeCount; }
    // Empty layout (0 blocks) for an index that is not a standard type.
    static StdLayout quick(int idx);
    static StdLayout step(int idx);
};

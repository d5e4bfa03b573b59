#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Rules of a schedule line that need no widget: plain values in, the problems found out. The
// editor calls them from its check; the executor and the block-file reader use the same ones.
namespace LineRules {

// A holder beginning with '#' turns the line into a comment for every CSV reader.
bool holderLooksLikeComment(const QString &holder);

// The wire to the node carries Latin-1; any other character arrives as '?'.
bool fitsLatin1(const QString &text);

// Limits of what one block may ask of the node, well beyond the standard layouts (at most
// 4665 points, 300 s): more is a typing or file error, not a scan.
constexpr int maxPoints = 100000;
constexpr double maxSeconds = 2592000; // 30 days
constexpr double maxEnergyEv = 500000;

// "8679", "R-300", "r+50", "1.2e4": a number, optionally after "R". Unit-free.
bool isPositionText(const QString &text);

// One node of the blocks to run: its position as text (for the number test), its energy in eV,
// and the points text of the block that starts there (ignored for the end node).
struct Node
{
    QString positionText;
    double startEv = 0;
    QString pointsText;
};

struct BlockProblem
{
    enum Field { Start, End, Points, Time };
    int block = 0; // 0-based
    Field field = Start;
    QString message; // "Block 2: ...", translated
};

// Blocks 0 .. nodes.size()-2 as they would go to the node: positions shown in `unit` (0 eV,
// 1 keV, 2 A, 3 deg, angles with lattice spacing d in A), time of block i from timesText as the
// executor takes it. Every start and end must be a number giving a positive energy that the
// unit can express, start and end must differ, points must be 1 to maxPoints, the time above 0
// and at most maxSeconds.
QList<BlockProblem> checkBlocks(const QList<Node> &nodes, int unit, double d,
                                const QString &timesText);

// The times text alone, for `blocks` blocks: every part a block takes must be a number of
// seconds above 0 and at most maxSeconds (said once per part).
QList<BlockProblem> checkTimes(const QString &timesText, int blocks);

// The first node alone (where the monochromator goes first), for blocks the node lays out.
QList<BlockProblem> checkFirstNode(const Node &node, int unit, double d);

// Time of block i from a times text ("1, 1, 5, 10"): the last number holds for further blocks;
// ok is false for a part that is not a number (the executor then sends 0).
double timeAt(const QString &timesText, int i, bool *ok = nullptr);

} // namespace LineRules

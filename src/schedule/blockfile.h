#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class BlockSet;

// Block-definition files (".prm") and the recognition of 9809-format data files. Plain data in,
// plain data out: the schedule line applies what was read to its block sets and fields.
class BlockFile
{
public:
    // A block set holds at most this many blocks (the Blocks spin box maximum).
    static constexpr int maxBlocks = 10;

    // One block set as a file gives it, ready for BlockSet::setBlocks(count, starts, points, {}).
    struct SetData
    {
        bool hasCount = false;     // a "QN"/"SN" line was there; else keep the count held before
        int count = 0;             // within 1 .. maxBlocks
        bool countClamped = false; // the file's count was outside 1 .. maxBlocks
        QString countText;         // the count as written
        QStringList starts;        // node positions in eV, "R" + offset from the edge allowed
        QList<int> points;         // one per node line, the end node's 0 included
        QStringList times;         // seconds, as written; join with ", " for the kept times text
    };

    struct ReadResult
    {
        bool ok = false;
        QString error;        // why the file could not be read
        bool hasUnit = false; // a valid "U" line was there
        int unit = 0;         // display unit 0 eV, 1 keV, 2 A, 3 deg
        SetData quick;
        SetData step;
        QStringList messages; // what was done with values the line cannot take
    };

    // One block set to write: nodes 0 .. count in eV, points and times of blocks 0 .. count-1.
    struct SetRows
    {
        int unit = 0; // positions are written in this unit
        QList<double> nodesEv;
        QList<int> points;
        QList<double> times;
        double d = 0; // lattice spacing (A) for angles; 0: the shared one
    };

    struct Content
    {
        int shownBlocks = 0; // "N": the Blocks spin box
        int unit = 0;        // "U": the BlockUnit index
        SetRows shown;       // the set of the scan type shown, with the MeasTimes times
        int quickCount = 1;  // kept counts of the scan types
        SetRows quick;       // with the kept quick-scan times
        int stepCount = 4;
        SetRows step; // with the kept step-scan times
    };

    struct WriteResult
    {
        bool ok = false;
        QString fileName; // the path written: ".prm" added when the name had no suffix
        QString error;
    };

    enum class Kind9809 { No, Yes, Unreadable };

    // Positions of the written shape in degrees are converted with lattice spacing d (A; 0: the
    // shared one), that of the line the file is read into.
    static ReadResult read(const QString &fileName, int maxBlocks = 10, double d = 0);
    static WriteResult write(const QString &fileName, const Content &content);
    // Yes when the first line holds "9809"; Unreadable (with reason) when it cannot be opened.
    static Kind9809 check9809(const QString &fileName, QString *reason = nullptr);

    // What keeps one set of a file from running, empty when it can run. keptCount is the count
    // the set has when the file gives none; blocksToRun the blocks a run sends (0 outside a run,
    // where a set without node lines is fine: it keeps its blocks); positions are read against
    // edgeEv and checked in `unit` with lattice spacing d; timesText (null: not checked) gives
    // the times, as the executor takes them.
    static QStringList checkSet(const SetData &set, const QString &countKeyword, int keptCount,
                                int blocksToRun, double edgeEv, int unit, double d,
                                const QString &timesText);

    // Rows of a block set with the times of its blocks taken from a times text.
    static SetRows rowsOf(const BlockSet &set, const QString &timesText);
    // Time of block i from a times text ("1, 1, 5, 10"): the last number holds for further
    // blocks, a non-number is 0, no number at all is 1.
    static double timeAt(const QString &timesText, int i);
};

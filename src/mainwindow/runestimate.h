#pragma once

#include <QList>
#include <QString>

class ScheduleLine;

// Estimated duration of schedule lines, in seconds. The measurement itself comes from the
// line's times and points; the set-up around it from configurable overheads. Which moves a
// line makes depends on the line executed before it, decided as the executor decides it.
class RunEstimate
{
public:
    struct Overheads
    {
        double lineSetupSec = 15;  // commands, block set-up and the node's answers of one line
        double monoMoveSec = 20;   // "SetCurrentEnergy" until the node reports the end
        double holderMoveSec = 15; // "MoveSHolderTo" until the node reports the end
        double darkSec = 15;       // the 10 s dark measurement with its overhead

        // From EST_LINE_SETUP_TIME, EST_MONO_MOVE_TIME, EST_HOLDER_MOVE_TIME and
        // EST_DARK_TIME (seconds); a value that is not a number >= 0 keeps the default.
        static Overheads fromConfig();
        // A sentence for each EST_* value of the configuration that is not taken.
        static QStringList configProblems();
    };

    // Blocks the run measures: the layout of a standard set, else the Blocks value (bounded
    // by the rows the line has).
    static int blockCount(const ScheduleLine *line);
    // Quick scan: its measurement time; step scan: the sum of points x time per point.
    static double measurementSeconds(const ScheduleLine *line);
    static bool measuresDark(const ScheduleLine *line);
    static bool isChecked(const ScheduleLine *line);

    // One entry per line of the schedule, for a run that starts at line `from`: lines before
    // it and unchecked lines take 0. The first line run makes both moves.
    static QList<double> lineSeconds(const QList<ScheduleLine *> &lines, const Overheads &o,
                                     int from = 0);

    // "45 s", "12 min 05 s", "3 h 07 min".
    static QString duration(double seconds);
};

#pragma once

#include "elements/xraydatabase.h"
#include "exec/prompttype.h"

#include <QList>
#include <QString>

class ScheduleLine;

// The set-up a schedule line asks of the beamline, and what changes between the line executed
// last and the next one: the operator prompts and the two moves. The executor decides with it
// while it runs, and the pre-run report and the time estimate predict with it, so that a
// prediction cannot disagree with the run.
class SetupChange
{
public:
    struct State
    {
        bool valid = false; // false: nothing was executed before (every prompt, both moves)
        aAtom atom;
        int atomNumber = 0;
        int edge = 0;
        int hocMode = 0;    // position in hocModes
        int monoMode = 0;   // position in monoModes
        double startEv = 0; // first node of the line's current block set
        QString holder;     // HolderNo as typed ("1" and "01" differ)
    };

    // Everything the comparisons need, read from the line now.
    static State of(const ScheduleLine *line);
    static double startEvOf(const ScheduleLine *line);
    static QString holderOf(const ScheduleLine *line);

    // Prompts raised before `next` when `last` was executed before it, in the order the
    // executor raises them (gases, mirror, monochromator).
    static QList<PromptType> prompts(const State &next, const State &last);
    static bool monoMoves(const State &next, const State &last);
    static bool holderMoves(const State &next, const State &last);

    // Position in monoCrystals of the crystal the line uses: its MonoCrystal choice, or the
    // automatic one for "-"; -1 when no crystal is configured.
    static int crystalOf(const ScheduleLine *line);
};

/*
 * Condenses a schedule line into a snapshot of the set-up it needs and compares two snapshots to
 * find the prompts and moves between them. The comparisons read snapshots alone, so the line may
 * change after of() has run. A `last` with valid false makes each comparison report a change; the
 * valid flag of `next` is not looked at.
 */
#include "schedule/setupchange.h"

#include "core/optiontables.h"
#include "schedule/scheduleline.h"

SetupChange::State SetupChange::of(const ScheduleLine *line)
{
    State s;
    if (!line)
        return s;
    s.valid = true;
    s.atom = line->targetAtom();
    s.atomNumber = line->atomNumber();
    s.edge = line->edgeNo();
    const double edgeEv = line->edgeEnergyEv();
    s.hocMode = modeForEnergy(hocModes, defaultHocMode, edgeEv);
    s.monoMode = modeForEnergy(monoModes, defaultMonoMode, edgeEv);
    s.startEv = startEvOf(line);
    s.holder = holderOf(line);
    return s;
}

double SetupChange::startEvOf(const ScheduleLine *line)
{
    return line ? line->currentBlocks().startEv(0) : 0;
}

QString SetupChange::holderOf(const ScheduleLine *line)
{
    return line ? line->holderNo() : QString();
}

QList<PromptType> SetupChange::prompts(const State &next, const State &last)
{
    const bool first = !last.valid;
    QList<PromptType> raised;
    if (first || next.atomNumber != last.atomNumber || next.edge != last.edge)
        raised << ICGases;
    if (first || next.hocMode != last.hocMode)
        raised << HOCMMode;
    if (first || next.monoMode != last.monoMode)
        raised << MonoMode;
    return raised;
}

bool SetupChange::monoMoves(const State &next, const State &last)
{
    return !last.valid || next.startEv != last.startEv;
}

bool SetupChange::holderMoves(const State &next, const State &last)
{
    return !last.valid || next.holder != last.holder;
}

int SetupChange::crystalOf(const ScheduleLine *line)
{
    if (!line)
        return -1;
    const int idx = line->monoCrystal();
    // Choice 0 is the automatic entry, so choice 3 means position 2 in monoCrystals. An index of
    // -1 or one past the table falls through to the automatic crystal.
    if (idx > 0 && idx - 1 < monoCrystals.size())
        return idx - 1;
    return automaticCrystal(line->edgeEnergyEv());
}

#include "schedule/setupchange.h"

#include "core/optiontables.h"
#include "schedule/oneblock.h"
#include "schedule/oneblocks.h"
#include "schedule/scheduleedit.h"

#include <QComboBox>
#include <QLineEdit>

SetupChange::State SetupChange::of(const ScheduleEdit *line)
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

double SetupChange::startEvOf(const ScheduleEdit *line)
{
    const OneBlocks *blocks = line ? line->currentBlocks() : nullptr;
    const OneBlock *row = blocks ? blocks->row(0) : nullptr;
    return row ? row->startEv() : 0;
}

QString SetupChange::holderOf(const ScheduleEdit *line)
{
    const auto *w = line ? line->findChild<QLineEdit *>(QStringLiteral("HolderNo")) : nullptr;
    return w ? w->text() : QString();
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

int SetupChange::crystalOf(const ScheduleEdit *line)
{
    if (!line)
        return -1;
    const auto *box = line->findChild<QComboBox *>(QStringLiteral("MonoCrystal"));
    const int idx = box ? box->currentIndex() : 0;
    if (idx > 0 && idx - 1 < monoCrystals.size())
        return idx - 1;
    return automaticCrystal(line->edgeEnergyEv());
}

#include "schedule/stdblocks.h"

StdLayout StdBlocks::quick(int idx)
{
    switch (idx) {
    case 0: // XAFS
    case 2: // EXAFS
        return {1, {QStringLiteral("R-300"), QStringLiteral("R+1100")}, {0.3}};
    case 1: // XANES
        return {1, {QStringLiteral("R-300"), QStringLiteral("R+500")}, {0.3}};
    default:
        return {};
    }
}

StdLayout StdBlocks::step(int idx)
{
    const QStringList wide{QStringLiteral("R-300"), QStringLiteral("R-40"), QStringLiteral("R+50"),
                           QStringLiteral("R+500"), QStringLiteral("R+1100")};
    switch (idx) {
    case 0: // XAFS: fine steps across the edge
        return {4, wide, {6.5, 0.3, 2.5, 6.0}};
    case 1: // XANES: stops 500 eV above the edge
        return {3, wide.mid(0, 4), {6.5, 0.3, 10.0}};
    case 2: // EXAFS: coarser across the edge
        return {4, wide, {6.5, 1.0, 2.5, 6.0}};
    default:
        return {};
    }
}

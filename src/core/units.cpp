#include "core/units.h"

const UnitDef unitTable[4] = {
    {QStringLiteral("eV"), "% 8.2f"},
    {QStringLiteral("keV"), "% 8.5f"},
    {QStringLiteral("A"), "% 8.5f"},
    {QStringLiteral("deg"), "% 8.5f"},
};

Units units;

Units::Units(QObject *parent)
    : QObject(parent)
{
}

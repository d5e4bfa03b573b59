/*
 * Converts between energy, wavelength in Å and crystal angle in degrees, using wavelength = hc / E
 * and Bragg's law, wavelength = 2d sin(angle). unitValueWithD() starts from eV, while toKeVWithD()
 * leads back to keV, so a round trip changes the scale by 1000.
 */
#include "core/units.h"

#include <cmath>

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

double unitValueWithD(int u, double eV, double d)
{
    switch (u) {
    case 0:
        return eV;
    case 1:
        return eV / 1000;
    case 2:
        return units.hcKev / (eV / 1000);
    case 3: {
        // The sine of the Bragg angle. Above 1 no angle exists: with d = 3.13553 Å that happens
        // below about 1977 eV.
        const double x = units.hcKev / (eV / 1000) / (2 * d);
        if (std::abs(x) > 1)
            return -1;
        return std::asin(x) / units.pi * 180;
    }
    default:
        return 0;
    }
}

double toKeVWithD(int u, double v, double d)
{
    switch (u) {
    case 0:
        return v / 1000;
    case 1:
        return v;
    case 2:
        return units.hcKev / v;
    case 3:
        return units.hcKev / (2 * d * std::sin(v / 180 * units.pi));
    default:
        return 0;
    }
}

double energyInUnit(int u, double eV)
{
    // Reads units.d at each call, so a setD() changes later angle results and leaves the other
    // units alone.
    return unitValueWithD(u, eV, units.d);
}

double unitToKeV(int u, double v)
{
    return toKeVWithD(u, v, units.d);
}

#pragma once

#include <QObject>
#include <QString>

struct UnitDef
{
    QString name;
    const char *format; // printf-style display format
};

enum UnitNo { UnitEV = 0, UnitKeV = 1, UnitA = 2, UnitDeg = 3 };

// Unit numbers are positions in this table: 0 "eV", 1 "keV", 2 "A", 3 "deg".
extern const UnitDef unitTable[4];
constexpr int unitCount = 4;

class Units : public QObject
{
    Q_OBJECT
public:
    explicit Units(QObject *parent = nullptr);

    double dRef = 3.1355316; // reference lattice spacing, Å
    double pi = 3.141592653589793;
    double lightSpeed = 299792458.0;         // m/s
    double hbar = 1.05457266e-34;            // J s
    double h = 6.6260754426652935e-34;       // J s
    double e = 1.60217733e-19;               // C
    double me = 9.10938356e-31;              // kg
    double eps0 = 8.85418782e-12;            // F/m
    double hcEv = 12398.424360742056;        // eV Å
    double hcKev = 12.398424360742055;       // keV Å
    double hbar2mEv = 3.809986606798852;     // eV Å²
    double hbar2mKev = 0.003809986606798852; // keV Å²
    double d = 3.13553;                      // current crystal's lattice spacing, Å

public Q_SLOTS:
    void setD(double newD) { d = newD; }
};

extern Units units;

// Value of energy eV in unit u (0 eV, 1 keV, 2 A, 3 deg): angles with lattice spacing d (A),
// -1 for an energy the crystal cannot reach; 0 for any other unit.
double unitValueWithD(int u, double eV, double d);
// Energy in keV of value v given in unit u, angles with lattice spacing d; 0 for another unit.
double toKeVWithD(int u, double v, double d);
// The same with the shared lattice spacing units.d.
double energyInUnit(int u, double eV);
double unitToKeV(int u, double v);

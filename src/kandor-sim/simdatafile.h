#pragma once

#include <QList>
#include <QString>

// One scan block as measured: positions in eV, count time per point in seconds.
struct SimBlock
{
    double startEv = 0;
    double endEv = 0;
    int points = 0;
    double time = 1.0;
};

// What the node was told for one measurement.
struct SimMeasurement
{
    int atom = 0;   // atomic number; 0 = none selected
    QString symbol; // empty when the element table does not know the atom
    int edge = 0;   // 0..3: K, L1, L2, L3
    double edgeEv = 0;
    bool quick = false;
    int measMode = 0;
    int measType = 0; // standard set selected by SelectXafsMeasType; -1 = user blocks
    QString comment;
    QString givenName; // the file name as received
    QList<SimBlock> blocks;
    QList<double> times; // as set by SetMeasTime
    double darkTime = 0;
    int darkMode = 0;
    double quickTime = 0; // seconds, quick scans only
};

// Writes the simulated data file of one measurement into a folder. Only the file-name part of
// the given name is used, and an existing file is never replaced.
class SimDataFile
{
public:
    // The name inside the folder: the last path component of `given`, or a generated name when
    // that is empty, "." or "..".
    static QString baseName(const QString &given);
    // `name` with "_N" put before its suffix (N >= 1).
    static QString numberedName(const QString &name, int n);

    // False with the reason in `error`; on success `path` is the file written.
    static bool write(const QString &dir, const SimMeasurement &m, QString &path, QString &error);

    // The absorption of the simulated sample: a smooth edge at edgeEv with a weak fine structure.
    static double mu(double energyEv, double edgeEv);
};

#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct aEdge
{
    QString name;
    double energy = -1; // keV; -1 = the element has no such edge
    QString label;      // "Cu K"
};

struct aYield
{
    QString name;
    double value = -1;
};

struct aLine
{
    QString name;
    QString shell;      // "K", "L1", ...
    double energy = -1; // keV
    double rate = -1;   // relative intensity within the shell
};

struct aAtom
{
    aAtom();
    QString symbol;
    int number = -1;
    double weight = -1;
    double edgeE[5]; // K, L1, L2, L3, M1 in keV; -1 = none
    double coefC[5];
    double coefD[5];
    double lineE[7];    // Ka2, Ka1, Kb, La2, La1, Lb1, Lb2 in keV; -1 = not in the file
    QList<aEdge> edges; // slot i = edge number i; slot 4 never filled
    QList<aYield> yields;
    QList<QList<aLine>> lines; // list i = lines whose shell has edge number i
};

class XrayDataBase
{
public:
    XrayDataBase();

    // Reads a table of the element-file layout, replacing what was loaded before. False when
    // it cannot be opened: then "Cannot open [path]" has gone to the warning channel and the
    // loaded content is unchanged. Malformed lines never fail the load.
    bool readDataFile(const QString &path);
    // The committed element table, parsed when the program was built: the same records as
    // readDataFile() of that file, without reading or parsing anything.
    void loadBuiltIn();
    // Back to the state of a fresh object: nothing but the empty record under "" and 0.
    void clear();

    // The records stay where they are until the next load or clear(); an unknown number or
    // symbol gives a record of number -1.
    const aAtom &atomByNumber(int number) const;
    bool hasSymbol(const QString &symbol) const;
    const aAtom &atomBySymbol(const QString &symbol) const;
    const aAtom &findAtom(const QString &text) const;
    int edgeIndex(const QString &edgeName) const;
    int defaultEdge(const aAtom &atom, double limitEv) const;
    const QStringList &edgeNames() const { return m_edgeNames; }
    // Element records by atomic number, without the empty record under 0.
    int count() const { return m_byNumber.size() - (m_byNumber.contains(0) ? 1 : 0); }
    // Every record as loaded, the empty ones under 0 and "" included.
    const QMap<int, aAtom> &atomsByNumber() const { return m_byNumber; }
    const QMap<QString, aAtom> &atomsBySymbol() const { return m_bySymbol; }
    // Changes with every load and clear(): a reference to a record kept from before another
    // generation may point at nothing.
    int generation() const { return m_generation; }

private:
    QMap<int, aAtom> m_byNumber;
    QMap<QString, aAtom> m_bySymbol;
    QStringList m_edgeNames;
    int m_generation = 0;
};

extern XrayDataBase xrayDataBase;

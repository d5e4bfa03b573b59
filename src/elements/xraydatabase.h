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
    double energy = -1; // keV
    double rate = -1;   // relative intensity within the shell
};

struct aAtom
{
    aAtom();
    QString symbol;
    int number = -1;
    double weight = -1;
    double edgeE[5];  // K, L1, L2, L3, M1 in keV; -1 = none
    double coefC[5];
    double coefD[5];
    double lineE[7];  // Ka2, Ka1, Kb, La2, La1, Lb1, Lb2 in keV
    QList<aEdge> edges;        // slot i = edge number i; slot 4 never filled
    QList<aYield> yields;
    QList<QList<aLine>> lines; // list i = lines whose shell has edge number i
};

class XrayDataBase
{
public:
    XrayDataBase();

    // Reads a table of the element-file layout; false when it cannot be opened.
    bool readDataFile(const QString &path);
    void clear();

    aAtom atomByNumber(int number) const;
    bool hasSymbol(const QString &symbol) const;
    aAtom atomBySymbol(const QString &symbol) const;
    aAtom findAtom(const QString &text) const;
    int edgeIndex(const QString &edgeName) const;
    int defaultEdge(const aAtom &atom, double limitEv) const;
    const QStringList &edgeNames() const { return m_edgeNames; }
    int count() const { return m_byNumber.size(); }

private:
    QMap<int, aAtom> m_byNumber;
    QMap<QString, aAtom> m_bySymbol;
    QStringList m_edgeNames;
};

extern XrayDataBase xrayDataBase;

/*
 * Parses a comma-separated element table into one record per element, kept in a map by atomic
 * number and a map by symbol, and answers lookups from them. readDataFile() learns the meaning of
 * its named columns from "#,IDLINE" lines and applies them to the element lines further down, so a
 * definition has to stand above the elements that use it. Slots in the edge, yield and line lists
 * are numbered by position in m_edgeNames. Lookups hand out references into the maps, or to one
 * static record when nothing matches, so a reference into a map must not outlive the next load or
 * clear().
 */
#include "elements/xraydatabase.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(lcElements, "tolvane.elements")

XrayDataBase xrayDataBase;

namespace {

// Has to agree with the sizes of edgeE, coefC and coefD in aAtom. M1 has no entry in m_edgeNames,
// so only the fixed columns can fill slot 4.
constexpr int SlotCount = 5; // K, L1, L2, L3, M1

// Column of one "AE-<edge>" or "w-<edge>" cell; the index counts the comma-separated fields from
// 0.
struct EdgeDef
{
    QString edge;
    int column = -1;
};

// The two columns of one line come from separate cells, "E-K-Ka1" and "Rate-K-Ka1", in either
// order. A column stays -1 until its cell is seen, and a half-defined line is skipped for every
// element.
struct LineDef
{
    QString line;
    QString shell;
    int energyColumn = -1;
    int rateColumn = -1;
};

// Not-a-number cells, "=" included, read as 0. So do inf and nan, which toDouble would accept
// and which would otherwise travel on as edge energies.
double number(const QString &cell)
{
    // The file's mark for a missing value; most cells of the table are one, and toDouble
    // is slow to say no.
    if (cell.size() == 1 && cell.front() == u'=')
        return 0.0;
    bool ok = false;
    const double v = cell.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// number() gives 0 for a missing cell, so a 0 written in the table also ends up as -1, "none".
// Negative values pass unchanged.
double orNone(double v)
{
    return v == 0.0 ? -1.0 : v;
}

// Number 0 means "no element", as opposed to the -1 of a default-constructed record, which means
// "not in the table".
aAtom emptyRecord()
{
    aAtom atom;
    atom.number = 0;
    atom.weight = 0;
    return atom;
}

// Element lines may be shorter than the IDLINE line, and an undefined column is -1; both are
// refused here.
bool hasColumn(const QStringList &fields, int column)
{
    return column >= 0 && column < fields.size();
}

} // namespace

// The lists get all their slots at once, so that the reader can assign by edge number without
// checking sizes.
aAtom::aAtom()
{
    for (int k = 0; k < SlotCount; ++k) {
        edgeE[k] = -1;
        coefC[k] = -1;
        coefD[k] = -1;
    }
    for (double &e : lineE)
        e = -1;
    edges.resize(SlotCount);
    yields.resize(SlotCount);
    lines.resize(SlotCount);
}

// The order of these names defines the edge numbers: K is 0, L3 is 3.
XrayDataBase::XrayDataBase()
    : m_edgeNames{QStringLiteral("K"), QStringLiteral("L1"), QStringLiteral("L2"),
                  QStringLiteral("L3")}
{
    clear();
}

void XrayDataBase::clear()
{
    ++m_generation;
    m_byNumber.clear();
    m_bySymbol.clear();
    const aAtom empty = emptyRecord();
    // With the empty record in place, number 0 is found like a loaded element instead of ending at
    // unknownAtom().
    m_byNumber.insert(0, empty);
    m_bySymbol.insert(QString(), empty);
}

bool XrayDataBase::readDataFile(const QString &path)
{
    // Raised even if the file can't be opened, and once more by clear() on success, so compare
    // generations for equality and don't count loads by them.
    ++m_generation;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Fatal at start-up, so not a debug message: it must be seen whatever the rules.
        qCWarning(lcElements).noquote() << QStringLiteral("Cannot open [%1]").arg(path);
        return false;
    }
    // Not before the file is open: a failed open has to leave the old records in place.
    clear();

    const QString hash = QStringLiteral("#");
    QList<EdgeDef> aeDefs;
    QList<EdgeDef> wDefs;
    QList<LineDef> lineDefs;

    QTextStream in(&file);
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString text = in.readLine();
        ++lineNo;
        // After simplified() the only white space left is single blanks, so splitting at the
        // commas and trimming the fields equals splitting at "\s*,\s*".
        QStringList fields = text.simplified().split(u',');
        for (QString &f : fields)
            f = f.trimmed();
        // Fields 0 to 2 are read below without a further check, so shorter lines, blank ones
        // included, end here.
        if (fields.size() <= 2)
            continue;
        const QString &first = fields.at(0);

        if (!first.isEmpty() && first != hash) {
            aAtom atom;
            atom.symbol = first;
            bool ok = false;
            // A number that doesn't parse becomes 0. The record then stays reachable by symbol
            // only, because the entry under 0 is overwritten at the end of this pass.
            atom.number = fields.at(1).toInt(&ok, 10);
            if (!ok)
                atom.number = 0;
            atom.weight = number(fields.at(2));
            // Slot k takes fields 3, 5 and 6, each plus 4k. A line of 10 fields fills K (needs
            // field 6) but not L1 (needs field 10), and the slots from there on keep -1.
            for (int k = 0; k < SlotCount; ++k) {
                if (fields.size() <= 4 * k + 6)
                    break;
                atom.edgeE[k] = orNone(number(fields.at(3 + 4 * k)));
                atom.coefC[k] = orNone(number(fields.at(5 + 4 * k)));
                atom.coefD[k] = orNone(number(fields.at(6 + 4 * k)));
            }
            // Files carry line energies in eV, records in keV. Like the other fixed columns,
            // a missing value is -1 rather than a line at 0 keV.
            for (int j = 0; j < 7 && fields.size() > 25 + j; ++j)
                atom.lineE[j] = orNone(number(fields.at(25 + j)) / 1000.0);

            // Edge energies are stored as they stand, in keV, unlike the line energies. A value of
            // 0 or less leaves the slot without a name and at -1.
            for (const EdgeDef &def : std::as_const(aeDefs)) {
                const int i = m_edgeNames.indexOf(def.edge);
                if (i < 0 || !hasColumn(fields, def.column))
                    continue;
                const double e = number(fields.at(def.column));
                if (e > 0)
                    atom.edges[i] = {def.edge, e,
                                     QStringLiteral("%1 %2").arg(atom.symbol, def.edge)};
            }
            for (const EdgeDef &def : std::as_const(wDefs)) {
                const int i = m_edgeNames.indexOf(def.edge);
                if (i < 0 || !hasColumn(fields, def.column))
                    continue;
                const double w = number(fields.at(def.column));
                if (w > 0)
                    atom.yields[i] = {def.edge, w};
            }
            // A line needs both a positive energy and a positive rate to be kept. Within a shell
            // the lines follow the order of their first cells in the IDLINE lines.
            for (const LineDef &def : std::as_const(lineDefs)) {
                const int i = m_edgeNames.indexOf(def.shell);
                if (i < 0 || !hasColumn(fields, def.energyColumn) ||
                    !hasColumn(fields, def.rateColumn))
                    continue;
                const double e = number(fields.at(def.energyColumn));
                const double rate = number(fields.at(def.rateColumn));
                if (e > 0 && rate > 0)
                    atom.lines[i].append({def.line, def.shell, e / 1000.0, rate});
            }
            // A repeated symbol or number replaces the earlier entry, in each map separately.
            m_bySymbol.insert(atom.symbol, atom);
            m_byNumber.insert(atom.number, atom);
        } else if (first == hash && fields.at(1) == QLatin1String("IDLINE")) {
            const QString where = QStringLiteral("(%1:%2)").arg(path).arg(lineNo);
            // Fields 0 and 1 are "#" and "IDLINE". The position k of a cell is also the column of
            // its values in the element lines, and a "#" cell leaves its column undefined.
            for (int k = 2; k < fields.size(); ++k) {
                const QString cell = fields.at(k).simplified();
                if (cell == hash)
                    continue;
                // "AE-K" gives two parts, "E-K-Ka1" three. A line name with a dash of its own
                // gives four and is only logged.
                const QStringList parts = cell.split(QLatin1Char('-'));
                const QString &kind = parts.at(0);
                if (parts.size() == 2 &&
                    (kind == QLatin1String("AE") || kind == QLatin1String("w"))) {
                    QList<EdgeDef> &defs = kind == QLatin1String("AE") ? aeDefs : wDefs;
                    auto it = std::find_if(defs.begin(), defs.end(),
                                           [&](const EdgeDef &d) { return d.edge == parts.at(1); });
                    // The first definition of a column wins; a later one is reported and dropped.
                    if (it != defs.end()) {
                        qCDebug(lcElements).noquote()
                            << (kind == QLatin1String("AE") ? "Duplicate AE-def"
                                                            : "Duplicate w-def")
                            << parts.at(1) << it->column << k << where;
                    } else {
                        defs.append({parts.at(1), k});
                    }
                } else if (parts.size() == 3 &&
                           (kind == QLatin1String("E") || kind == QLatin1String("Rate"))) {
                    const QString &shell = parts.at(1);
                    const QString &line = parts.at(2);
                    const bool energy = kind == QLatin1String("E");
                    auto it = std::find_if(lineDefs.begin(), lineDefs.end(), [&](const LineDef &d) {
                        return d.shell == shell && d.line == line;
                    });
                    if (it == lineDefs.end()) {
                        lineDefs.append({line, shell, energy ? k : -1, energy ? -1 : k});
                        continue;
                    }
                    int &column = energy ? it->energyColumn : it->rateColumn;
                    if (column < 0)
                        column = k;
                    else
                        qCDebug(lcElements).noquote()
                            << "Duplicate line-def" << shell << line << column << k << where;
                } else {
                    qCDebug(lcElements).noquote()
                        << "unknow type of f-line definition" << cell << where;
                }
            }
        }
        // Whatever the line was, "" and 0 go back to the empty record, so that a blank
        // target element and a stray "#..." first field both resolve to number 0.
        const aAtom empty = emptyRecord();
        m_byNumber.insert(0, empty);
        m_bySymbol.insert(QString(), empty);
    }
    // True even if no line held an element; only a failed open is an error.
    return true;
}

namespace {
// Lives outside the maps, so this reference stays valid across loads.
const aAtom &unknownAtom()
{
    static const aAtom unknown;
    return unknown;
}
} // namespace

const aAtom &XrayDataBase::atomByNumber(int number) const
{
    const auto it = m_byNumber.constFind(number);
    return it == m_byNumber.cend() ? unknownAtom() : *it;
}

bool XrayDataBase::hasSymbol(const QString &symbol) const
{
    return m_bySymbol.contains(symbol);
}

const aAtom &XrayDataBase::atomBySymbol(const QString &symbol) const
{
    const auto it = m_bySymbol.constFind(symbol);
    return it == m_bySymbol.cend() ? unknownAtom() : *it;
}

// The symbol is tried first, then a decimal number. "Cu" and "29" both work; "-3" or text that is
// neither gives the record under 0, while a positive number missing from the table gives the
// unknown record with number -1.
const aAtom &XrayDataBase::findAtom(const QString &text) const
{
    if (text.isEmpty())
        return atomByNumber(0);
    const auto it = m_bySymbol.constFind(text);
    if (it != m_bySymbol.cend())
        return *it;
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    return atomByNumber(ok && n > 0 ? n : 0);
}

// -1 for a name not in the list; case matters.
int XrayDataBase::edgeIndex(const QString &edgeName) const
{
    return m_edgeNames.indexOf(edgeName);
}

// Picks the highest edge strictly below the limit. With K at 9 keV and L1 at 1.1 keV, a limit of
// 30000 gives 0 and a limit of 5000 gives 1. Absent edges count as -1000 eV and are never chosen.
// If none fits the result is 0, so 0 doesn't prove that the K edge is in reach.
int XrayDataBase::defaultEdge(const aAtom &atom, double limitEv) const
{
    int best = 0;
    double bestEv = 0;
    for (int i = 0; i < atom.edges.size() && i < SlotCount; ++i) {
        const double ev = atom.edges.at(i).energy * 1000.0;
        if (ev > bestEv && ev < limitEv) {
            best = i;
            bestEv = ev;
        }
    }
    return best;
}

// XrayDataBase::loadBuiltIn(), apart from the parser: make-element-data links the parser and
// writes the data this file reads.
#include "elements/elementdata.h"
#include "elements/xraydatabase.h"

#include <algorithm>
#include <iterator>

namespace {

// Over the literal itself: no allocation and no copy, the data lives as long as the program.
QString toString(const ElementData::Text &t)
{
    if (!t.chars)
        return QString();
    return QString::fromRawData(reinterpret_cast<const QChar *>(t.chars), t.size);
}

aAtom toAtom(const ElementData::Atom &a)
{
    using namespace ElementData;
    aAtom atom;
    atom.symbol = toString(a.symbol);
    atom.number = a.number;
    atom.weight = a.weight;
    std::copy(std::begin(a.edgeE), std::end(a.edgeE), atom.edgeE);
    std::copy(std::begin(a.coefC), std::end(a.coefC), atom.coefC);
    std::copy(std::begin(a.coefD), std::end(a.coefD), atom.coefD);
    std::copy(std::begin(a.lineE), std::end(a.lineE), atom.lineE);
    atom.edges.resize(a.edges.count);
    for (int i = 0; i < a.edges.count; ++i) {
        const Edge &e = edges[a.edges.first + i];
        atom.edges[i] = {toString(e.name), e.energy, toString(e.label)};
    }
    atom.yields.resize(a.yields.count);
    for (int i = 0; i < a.yields.count; ++i) {
        const Yield &y = yields[a.yields.first + i];
        atom.yields[i] = {toString(y.name), y.value};
    }
    atom.lines.resize(a.lineLists.count);
    for (int i = 0; i < a.lineLists.count; ++i) {
        const Span &list = lineLists[a.lineLists.first + i];
        QList<aLine> &to = atom.lines[i];
        to.reserve(list.count);
        for (int j = 0; j < list.count; ++j) {
            const Line &l = lines[list.first + j];
            to.append({toString(l.name), toString(l.shell), l.energy, l.rate});
        }
    }
    return atom;
}

} // namespace

void XrayDataBase::loadBuiltIn()
{
    ++m_generation;
    using namespace ElementData;
    // Records the two maps share stay shared, as the parser leaves them.
    QList<aAtom> records;
    auto record = [&](int index) -> const aAtom & {
        while (records.size() <= index)
            records.append(toAtom(atoms[records.size()]));
        return records.at(index);
    };
    m_byNumber.clear();
    m_bySymbol.clear();
    for (int i = 0; i < byNumberCount; ++i)
        m_byNumber.insert(m_byNumber.cend(), byNumber[i].number, record(byNumber[i].atom));
    for (int i = 0; i < bySymbolCount; ++i)
        m_bySymbol.insert(m_bySymbol.cend(), toString(bySymbol[i].symbol),
                          record(bySymbol[i].atom));
}

// make-element-data TABLE OUT.cpp: parses an element table with the program's own loader and
// writes what it loaded as the constant data of elementdata.h, so that the program carries
// the parsed table instead of parsing text at every start.
#include "elements/xraydatabase.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QSaveFile>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

// A char16_t literal of exactly these code units: printable ASCII as it is, the rest as hex
// escapes, the literal split where a hex digit would run on into the escape.
QByteArray text(const QString &s)
{
    if (s.isNull())
        return QByteArrayLiteral("{nullptr, 0}");
    QByteArray out = "{u\"";
    bool afterEscape = false;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        const bool printable = u >= 0x20 && u < 0x7f;
        if (printable && afterEscape && std::isxdigit(u))
            out += "\" u\"";
        afterEscape = false;
        if (u == u'"' || u == u'\\') {
            out += '\\';
            out += char(u);
        } else if (printable) {
            out += char(u);
        } else {
            out += "\\x" + QByteArray::number(u, 16);
            afterEscape = true;
        }
    }
    return out + "\", " + QByteArray::number(s.size()) + '}';
}

// The shortest literal that reads back as the same double; "-0" keeps its sign as "-0.0".
QByteArray number(double v)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    QByteArray out(buf, int(res.ptr - buf));
    if (!out.contains('.') && !out.contains('e'))
        out += ".0";
    return out;
}

QByteArray numbers(const double *v, int n)
{
    QByteArray out = "{";
    for (int i = 0; i < n; ++i)
        out += (i ? ", " : "") + number(v[i]);
    return out + '}';
}

// Bit for bit: 0 and -0 differ, as they do in the written literal.
bool sameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameText(const QString &a, const QString &b)
{
    return a.isNull() == b.isNull() && a == b;
}

bool sameDoubles(const double *a, const double *b, int n)
{
    for (int i = 0; i < n; ++i) {
        if (!sameDouble(a[i], b[i]))
            return false;
    }
    return true;
}

// Field by field, so that a record the two maps share is written once.
bool sameRecord(const aAtom &a, const aAtom &b)
{
    if (!sameText(a.symbol, b.symbol) || a.number != b.number || !sameDouble(a.weight, b.weight) ||
        !sameDoubles(a.edgeE, b.edgeE, 5) || !sameDoubles(a.coefC, b.coefC, 5) ||
        !sameDoubles(a.coefD, b.coefD, 5) || !sameDoubles(a.lineE, b.lineE, 7) ||
        a.edges.size() != b.edges.size() || a.yields.size() != b.yields.size() ||
        a.lines.size() != b.lines.size())
        return false;
    for (int i = 0; i < a.edges.size(); ++i) {
        const aEdge &x = a.edges.at(i);
        const aEdge &y = b.edges.at(i);
        if (!sameText(x.name, y.name) || !sameDouble(x.energy, y.energy) ||
            !sameText(x.label, y.label))
            return false;
    }
    for (int i = 0; i < a.yields.size(); ++i) {
        if (!sameText(a.yields.at(i).name, b.yields.at(i).name) ||
            !sameDouble(a.yields.at(i).value, b.yields.at(i).value))
            return false;
    }
    for (int i = 0; i < a.lines.size(); ++i) {
        const QList<aLine> &x = a.lines.at(i);
        const QList<aLine> &y = b.lines.at(i);
        if (x.size() != y.size())
            return false;
        for (int j = 0; j < x.size(); ++j) {
            if (!sameText(x.at(j).name, y.at(j).name) || !sameText(x.at(j).shell, y.at(j).shell) ||
                !sameDouble(x.at(j).energy, y.at(j).energy) ||
                !sameDouble(x.at(j).rate, y.at(j).rate))
                return false;
        }
    }
    return true;
}

class Writer
{
public:
    int atomIndex(const aAtom &atom)
    {
        for (int i = 0; i < m_atoms.size(); ++i) {
            if (sameRecord(m_atoms.at(i), atom))
                return i;
        }
        m_atoms.append(atom);
        return int(m_atoms.size() - 1);
    }

    QByteArray source(const XrayDataBase &db)
    {
        QByteArray byNumber;
        int numberCount = 0;
        for (auto it = db.atomsByNumber().cbegin(); it != db.atomsByNumber().cend(); ++it) {
            byNumber += "    {" + QByteArray::number(it.key()) + ", " +
                        QByteArray::number(atomIndex(it.value())) + "},\n";
            ++numberCount;
        }
        QByteArray bySymbol;
        int symbolCount = 0;
        for (auto it = db.atomsBySymbol().cbegin(); it != db.atomsBySymbol().cend(); ++it) {
            bySymbol += "    {" + text(it.key()) + ", " +
                        QByteArray::number(atomIndex(it.value())) + "},\n";
            ++symbolCount;
        }

        QByteArray atoms, edges, yields, lineLists, lines;
        int edgeCount = 0, yieldCount = 0, listCount = 0, lineCount = 0;
        for (const aAtom &a : std::as_const(m_atoms)) {
            const QByteArray edgeSpan = span(edgeCount, a.edges.size());
            for (const aEdge &e : a.edges) {
                edges += "    {" + text(e.name) + ", " + number(e.energy) + ", " + text(e.label) +
                         "},\n";
                ++edgeCount;
            }
            const QByteArray yieldSpan = span(yieldCount, a.yields.size());
            for (const aYield &y : a.yields) {
                yields += "    {" + text(y.name) + ", " + number(y.value) + "},\n";
                ++yieldCount;
            }
            const QByteArray listSpan = span(listCount, a.lines.size());
            for (const QList<aLine> &list : a.lines) {
                lineLists += "    " + span(lineCount, list.size()) + ",\n";
                ++listCount;
                for (const aLine &l : list) {
                    lines += "    {" + text(l.name) + ", " + text(l.shell) + ", " +
                             number(l.energy) + ", " + number(l.rate) + "},\n";
                    ++lineCount;
                }
            }
            atoms += "    {" + text(a.symbol) + ", " + QByteArray::number(a.number) + ", " +
                     number(a.weight) + ",\n     " + numbers(a.edgeE, 5) + ", " +
                     numbers(a.coefC, 5) + ", " + numbers(a.coefD, 5) + ",\n     " +
                     numbers(a.lineE, 7) + ",\n     " + edgeSpan + ", " + yieldSpan + ", " +
                     listSpan + "},\n";
        }

        // Each array ends in an unused entry, so that none is ever of size zero.
        return "// Written by make-element-data from the element table; do not edit.\n"
               "// clang-format off\n"
               "#include \"elements/elementdata.h\"\n\n"
               "namespace ElementData {\n\n"
               "const Atom atoms[] = {\n" +
               atoms + "    {}};\n\nconst Edge edges[] = {\n" + edges +
               "    {}};\n\nconst Yield yields[] = {\n" + yields +
               "    {}};\n\nconst Span lineLists[] = {\n" + lineLists +
               "    {}};\n\nconst Line lines[] = {\n" + lines +
               "    {}};\n\nconst ByNumber byNumber[] = {\n" + byNumber +
               "    {}};\nconst int byNumberCount = " + QByteArray::number(numberCount) +
               ";\n\nconst BySymbol bySymbol[] = {\n" + bySymbol +
               "    {}};\nconst int bySymbolCount = " + QByteArray::number(symbolCount) +
               ";\n\n} // namespace ElementData\n";
    }

private:
    static QByteArray span(int first, qsizetype count)
    {
        return '{' + QByteArray::number(first) + ", " + QByteArray::number(count) + '}';
    }

    QList<aAtom> m_atoms;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fputs("usage: make-element-data TABLE OUT.cpp\n", stderr);
        return 2;
    }
    XrayDataBase db;
    if (!db.readDataFile(args.at(1)))
        return 1;
    QSaveFile out(args.at(2));
    if (!out.open(QIODevice::WriteOnly) || out.write(Writer().source(db)) < 0 || !out.commit()) {
        std::fprintf(stderr, "make-element-data: can't write %s: %s\n", qPrintable(args.at(2)),
                     qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}

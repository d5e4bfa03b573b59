/*
 * Checks that the element table compiled into the program is the one the parser reads from the
 * source tree. One XrayDataBase is filled by readDataFile() and serves as the reference, while a
 * second one is filled by loadBuiltIn(). Both indexes are then walked, and difference() compares
 * each pair of records and names the first field that deviates, so a failure says where to look.
 */
#include "elements/xraydatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Bit for bit: a compiled-in number must be the one the parser reads, not a near one.
bool same(double a, double b)
{
    // Unlike ==, this tells 0.0 from -0.0 and accepts a NaN with the same bits on both sides.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same(const QString &a, const QString &b)
{
    // QString's == takes a null and an empty string as equal, so nullness is compared on its own.
    return a.isNull() == b.isNull() && a == b;
}

// The first field that differs, or an empty string.
QString difference(const aAtom &a, const aAtom &b)
{
    if (!same(a.symbol, b.symbol))
        return u"symbol %1 / %2"_s.arg(a.symbol, b.symbol);
    if (a.number != b.number)
        return u"number %1 / %2"_s.arg(a.number).arg(b.number);
    if (!same(a.weight, b.weight))
        return u"weight"_s;
    for (int k = 0; k < 5; ++k) {
        if (!same(a.edgeE[k], b.edgeE[k]) || !same(a.coefC[k], b.coefC[k]) ||
            !same(a.coefD[k], b.coefD[k]))
            return u"fixed edge column %1"_s.arg(k);
    }
    for (int j = 0; j < 7; ++j) {
        if (!same(a.lineE[j], b.lineE[j]))
            return u"fixed line column %1"_s.arg(j);
    }
    // Sizes come first because the loops below index b with a's bounds, and at() must not run past
    // the end.
    if (a.edges.size() != b.edges.size() || a.yields.size() != b.yields.size() ||
        a.lines.size() != b.lines.size())
        return u"list sizes"_s;
    for (int i = 0; i < a.edges.size(); ++i) {
        const aEdge &x = a.edges.at(i);
        const aEdge &y = b.edges.at(i);
        if (!same(x.name, y.name) || !same(x.energy, y.energy) || !same(x.label, y.label))
            return u"edge %1"_s.arg(i);
    }
    for (int i = 0; i < a.yields.size(); ++i) {
        if (!same(a.yields.at(i).name, b.yields.at(i).name) ||
            !same(a.yields.at(i).value, b.yields.at(i).value))
            return u"yield %1"_s.arg(i);
    }
    for (int i = 0; i < a.lines.size(); ++i) {
        const QList<aLine> &x = a.lines.at(i);
        const QList<aLine> &y = b.lines.at(i);
        if (x.size() != y.size())
            return u"number of lines of shell %1"_s.arg(i);
        for (int j = 0; j < x.size(); ++j) {
            if (!same(x.at(j).name, y.at(j).name) || !same(x.at(j).shell, y.at(j).shell) ||
                !same(x.at(j).energy, y.at(j).energy) || !same(x.at(j).rate, y.at(j).rate))
                return u"line %1 of shell %2"_s.arg(j).arg(i);
        }
    }
    return QString();
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void elementTableIsCompiledIn();
};

// The program carries the committed table: the records built into it are, field by field,
// those the parser reads from the file, under every number and every symbol.
void TestResources::elementTableIsCompiledIn()
{
    XrayDataBase parsed;
    QVERIFY(parsed.readDataFile(TOLVANE_SOURCE_DIR "/src/app/XrayDataBase2.txt"_L1));
    // What was loaded before goes, as with a file.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile other(dir.filePath(u"other.txt"_s));
    QVERIFY(other.open(QIODevice::WriteOnly));
    // A row under a symbol that is no element: if loadBuiltIn() merely added to the table, Zz
    // would survive as a surplus key and the key comparisons would fail.
    other.write("Zz, 150, 300, 1, 2, 3, 4\n");
    other.close();
    XrayDataBase compiled;
    QVERIFY(compiled.readDataFile(other.fileName()));
    QVERIFY(compiled.hasSymbol(u"Zz"_s));
    compiled.loadBuiltIn();

    // With equal key lists, the loops over the parsed records below also cover every compiled one.
    QCOMPARE(compiled.atomsByNumber().keys(), parsed.atomsByNumber().keys());
    QCOMPARE(compiled.atomsBySymbol().keys(), parsed.atomsBySymbol().keys());
    // Two empty tables would pass every comparison, so a minimum count is asked for.
    QVERIFY(parsed.count() >= 98);
    for (auto it = parsed.atomsByNumber().cbegin(); it != parsed.atomsByNumber().cend(); ++it) {
        // The compiled side goes through the lookup method rather than the map, so the lookup is
        // tested along with the record.
        const QString diff = difference(compiled.atomByNumber(it.key()), it.value());
        QVERIFY2(diff.isEmpty(), qPrintable(u"number %1: %2"_s.arg(it.key()).arg(diff)));
    }
    for (auto it = parsed.atomsBySymbol().cbegin(); it != parsed.atomsBySymbol().cend(); ++it) {
        const QString diff = difference(compiled.atomBySymbol(it.key()), it.value());
        QVERIFY2(diff.isEmpty(), qPrintable(u"symbol [%1]: %2"_s.arg(it.key(), diff)));
    }
    QCOMPARE(compiled.edgeNames(), parsed.edgeNames());
}

QTEST_GUILESS_MAIN(TestResources)
#include "tst_resources.moc"

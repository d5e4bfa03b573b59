/*
 * Checks the reader of the element table against two inputs: a small fixture built in memory with
 * planted odd cases, and the real table of 98 elements. Both are loaded once before the other
 * tests, which then query them by symbol, number, edge and line. Two routes fill a record, fixed
 * column positions and columns named by a definition line, and one test checks that the two agree
 * on the real table. Further tests load garbage, a missing file and the fixture again into
 * databases of their own, capturing log messages through globals where the complaints matter.
 */
#include "elements/xraydatabase.h"

#include <QFile>
#include <QLoggingCategory>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString realTable = QStringLiteral(TOLVANE_SOURCE_DIR "/src/app/XrayDataBase2.txt");

// One line of the element-file layout, `width` cells wide, "=" where `cells` says nothing.
QString row(const QMap<int, QString> &cells, int width)
{
    QStringList out;
    for (int i = 0; i < width; ++i)
        out << cells.value(i, u"="_s);
    return out.join(u", "_s);
}

// Fixture columns: AE-K..AE-L3 where the real table has them, then a block of definitions
// that exercises the definition rules.
enum Col {
    // Zero-based field numbers. The edges sit four columns apart, and cells between them hold
    // further fixed values: after cAEK, fields 5 and 6 are read into coefC[0] and coefD[0].
    // Columns 25 and 26 have no definition and are read by position, in eV.
    cAEK = 3,
    cAEL1 = 7,
    cAEL2 = 11,
    cAEL3 = 15,
    cKa2Fixed = 25,
    cKa1Fixed = 26,
    cWK = 35,
    cEKa1 = 36,
    cRKa1 = 37,
    cEMa = 38,
    cRMa = 39,
    cRLa1 = 40,
    cELa1 = 41, // rate defined before energy
    cAEKAgain = 42,
    cBadKind = 43,
    cAEThreeParts = 44,
    cEKa1Again = 45,
    cWidth = 46
};

// Cells without a name become "#" here, where row() wrote "=". Replacing over the whole text works
// because no name contains an equals sign.
QString definitionLine()
{
    return row({{0, u"#"_s},
                {1, u"IDLINE"_s},
                {cAEK, u"AE-K"_s},
                {cAEL1, u"AE-L1"_s},
                {cAEL2, u"AE-L2"_s},
                {cAEL3, u"AE-L3"_s},
                {cWK, u"w-K"_s},
                {cEKa1, u"E-K-Ka1"_s},
                {cRKa1, u"Rate-K-Ka1"_s},
                {cEMa, u"E-M-Ma"_s},
                {cRMa, u"Rate-M-Ma"_s},
                {cRLa1, u"Rate-L3-La1"_s},
                {cELa1, u"E-L3-La1"_s},
                {cAEKAgain, u"AE-K"_s},
                {cBadKind, u"XX-K"_s},
                {cAEThreeParts, u"AE-K-x"_s},
                {cEKa1Again, u"E-K-Ka1"_s}},
               cWidth)
        .replace(u"="_s, u"#"_s);
}

// The order of lines matters: Early must stand before the definition line, and H must come after
// the column-number line, whose record claims atomic number 1 until H takes it over.
QString fixtureText()
{
    QStringList numbers;
    for (int i = 0; i < cWidth; ++i)
        numbers << QString::number(i);
    QStringList lines;
    lines << numbers.join(u", "_s); // the column-number line of the original table
    lines << row({{0, u"Early"_s}, {1, u"50"_s}, {2, u"118.7"_s}, {cAEK, u"29.2"_s}}, cWidth);
    lines << definitionLine();
    lines << row({{0, u"#captions"_s}, {1, u"Z"_s}, {2, u"weight"_s}}, cWidth);
    lines << row({{0, u"H"_s}, {1, u"1"_s}, {2, u"1.0078"_s}, {cAEK, u"0.0136"_s}}, cWidth);
    // The 99 and the 1 in the repeated columns are wrong on purpose: if a later column won, the K
    // energy or the Ka1 line would show it. The missing cAEL2 leaves an empty slot between filled
    // ones.
    lines << row({{0, u"Cu"_s},
                  {1, u"29"_s},
                  {2, u"63.546"_s},
                  {cAEK, u"8.979"_s},
                  {5, u"0"_s},
                  {6, u"1.5"_s},
                  {cAEL1, u"1.0967"_s},
                  {cAEL3, u"0.9327"_s},
                  {cKa2Fixed, u"8026.7"_s},
                  {cKa1Fixed, u"8046.3"_s},
                  {cWK, u"0.441"_s},
                  {cEKa1, u"8046.3"_s},
                  {cRKa1, u"0.577"_s},
                  {cEMa, u"930"_s},
                  {cRMa, u"1"_s},
                  {cRLa1, u"0.84"_s},
                  {cELa1, u"927.7"_s},
                  {cAEKAgain, u"99"_s},
                  {cEKa1Again, u"1"_s}},
                 cWidth);
    // Short lines: columns beyond the end are skipped, the rest is read.
    lines << u"Sh, 7, 14, 0.4, =, 0, 1.5, 0.2"_s;
    // Four fields are enough for a record with number 8, but not for edgeE[0], although field 3
    // holds 0.5. With two fields, as in the next line, no record is made.
    lines << u"Tiny, 8, 16, 0.5"_s;
    lines << u"Two, 9"_s;
    // Equal L2 and L3 energies; an edge with a rate but no energy.
    lines << row({{0, u"Eq"_s},
                  {1, u"40"_s},
                  {2, u"91"_s},
                  {cAEL2, u"2.3"_s},
                  {cAEL3, u"2.3"_s},
                  {cEKa1, u"0"_s},
                  {cRKa1, u"0.5"_s}},
                 cWidth);
    // The numbers fail in different ways: x7 is no number, 1e999 overflows a double, nan and inf
    // are not finite, and -2 reads well but is no energy.
    lines << row({{0, u"Bad"_s},
                  {1, u"x7"_s},
                  {2, u"nan"_s},
                  {cAEK, u"inf"_s},
                  {cAEL1, u"1e999"_s},
                  {cAEL3, u"-2"_s},
                  {cWK, u"nan"_s}},
                 cWidth);
    lines << row({{0, u"Huge"_s}, {1, u"99999999999"_s}, {2, u"3"_s}}, cWidth);
    lines << u"  Sp ,\t 60 ,144.2  , 6.2 , = , = , = "_s;
    lines << u", 3, 4"_s;
    lines << u"#, end, of table"_s;
    return lines.join(u'\n') + u'\n';
}

// Qt takes the message handler and the category filter as plain function pointers, which carry no
// state, so what they share with the tests lives in globals.
QStringList captured;
QtMessageHandler previousHandler = nullptr;
QLoggingCategory::CategoryFilter previousFilter = nullptr;

// Takes only the messages of the element reader; the rest goes on to the handler that was there
// before, so the test framework still sees it.
void captureHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if (qstrcmp(context.category, "tolvane.elements") == 0)
        captured << msg;
    else if (previousHandler)
        previousHandler(type, context, msg);
}

// CTest turns debug output off; the definition complaints are debug messages.
void enableElementDebug(QLoggingCategory *category)
{
    // The earlier filter runs first, since it could switch the debug messages off again.
    // installFilter calls this function for the existing categories before it returns, when
    // previousFilter is still null, hence the check.
    if (previousFilter)
        previousFilter(category);
    if (qstrcmp(category->categoryName(), "tolvane.elements") == 0)
        category->setEnabled(QtDebugMsg, true);
}

bool hasMessageStartingWith(const QString &prefix)
{
    return std::any_of(captured.cbegin(), captured.cend(),
                       [&](const QString &m) { return m.startsWith(prefix); });
}

} // namespace

// Qt Test runs the slots in the order declared, after initTestCase. The tests share m_fixture and
// m_real and only query them; those that load a file use a database of their own, so no test
// depends on the one before.
class TestXrayDataBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void fixtureEdges_data();
    void fixtureEdges();
    void fixtureRecords();
    void fixtureLinesAndYields();
    void definitionComplaints();
    void garbageNeverBreaksTheLoad_data();
    void garbageNeverBreaksTheLoad();
    void missingFileKeepsContent();

    void realTableHoldsTheElements();
    void realTableCopper();
    void realTableColumnsAgree();
    void findAtom_data();
    void findAtom();
    void defaultEdge_data();
    void defaultEdge();
    void defaultEdgeOnOddRecords();
    void edgeIndex_data();
    void edgeIndex();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);
    bool loadCapturing(XrayDataBase &db, const QString &path);

    QTemporaryDir m_dir;
    XrayDataBase m_fixture;
    XrayDataBase m_real;
};

// Returns an empty path on failure, which the callers check. The file is closed when f goes out of
// scope, so its bytes are written out before anyone reads it.
QString TestXrayDataBase::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Starts with an empty list and has the handler in place for the load alone, so `captured` holds
// the messages of this one call and failure output of the test goes its normal way.
bool TestXrayDataBase::loadCapturing(XrayDataBase &db, const QString &path)
{
    captured.clear();
    previousHandler = qInstallMessageHandler(captureHandler);
    const bool ok = db.readDataFile(path);
    qInstallMessageHandler(previousHandler);
    return ok;
}

void TestXrayDataBase::initTestCase()
{
    QVERIFY(m_dir.isValid());
    previousFilter = QLoggingCategory::installFilter(enableElementDebug);
    const QString fixture = writeFile(u"fixture.txt"_s, fixtureText().toUtf8());
    QVERIFY(!fixture.isEmpty());
    QVERIFY(m_fixture.readDataFile(fixture));
    QVERIFY(m_real.readDataFile(realTable));
}

void TestXrayDataBase::cleanupTestCase()
{
    QLoggingCategory::installFilter(previousFilter);
}

// Slots 0 to 3 are K, L1, L2 and L3. A cell that is missing, "=", not finite or negative has to
// leave -1 and an empty label behind, the same as a slot nobody wrote to.
void TestXrayDataBase::fixtureEdges_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("edge");
    QTest::addColumn<double>("energy"); // keV, -1 = not stored
    QTest::addColumn<QString>("label");

    QTest::newRow("defined edge is stored with its label") << u"Cu"_s << 0 << 8.979 << u"Cu K"_s;
    QTest::newRow("second L edge") << u"Cu"_s << 1 << 1.0967 << u"Cu L1"_s;
    QTest::newRow("= cell leaves the slot empty") << u"Cu"_s << 2 << -1.0 << QString();
    QTest::newRow("duplicate AE-K does not replace the first column")
        << u"Cu"_s << 0 << 8.979 << u"Cu K"_s;
    QTest::newRow("line before the definition line gets no edges")
        << u"Early"_s << 0 << -1.0 << QString();
    QTest::newRow("column-number line gets no edges") << u"0"_s << 0 << -1.0 << QString();
    QTest::newRow("short line reads the columns it has") << u"Sh"_s << 1 << 0.2 << u"Sh L1"_s;
    QTest::newRow("short line skips the columns it lacks") << u"Sh"_s << 3 << -1.0 << QString();
    QTest::newRow("blanks around commas are dropped") << u"Sp"_s << 0 << 6.2 << u"Sp K"_s;
    QTest::newRow("inf is not an energy") << u"Bad"_s << 0 << -1.0 << QString();
    QTest::newRow("overflow is not an energy") << u"Bad"_s << 1 << -1.0 << QString();
    QTest::newRow("negative energy is not stored") << u"Bad"_s << 3 << -1.0 << QString();
}

void TestXrayDataBase::fixtureEdges()
{
    QFETCH(QString, symbol);
    QFETCH(int, edge);
    QFETCH(double, energy);
    QFETCH(QString, label);

    // Needed because the rows that expect -1 would also pass on an empty record.
    QVERIFY(m_fixture.hasSymbol(symbol));
    const aAtom atom = m_fixture.atomBySymbol(symbol);
    QCOMPARE(atom.edges.size(), 5);
    QCOMPARE(atom.edges.at(edge).energy, energy);
    QCOMPARE(atom.edges.at(edge).label, label);
    QCOMPARE(atom.edges.at(edge).name, energy > 0 ? m_fixture.edgeNames().at(edge) : QString());
}

void TestXrayDataBase::fixtureRecords()
{
    // The column-number line leaves a phantom "0" whose number 1 hydrogen takes back.
    const aAtom phantom = m_fixture.atomBySymbol(u"0"_s);
    // Each cell of that line holds its own column number, so the values tell which field was read:
    // 1 for the number, 2 for the weight, 3 and 5 for the K edge, and field 25 as 25 eV, stored as
    // 0.025 keV.
    QCOMPARE(phantom.number, 1);
    QCOMPARE(phantom.weight, 2.0);
    QCOMPARE(phantom.edgeE[0], 3.0);
    QCOMPARE(phantom.coefC[0], 5.0);
    QCOMPARE(phantom.lineE[0], 0.025);
    QCOMPARE(m_fixture.atomByNumber(1).symbol, u"H"_s);
    // findAtom tries the symbol before the number, so the text 0 finds this record and not the
    // empty one under number 0.
    QCOMPARE(m_fixture.findAtom(u"0"_s).symbol, u"0"_s);

    // Comment, caption and empty-first-field lines leave only the empty record under 0 and "".
    for (const aAtom &empty : {m_fixture.atomByNumber(0), m_fixture.atomBySymbol(QString())}) {
        QCOMPARE(empty.symbol, QString());
        QCOMPARE(empty.number, 0);
        QCOMPARE(empty.weight, 0.0);
        QCOMPARE(empty.edges.at(0).energy, -1.0);
    }
    QCOMPARE(m_fixture.atomBySymbol(u"#captions"_s).number, 0);
    QVERIFY(!m_fixture.hasSymbol(u"#"_s));
    QVERIFY(!m_fixture.hasSymbol(u"Two"_s));

    // Fixed columns: 0 becomes -1, line energies are turned into keV.
    const aAtom cu = m_fixture.atomBySymbol(u"Cu"_s);
    QCOMPARE(cu.weight, 63.546);
    QCOMPARE(cu.edgeE[0], 8.979);
    QCOMPARE(cu.coefC[0], -1.0);
    QCOMPARE(cu.coefD[0], 1.5);
    QCOMPARE(cu.edgeE[2], -1.0);
    QCOMPARE(cu.lineE[1], 8.0463);
    QCOMPARE(cu.lineE[2], -1.0);
    const aAtom early = m_fixture.atomBySymbol(u"Early"_s);
    QCOMPARE(early.edgeE[0], 29.2);
    const aAtom sh = m_fixture.atomBySymbol(u"Sh"_s);
    QCOMPARE(sh.edgeE[0], 0.4);
    QCOMPARE(sh.edgeE[1], -1.0); // needs more than 10 fields
    QCOMPARE(sh.lineE[0], -1.0);
    QCOMPARE(m_fixture.atomBySymbol(u"Tiny"_s).edgeE[0], -1.0);
    QCOMPARE(m_fixture.atomBySymbol(u"Tiny"_s).number, 8);

    // Unreadable numbers: atomic number 0 (so the empty record keeps 0), weight 0.
    const aAtom bad = m_fixture.atomBySymbol(u"Bad"_s);
    QCOMPARE(bad.number, 0);
    QCOMPARE(bad.weight, 0.0);
    QCOMPARE(bad.edgeE[0], -1.0);
    QCOMPARE(m_fixture.atomBySymbol(u"Huge"_s).number, 0);
    QCOMPARE(m_fixture.atomByNumber(0).symbol, QString());
    QCOMPARE(m_fixture.atomByNumber(60).symbol, u"Sp"_s);
}

void TestXrayDataBase::fixtureLinesAndYields()
{
    const aAtom cu = m_fixture.atomBySymbol(u"Cu"_s);
    QCOMPARE(cu.yields.at(0).name, u"K"_s);
    QCOMPARE(cu.yields.at(0).value, 0.441);
    QCOMPARE(cu.yields.at(1).value, -1.0);

    // The duplicate E-K-Ka1 column (value 1) must not replace the first one.
    QCOMPARE(cu.lines.at(0).size(), 1);
    const aLine ka1 = cu.lines.at(0).at(0);
    QCOMPARE(ka1.name, u"Ka1"_s);
    QCOMPARE(ka1.shell, u"K"_s);
    QCOMPARE(ka1.energy, 8.0463);
    QCOMPARE(ka1.rate, 0.577);

    // Rate column defined before the energy column still pairs up.
    QCOMPARE(cu.lines.at(3).size(), 1);
    QCOMPARE(cu.lines.at(3).at(0).name, u"La1"_s);
    QCOMPARE(cu.lines.at(3).at(0).energy, 0.9277);
    QCOMPARE(cu.lines.at(3).at(0).rate, 0.84);

    // M lines are defined but have no slot.
    for (const QList<aLine> &shell : cu.lines)
        for (const aLine &l : shell)
            QVERIFY2(l.shell != u"M"_s, qPrintable(l.name));
    QVERIFY(cu.lines.at(4).isEmpty());

    // A line needs both a positive energy and a positive rate; nan yields are dropped.
    QVERIFY(m_fixture.atomBySymbol(u"Eq"_s).lines.at(0).isEmpty());
    QCOMPARE(m_fixture.atomBySymbol(u"Bad"_s).yields.at(0).value, -1.0);
}

void TestXrayDataBase::definitionComplaints()
{
    XrayDataBase db;
    QVERIFY(loadCapturing(db, m_dir.filePath(u"fixture.txt"_s)));
    // The two numbers in a duplicate message are the column kept and the column refused: cAEK is 3
    // and cAEKAgain 42.
    QVERIFY2(hasMessageStartingWith(u"Duplicate AE-def K 3 42"_s),
             qPrintable(captured.join(u'\n')));
    QVERIFY(hasMessageStartingWith(u"Duplicate line-def K Ka1 36 45"_s));
    QVERIFY(hasMessageStartingWith(u"unknow type of f-line definition XX-K"_s));
    QVERIFY(hasMessageStartingWith(u"unknow type of f-line definition AE-K-x"_s));
    // E-M-Ma is of a known kind, so the lack of a slot for M is passed over without a complaint.
    // Two duplicates and two unknown kinds make the four messages counted next.
    QVERIFY(!hasMessageStartingWith(u"unknow type of f-line definition E-M-Ma"_s));
    QCOMPARE(captured.size(), 4);

    // The generated table's definition line is clean.
    XrayDataBase real;
    QVERIFY(loadCapturing(real, realTable));
    QVERIFY2(captured.isEmpty(), qPrintable(captured.join(u'\n')));
}

void TestXrayDataBase::garbageNeverBreaksTheLoad_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QByteArray binary;
    // 7919 is odd, so each run of 256 steps yields every byte value once; NULs, commas and line
    // breaks turn up 16 times each.
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7919) & 0xff));
    QTest::newRow("binary bytes with NULs") << binary;
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("only commas") << QByteArray(100000, ',');
    QTest::newRow("one very long field line")
        << (QByteArray("Xx, 5, 1") + QByteArray(300000, '9') + '\n');
    // Names cut short after a dash, an empty cell and a kind without a shell, mixed with good
    // definitions. Zz has too few fields to reach the good ones, at columns 7 and 10.
    QTest::newRow("definition line of odd cells")
        << QByteArray("#, IDLINE, -, --, AE-, E--, Rate-K-, AE-K, w-, , E-K-Ka1\nZz, 3, 1, 2\n");
    QTest::newRow("definition line with two fields") << QByteArray("#, IDLINE\n");
    QTest::newRow("definition columns past the end of every line")
        << QByteArray("#, IDLINE, #, #, #, #, #, #, #, #, AE-K, E-K-Ka1, Rate-K-Ka1\nZz, 3, 1\n");
    QTest::newRow("carriage returns and tabs") << QByteArray("\r\r,\t,\r\nZz,\t3,\t1,\r\n");
    QTest::newRow("invalid UTF-8") << QByteArray("\xff\xfe\xc0\xaf, \xe2\x82, 5\n");
}

void TestXrayDataBase::garbageNeverBreaksTheLoad()
{
    QFETCH(QByteArray, bytes);
    const QString path = writeFile(u"garbage.txt"_s, bytes);
    QVERIFY(!path.isEmpty());

    XrayDataBase db;
    // Unreadable content is no error: readDataFile gives false for a file it cannot open, and true
    // here even for an empty one.
    QVERIFY(db.readDataFile(path));
    QCOMPARE(db.atomByNumber(0).number, 0);
    QCOMPARE(db.findAtom(QString()).number, 0);
    QCOMPARE(db.edgeNames(), (QStringList{u"K"_s, u"L1"_s, u"L2"_s, u"L3"_s}));
    // Whether or not the garbage made a record for 1 to 3 (Zz has number 3), the answer must have
    // its five slots and a valid edge.
    for (int n = 1; n <= 3; ++n) {
        const aAtom a = db.atomByNumber(n);
        QCOMPARE(a.edges.size(), 5);
        QVERIFY(db.defaultEdge(a, 1e9) >= 0);
    }
}

void TestXrayDataBase::missingFileKeepsContent()
{
    XrayDataBase db;
    QVERIFY(db.readDataFile(realTable));
    const QString missing = m_dir.filePath(u"no-such-table.txt"_s);
    // Has to come before the call: it swallows this warning and makes the test fail if the warning
    // is not given.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(u"Cannot open [%1]"_s.arg(missing)));
    QVERIFY(!db.readDataFile(missing));
    QCOMPARE(db.count(), 98);
    QCOMPARE(db.findAtom(u"Cu"_s).number, 29);
    QCOMPARE(db.edgeNames().size(), 4);

    // A second successful load replaces, it does not merge.
    QVERIFY(db.readDataFile(m_dir.filePath(u"fixture.txt"_s)));
    QVERIFY(!db.hasSymbol(u"Cf"_s));
    QCOMPARE(db.edgeNames().size(), 4);
}

void TestXrayDataBase::realTableHoldsTheElements()
{
    QCOMPARE(m_real.count(), 98);
    QCOMPARE(m_real.atomByNumber(1).symbol, u"H"_s);
    QCOMPARE(m_real.atomByNumber(98).symbol, u"Cf"_s);
    QCOMPARE(m_real.atomByNumber(99).number, -1);
    for (int n = 1; n <= 98; ++n) {
        const aAtom a = m_real.atomByNumber(n);
        QCOMPARE(a.number, n);
        QVERIFY(!a.symbol.isEmpty() && a.symbol.at(0).isUpper());
        QCOMPARE(m_real.atomBySymbol(a.symbol).number, n); // symbols are unique
        QVERIFY2(a.weight > 0, qPrintable(a.symbol));
    }
    // No phantom records from header lines.
    QVERIFY(!m_real.hasSymbol(u"0"_s));
    QCOMPARE(m_real.findAtom(u"0"_s).number, 0);
    QCOMPARE(m_real.findAtom(u"#"_s).number, 0);
}

void TestXrayDataBase::realTableCopper()
{
    const aAtom cu = m_real.findAtom(u"Cu"_s);
    QCOMPARE(cu.number, 29);
    // Energies are kept in keV. The rounding of the product does no harm, since QCOMPARE compares
    // doubles with a relative tolerance.
    QCOMPARE(cu.edges.at(0).energy * 1000, 8979.0);
    QCOMPARE(cu.edges.at(0).label, u"Cu K"_s);
    for (int i = 1; i < 4; ++i)
        QVERIFY(cu.edges.at(i).energy > 0.9 && cu.edges.at(i).energy < 1.2);

    const QList<aLine> &k = cu.lines.at(0);
    const auto ka1 =
        std::find_if(k.cbegin(), k.cend(), [](const aLine &l) { return l.name == u"Ka1"_s; });
    QVERIFY(ka1 != k.cend());
    QVERIFY(qAbs(ka1->energy * 1000 - 8046) < 1);
    QVERIFY(qAbs(ka1->rate - 0.577) < 0.001);
    QVERIFY(cu.yields.at(0).value > 0.4 && cu.yields.at(0).value < 0.5);

    // Renamed lines are found under their file names.
    const aAtom u = m_real.findAtom(u"U"_s);
    QStringList l3;
    for (const aLine &l : u.lines.at(3))
        l3 << l.name;
    QVERIFY2(l3.contains(u"LI"_s) && l3.contains(u"Lb215"_s), qPrintable(l3.join(u' ')));
}

// Catches a generator that shifts a column: the definition-driven values must match the
// fixed columns written from the same numbers.
void TestXrayDataBase::realTableColumnsAgree()
{
    for (int n = 1; n <= 98; ++n) {
        const aAtom a = m_real.atomByNumber(n);
        for (int e = 0; e < 4; ++e)
            QCOMPARE(a.edges.at(e).energy, a.edgeE[e]);
        QVERIFY2(a.edges.at(0).energy > 0, qPrintable(a.symbol));
        // A K line is emitted when an outer electron fills the K shell, so its energy must lie
        // below the K edge; a shifted column or a missing eV to keV conversion would break this.
        for (const aLine &l : a.lines.at(0)) {
            QVERIFY2(l.energy < a.edges.at(0).energy, qPrintable(a.symbol + u' ' + l.name));
            if (l.name == u"Ka1"_s)
                QCOMPARE(l.energy, a.lineE[1]);
        }
        for (const QList<aLine> &shell : a.lines) {
            // Rates are shares of one shell and sum to at most 1; the 0.001 leaves room for
            // rounding in the table. A shell with no lines sums to 0.
            double sum = 0;
            for (const aLine &l : shell)
                sum += l.rate;
            QVERIFY2(sum < 1.001, qPrintable(a.symbol)); // rates are within the shell
        }
    }
}

// The text is tried as a symbol, then as an atomic number. Text that is neither, and numbers below
// 1, give the empty record with number 0; 120 is a proper number without an element and gives -1.
void TestXrayDataBase::findAtom_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");

    QTest::newRow("symbol") << u"Cu"_s << 29;
    QTest::newRow("atomic number") << u"29"_s << 29;
    QTest::newRow("last element by number") << u"98"_s << 98;
    QTest::newRow("empty text is the empty record") << QString() << 0;
    QTest::newRow("symbols are case-sensitive") << u"cu"_s << 0;
    QTest::newRow("leading blank is neither symbol nor number") << u" Cu"_s << 0;
    QTest::newRow("negative number") << u"-3"_s << 0;
    QTest::newRow("zero") << u"0"_s << 0;
    QTest::newRow("number beyond the table is a default record") << u"120"_s << -1;
    QTest::newRow("number beyond 32 bits") << u"99999999999"_s << 0;
    QTest::newRow("number with trailing letters") << u"29abc"_s << 0;
}

void TestXrayDataBase::findAtom()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QCOMPARE(m_real.findAtom(text).number, number);
}

// The rule is the edge with the highest energy strictly below the limit, and K when there is none.
// Limits are in eV and stored energies in keV: the Cu K edge at 8.979 is 8979 eV, so a limit of
// 8979 shuts it out and L1, at about 1.1 keV, is next.
void TestXrayDataBase::defaultEdge_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<double>("limitEv");
    QTest::addColumn<int>("edge");

    QTest::newRow("Cu below 20 keV takes K") << u"Cu"_s << 20000.0 << 0;
    QTest::newRow("Cu below 5 keV takes L1, its highest reachable edge") << u"Cu"_s << 5000.0 << 1;
    QTest::newRow("edge exactly at the limit is excluded") << u"Cu"_s << 8979.0 << 1;
    QTest::newRow("no crystal gives K") << u"Cu"_s << 0.0 << 0;
    QTest::newRow("U below 20 keV takes L3") << u"U"_s << 20000.0 << 3;
    QTest::newRow("unknown element gives K") << u"Xx"_s << 20000.0 << 0;
}

void TestXrayDataBase::defaultEdge()
{
    QFETCH(QString, element);
    QFETCH(double, limitEv);
    QFETCH(int, edge);
    QCOMPARE(m_real.defaultEdge(m_real.findAtom(element), limitEv), edge);
}

void TestXrayDataBase::defaultEdgeOnOddRecords()
{
    // L2 and L3 at the same energy: the earlier slot wins.
    QCOMPARE(m_fixture.defaultEdge(m_fixture.atomBySymbol(u"Eq"_s), 5000), 2);
    QCOMPARE(m_fixture.defaultEdge(aAtom(), 1e9), 0);
    aAtom shortRecord;
    // Two slots where the reader makes five: the search must go by the length of the record. 1.0
    // keV is 1000 eV and below 5000, so slot 1 wins; with the list cleared the answer falls back
    // to 0.
    shortRecord.edges.resize(2);
    shortRecord.edges[1].energy = 1.0;
    QCOMPARE(m_fixture.defaultEdge(shortRecord, 5000), 1);
    shortRecord.edges.clear();
    QCOMPARE(m_fixture.defaultEdge(shortRecord, 5000), 0);
}

// Names match exactly, case included, and a name outside K, L1, L2 and L3 gives -1, which must not
// be used as an index into edges.
void TestXrayDataBase::edgeIndex_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");

    QTest::newRow("K") << u"K"_s << 0;
    QTest::newRow("L3") << u"L3"_s << 3;
    QTest::newRow("lower case is not an edge") << u"l3"_s << -1;
    QTest::newRow("M1 has no edge number") << u"M1"_s << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestXrayDataBase::edgeIndex()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QCOMPARE(m_real.edgeIndex(name), index);
}

QTEST_GUILESS_MAIN(TestXrayDataBase)
#include "tst_xraydatabase.moc"

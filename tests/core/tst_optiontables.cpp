/*
 * Checks the tables that buildOptionTables() fills from a ConfigFile, and the lookups that read
 * them: crystals by energy or name, choice lists by label or alias, mode codes and energy ranges.
 * The tables are shared state outside the test class, so init() rebuilds them from the fixture
 * before each test function and data row. Tests that need another configuration build it
 * themselves on top of that. The last test reads the config.cfg of the source tree and pins the
 * values the program relies on.
 */
#include "core/configfile.h"
#include "core/optiontables.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Stands in for a QComboBox: the core does not link Qt Widgets.
struct FakeCombo
{
    QStringList items;
    // fillCombo() takes this local type, so it is a template, and addItem() is all it uses of the
    // combo box here.
    void addItem(const QString &text) { items << text; }
};

class TstOptionTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void crystals();
    void automaticCrystal_data();
    void automaticCrystal();
    void crystalByText_data();
    void crystalByText();
    void choiceLists();
    void indexOf_data();
    void indexOf();
    void measModeCodes_data();
    void measModeCodes();
    void energyRanges_data();
    void energyRanges();
    void defaultOutsideTable();
    void emptyConfiguration();
    void rebuildEmptiesTables();
    void exampleConfiguration();

private:
    void build(const QByteArray &content);
    // Lives as long as the test object and is removed with it; build() writes the same file in it
    // again each time.
    QTemporaryDir m_dir;
};

// Holds irregular lines on purpose: numbers that do not parse, HOCMode 1 with its ends swapped, a
// quoted label with a blank, and modes named by label, alias or index. The expected numbers in the
// tests below depend on the order of the lines.
static const QByteArray fixture = "Crystal Si111 3.1356 2000 20000 Si(111) si111\n"
                                  "Crystal Si311 1.6375 20000 40000 Si(311)\n"
                                  "Crystal Bad x\n"
                                  "DARK - AUTO\n"
                                  "DARK Y YES\n"
                                  "DARK N NO\n"
                                  "SCAN_TYPE Quick Q QUICK\n"
                                  "SCAN_TYPE Step S   \n" // trailing blanks: one more, empty alias
                                  "MEAS_MODE Trans T\n"
                                  "MEAS_MODE Fluo F\n"
                                  "STD_TYPE \"XAFS full\" XAFS\n"
                                  "Q_MEAS_MODE Fluo 3\n"
                                  "Q_MEAS_MODE trans 2\n"
                                  "S_MEAS_MODE T 5\n"
                                  "S_MEAS_MODE 1 6\n"
                                  "S_MEAS_MODE F 7\n"
                                  "HOCMode 0 2000 5000\n"
                                  "HOCMode 1 20000 5000\n"
                                  "DefaultHOCMode 1\n"
                                  "MonoMode 4 10000 30000\n"
                                  "MonoMode 7 30000 bad\n"
                                  "DefaultMonoMode x\n";

// Goes through a real file, so the parsing by ConfigFile is tested along with the tables.
void TstOptionTables::build(const QByteArray &content)
{
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(u"options.cfg"_s);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    // Closing writes out the buffer; readFile() opens the path anew and could otherwise miss the
    // end.
    f.close();
    // Ends with this function while the tables are read later, so they must hold their own data.
    ConfigFile cfg;
    QVERIFY(cfg.readFile(path));
    buildOptionTables(cfg);
}

void TstOptionTables::init()
{
    build(fixture);
}

void TstOptionTables::crystals()
{
    QCOMPARE(monoCrystals.size(), 3);
    const CrystalEntry &si111 = monoCrystals.at(0);
    QCOMPARE(si111.name, u"Si111"_s);
    QCOMPARE(si111.d, 3.1356);
    QCOMPARE(si111.minEnergy, 2000.0);
    QCOMPARE(si111.maxEnergy, 20000.0);
    // The aliases come first in file order, then the name itself.
    QCOMPARE(si111.names, (QStringList{u"Si(111)"_s, u"si111"_s, u"Si111"_s}));
    QCOMPARE(monoCrystals.at(1).names, (QStringList{u"Si(311)"_s, u"Si311"_s}));
    // Malformed or missing numbers read as 0.
    const CrystalEntry &bad = monoCrystals.at(2);
    QCOMPARE(bad.d, 0.0);
    QCOMPARE(bad.maxEnergy, 0.0);
    QCOMPARE(bad.names, QStringList{u"Bad"_s});
    // The largest upper end of all entries, here that of Si311.
    QCOMPARE(crystalMaxEnergy, 40000.0);
}

// The crystal column is an index into monoCrystals. The ranges of the fixture meet at 20000, and
// an energy outside all of them gives entry 0.
void TstOptionTables::automaticCrystal_data()
{
    QTest::addColumn<double>("energy");
    QTest::addColumn<int>("crystal");

    QTest::newRow("inside the first range") << 8979.0 << 0;
    QTest::newRow("shared boundary goes to the first") << 20000.0 << 0;
    QTest::newRow("just above the boundary") << 20000.5 << 1;
    QTest::newRow("lower end is exclusive, falls back to entry 0") << 2000.0 << 0;
    QTest::newRow("top of the last range") << 40000.0 << 1;
    QTest::newRow("above every range: entry 0") << 90000.0 << 0;
}

void TstOptionTables::automaticCrystal()
{
    QFETCH(double, energy);
    QFETCH(int, crystal);
    // The slot has the same name and hides the free function, hence the leading colons.
    QCOMPARE(::automaticCrystal(energy), crystal);
}

// A combo index is the table index plus one, as position 0 means automatic: Si311 is entry 1 and
// gives 2. Unknown text gives 0 too.
void TstOptionTables::crystalByText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("comboIndex");

    QTest::newRow("name") << u"Si311"_s << 2;
    QTest::newRow("alias") << u"Si(111)"_s << 1;
    QTest::newRow("lower-case alias") << u"si111"_s << 1;
    // Crystal names are compared with case, unlike the choice lists below.
    QTest::newRow("case-sensitive") << u"SI111"_s << 0;
    QTest::newRow("automatic") << u"-"_s << 0;
    QTest::newRow("empty") << u""_s << 0;
}

void TstOptionTables::crystalByText()
{
    QFETCH(QString, text);
    QFETCH(int, comboIndex);
    QCOMPARE(crystalComboIndex(text), comboIndex);
}

void TstOptionTables::choiceLists()
{
    QCOMPARE(darkChoices.labels, (QStringList{u"-"_s, u"Y"_s, u"N"_s}));
    QCOMPARE(darkChoices.aliases.at(0), (QStringList{u"-"_s, u"AUTO"_s}));
    // The list opens with the label in upper case. The empty text comes from the blanks at the end
    // of the fixture line.
    QCOMPARE(scanTypeChoices.aliases.at(1), (QStringList{u"STEP"_s, u"S"_s, u""_s}));
    QCOMPARE(stdTypeChoices.labels, QStringList{u"XAFS full"_s});
    // The fixture has no lines for these two tables, which leaves them empty.
    QVERIFY(tuneChoices.labels.isEmpty());
    QVERIFY(blockSetupChoices.aliases.isEmpty());

    FakeCombo combo;
    measModeChoices.fillCombo(&combo);
    QCOMPARE(combo.items, (QStringList{u"Trans"_s, u"Fluo"_s}));
}

void TstOptionTables::indexOf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pos");
    QTest::addColumn<bool>("found");

    QTest::newRow("label") << u"Step"_s << 1 << true;
    QTest::newRow("alias, other case") << u"q"_s << 0 << true;
    QTest::newRow("label, other case") << u"quick"_s << 0 << true;
    // Position 0 is also that of Quick, so only the flag tells an unknown text from the first
    // label.
    QTest::newRow("unknown") << u"Fast"_s << 0 << false;
    QTest::newRow("empty matches the trailing-blank alias") << u""_s << 1 << true;
}

void TstOptionTables::indexOf()
{
    QFETCH(QString, text);
    QFETCH(int, pos);
    QFETCH(bool, found);

    // Starts as the opposite of what is expected, so the call has to set it.
    bool got = !found;
    QCOMPARE(scanTypeChoices.indexOf(text, &got), pos);
    QCOMPARE(got, found);
    QCOMPARE(scanTypeChoices.indexOf(text), pos);
}

// Both inputs are positions in the choice lists: 0 Trans and 1 Fluo, 0 Quick and 1 Step. The scan
// type selects the Q_ or the S_ lines, and code 0 means that no line fits.
void TstOptionTables::measModeCodes_data()
{
    QTest::addColumn<int>("measMode");
    QTest::addColumn<int>("scanType");
    QTest::addColumn<int>("code");

    QTest::newRow("quick fluo") << 1 << 0 << 3;
    QTest::newRow("quick trans from lower-case word") << 0 << 0 << 2;
    QTest::newRow("step trans") << 0 << 1 << 5;
    // Two lines fit Fluo, one by the index 1 with code 6 and one by the alias F with code 7; the
    // earlier one counts.
    QTest::newRow("step fluo: first matching line wins") << 1 << 1 << 6;
    QTest::newRow("unknown scan type") << 0 << 2 << 0;
    QTest::newRow("negative scan type") << 1 << -1 << 0;
    QTest::newRow("mode without a line") << 2 << 0 << 0;
}

void TstOptionTables::measModeCodes()
{
    QFETCH(int, measMode);
    QFETCH(int, scanType);
    QFETCH(int, code);
    QCOMPARE(measModeCode(measMode, scanType), code);
}

// The pos column is a position in the table and not the mode number: the second MonoMode line has
// mode 7 but position 1.
void TstOptionTables::energyRanges_data()
{
    QTest::addColumn<bool>("hoc");
    QTest::addColumn<double>("energy");
    QTest::addColumn<int>("pos");

    QTest::newRow("hoc first range") << true << 3000.0 << 0;
    // 5000 ends the first range and begins the second, and the earlier entry wins.
    QTest::newRow("hoc shared end: first range") << true << 5000.0 << 0;
    QTest::newRow("hoc swapped ends") << true << 15000.0 << 1;
    QTest::newRow("hoc upper end inclusive") << true << 20000.0 << 1;
    QTest::newRow("hoc outside: default") << true << 1000.0 << 1;
    // The line reads 30000 and 0, which become the range 0 to 30000. The first range starts at
    // 10000, so 100 falls to the second.
    QTest::newRow("mono malformed end reads 0") << false << 100.0 << 1;
    // DefaultMonoMode x does not parse and reads as 0.
    QTest::newRow("mono outside: bad default is 0") << false << 50000.0 << 0;
}

void TstOptionTables::energyRanges()
{
    QFETCH(bool, hoc);
    QFETCH(double, energy);
    QFETCH(int, pos);

    QCOMPARE(hocModes.size(), 2);
    QCOMPARE(hocModes.at(1).mode, 1);
    // The file gives 20000 before 5000; the ends are put in order when the table is built.
    QCOMPARE(hocModes.at(1).lowEnergy, 5000.0);
    QCOMPARE(hocModes.at(1).highEnergy, 20000.0);
    QCOMPARE(monoModes.at(1).lowEnergy, 0.0);
    QCOMPARE(monoModes.at(1).highEnergy, 30000.0);
    QCOMPARE(defaultHocMode, 1);
    QCOMPARE(defaultMonoMode, 0);

    if (hoc)
        QCOMPARE(modeForEnergy(hocModes, defaultHocMode, energy), pos);
    else
        QCOMPARE(modeForEnergy(monoModes, defaultMonoMode, energy), pos);
}

void TstOptionTables::defaultOutsideTable()
{
    build("HOCMode 0 2000 5000\nDefaultHOCMode 7\nDefaultMonoMode -1\n");
    QCOMPARE(defaultHocMode, 7);
    // The default comes back as it is; callers check it before indexing.
    QCOMPARE(modeForEnergy(hocModes, defaultHocMode, 9000.0), 7);
    // A range that holds the energy wins, whatever the default is.
    QCOMPARE(modeForEnergy(hocModes, defaultHocMode, 3000.0), 0);
    QVERIFY(monoModes.isEmpty());
    QCOMPARE(modeForEnergy(monoModes, defaultMonoMode, 9000.0), -1);
}

void TstOptionTables::emptyConfiguration()
{
    // A ConfigFile that has read nothing, so this also shows that the entries built by init() are
    // cleared.
    buildOptionTables(ConfigFile());
    QVERIFY(monoCrystals.isEmpty());
    QCOMPARE(crystalMaxEnergy, 0.0);
    // Without crystals there is no entry 0 to fall back on, so -1 must be handled before indexing.
    QCOMPARE(::automaticCrystal(8979.0), -1);
    QCOMPARE(crystalComboIndex(u"Si111"_s), 0);
    // Starts true, because the lookup has to clear it.
    bool found = true;
    QCOMPARE(darkChoices.indexOf(u"-"_s, &found), 0);
    QVERIFY(!found);
    QCOMPARE(measModeCode(0, 0), 0);
    QCOMPARE(defaultHocMode, 0);
    // Position 0 comes back although the table is empty, so a result of 0 does not prove that an
    // entry exists.
    QCOMPARE(modeForEnergy(hocModes, defaultHocMode, 8979.0), 0);
    FakeCombo combo;
    stdTypeChoices.fillCombo(&combo);
    QVERIFY(combo.items.isEmpty());
}

void TstOptionTables::rebuildEmptiesTables()
{
    // init() has built once already; a second build must not append.
    build(fixture);
    QCOMPARE(monoCrystals.size(), 3);
    QCOMPARE(darkChoices.labels.size(), 3);
    QCOMPARE(stepMeasModes.size(), 3);
    QCOMPARE(monoModes.size(), 2);
    // One line replaces the three crystals, and the maximum follows the new table.
    build("Crystal Si511 1.0452 40000 60000\n");
    QCOMPARE(crystalMaxEnergy, 60000.0);
    QCOMPARE(monoCrystals.size(), 1);
}

void TstOptionTables::exampleConfiguration()
{
    ConfigFile cfg;
    // The macro has to expand to a string literal, since it is joined with the file name at
    // compile time.
    QVERIFY(cfg.readFile(QStringLiteral(TOLVANE_SOURCE_DIR "/config.cfg")));
    buildOptionTables(cfg);

    QCOMPARE(cfg.value(u"ORVEL_IP"_s), u"localhost"_s);
    QCOMPARE(cfg.value(u"ORVEL_PORT"_s), u"6057"_s);
    QCOMPARE(cfg.value(u"NAME_ON_ORVEL"_s), u"Belvin"_s);
    QCOMPARE(cfg.value(u"KEY_ON_ORVEL"_s), u"Belvin.key"_s);
    QCOMPARE(cfg.value(u"TARGET_NAME_ON_ORVEL"_s), u"Kandor"_s);
    QCOMPARE(cfg.value(u"CONNECT_TO_ORVEL"_s).toInt(), 1);
    // These two keys must stay out of the example file.
    QVERIFY(!cfg.hasKey(u"ROOT_DIR"_s));
    QVERIFY(!cfg.hasKey(u"CSV_FILE_LOCATION"_s));

    // More crystals may be added after the first two, whose order the checks below depend on.
    QVERIFY(monoCrystals.size() >= 2);
    QCOMPARE(monoCrystals.at(0).d, 3.1356);
    QCOMPARE(monoCrystals.at(1).d, 1.6375);
    QCOMPARE(::automaticCrystal(8979.0), 0);  // Cu K
    QCOMPARE(::automaticCrystal(25514.0), 1); // Ag K
    QVERIFY(crystalMaxEnergy >= 40000.0);

    QCOMPARE(darkChoices.labels, (QStringList{u"-"_s, u"Y"_s, u"N"_s}));
    QCOMPARE(tuneChoices.labels, (QStringList{u"-"_s, u"Y"_s, u"N"_s}));
    QCOMPARE(scanTypeChoices.labels, (QStringList{u"Quick"_s, u"Step"_s}));
    QCOMPARE(measModeChoices.labels, (QStringList{u"Trans"_s, u"Fluo"_s}));
    QCOMPARE(blockSetupChoices.labels, (QStringList{u"standard"_s, u"file"_s, u"user"_s}));
    QCOMPARE(stdTypeChoices.labels, (QStringList{u"XAFS"_s, u"XANES"_s, u"EXAFS"_s}));
    // Found through an alias, as the label is Fluo.
    QCOMPARE(measModeChoices.indexOf(u"fluorescence"_s), 1);

    // No table line may carry an empty alias (a comment after the line would add one).
    for (const ChoiceList *list : {&darkChoices, &tuneChoices, &scanTypeChoices, &measModeChoices,
                                   &blockSetupChoices, &stdTypeChoices}) {
        // An empty alias would make indexOf() match empty text, as the Step line of the fixture
        // shows.
        for (const QStringList &aliases : list->aliases)
            QVERIFY2(!aliases.contains(QString()), qPrintable(aliases.join(u',')));
    }
    // as_const keeps the loop from detaching the shared list, which would copy it.
    for (const CrystalEntry &c : std::as_const(monoCrystals))
        QVERIFY2(!c.names.contains(QString()), qPrintable(c.name));

    QVERIFY(quickMeasModes.size() == 2 && stepMeasModes.size() == 2);
    // The same mode has a different code for each scan type: Fluo is 3 in quick scans and 1 in
    // step scans.
    QCOMPARE(measModeCode(1, 0), 3);
    QCOMPARE(measModeCode(1, 1), 1);
    QVERIFY(!hocModes.isEmpty() && !monoModes.isEmpty());
    // modeForEnergy() hands the default back unchecked, so in the real configuration it must be a
    // valid position.
    QVERIFY(defaultHocMode >= 0 && defaultHocMode < hocModes.size());
    QVERIFY(defaultMonoMode >= 0 && defaultMonoMode < monoModes.size());
    // The two energies used for the crystals above must also fall into different mono modes.
    QCOMPARE(modeForEnergy(monoModes, defaultMonoMode, 8979.0), 0);
    QCOMPARE(modeForEnergy(monoModes, defaultMonoMode, 25514.0), 1);
}

QTEST_GUILESS_MAIN(TstOptionTables)
#include "tst_optiontables.moc"

/*
 * Turns configuration lines into the global tables that the lookups at the end search.
 * buildOptionTables() fills them all: each builder empties its table, takes the lines stored under
 * its key and splits them into items with nextItem(). The order of the lines matters, because
 * lookups answer with positions and the first match wins. Missing or unreadable numbers become 0
 * instead of raising an error, and the lookups likewise answer with a fallback value when nothing
 * fits.
 */
#include "core/optiontables.h"

#include "core/configfile.h"
#include "core/textutil.h"

#include <algorithm>

QList<CrystalEntry> monoCrystals;
double crystalMaxEnergy = 0;

ChoiceList darkChoices;
ChoiceList tuneChoices;
ChoiceList scanTypeChoices;
ChoiceList measModeChoices;
ChoiceList blockSetupChoices;
ChoiceList stdTypeChoices;

QList<MeasModeCode> quickMeasModes;
QList<MeasModeCode> stepMeasModes;

QList<EnergyRangeMode> hocModes;
int defaultHocMode = 0;
QList<EnergyRangeMode> monoModes;
int defaultMonoMode = 0;

namespace {

// Every item of a configuration line's rest; a rest that ends in blanks gives a last, empty item.
QStringList itemsOf(const QString &line)
{
    QStringList items;
    QString item;
    QStringView rest(line);
    while (!rest.isEmpty()) {
        // Each call takes at least one character off a rest that is not empty, so the loop ends.
        // The views point into line, which must stay unchanged meanwhile.
        rest = nextItem(rest, item);
        items << item;
    }
    return items;
}

void buildCrystals(const ConfigFile &cfg)
{
    monoCrystals.clear();
    crystalMaxEnergy = 0;
    for (const QString &rest : cfg.values(QStringLiteral("Crystal"))) {
        const QStringList items = itemsOf(rest);
        CrystalEntry c;
        c.name = items.value(0);
        c.d = items.value(1).toDouble();
        c.minEnergy = items.value(2).toDouble();
        c.maxEnergy = items.value(3).toDouble();
        // Items from the fifth on are aliases. The name is appended to them, so
        // crystalComboIndex() needs to search this one list only.
        c.names = items.mid(4);
        c.names << c.name;
        // Stays 0 when no crystal is configured.
        crystalMaxEnergy = std::max(crystalMaxEnergy, c.maxEnergy);
        monoCrystals << c;
    }
}

void buildChoices(ChoiceList &list, const ConfigFile &cfg, const QString &key)
{
    list.clear();
    for (const QString &rest : cfg.values(key)) {
        const QStringList items = itemsOf(rest);
        // One label and one alias list are added per line, which keeps both lists the same length:
        // an index from indexOf() fits labels too. A line "Quick q 1" gives the label "Quick" and
        // the aliases "QUICK", "Q" and "1".
        list.labels << items.value(0);
        QStringList upper;
        for (const QString &item : items)
            upper << item.toUpper();
        list.aliases << upper;
    }
}

void buildMeasModes(QList<MeasModeCode> &list, const ConfigFile &cfg, const QString &key)
{
    list.clear();
    for (const QString &rest : cfg.values(key)) {
        const QStringList items = itemsOf(rest);
        const QString word = items.value(0);
        MeasModeCode m;
        // Case-sensitive on purpose; any other word counts as transmission.
        if (word == u"F" || word == u"Fluo" || word == u"1")
            m.measMode = 1;
        m.code = items.value(1).toInt();
        list << m;
    }
}

void buildRanges(QList<EnergyRangeMode> &list, const ConfigFile &cfg, const QString &key)
{
    list.clear();
    for (const QString &rest : cfg.values(key)) {
        const QStringList items = itemsOf(rest);
        EnergyRangeMode r;
        r.mode = items.value(0).toInt();
        const double a = items.value(1).toDouble();
        const double b = items.value(2).toDouble();
        // The two limits may be written in either order: "2 9000 5000" gives mode 2 from 5000 to
        // 9000 eV.
        r.lowEnergy = std::min(a, b);
        r.highEnergy = std::max(a, b);
        list << r;
    }
}

} // namespace

int ChoiceList::indexOf(const QString &text, bool *found) const
{
    // The aliases are stored in upper case, so upper-casing the text makes the search ignore case.
    const QString upper = text.toUpper();
    for (qsizetype i = 0; i < aliases.size(); ++i) {
        if (aliases.at(i).contains(upper)) {
            if (found)
                *found = true;
            return int(i);
        }
    }
    if (found)
        *found = false;
    // 0 is also the position of the first choice; a caller that must tell the two apart has to
    // pass found.
    return 0;
}

void ChoiceList::clear()
{
    labels.clear();
    aliases.clear();
}

namespace {
int tablesGeneration = 0;
}

int optionTablesGeneration()
{
    return tablesGeneration;
}

void buildOptionTables(const ConfigFile &cfg)
{
    // Counts up on every build, even when the configuration is the same, so a stored number that
    // differs from the current one marks derived data as possibly stale.
    ++tablesGeneration;
    buildCrystals(cfg);
    buildChoices(darkChoices, cfg, QStringLiteral("DARK"));
    buildChoices(tuneChoices, cfg, QStringLiteral("TUNE"));
    buildChoices(scanTypeChoices, cfg, QStringLiteral("SCAN_TYPE"));
    buildChoices(measModeChoices, cfg, QStringLiteral("MEAS_MODE"));
    buildChoices(blockSetupChoices, cfg, QStringLiteral("BLK_SETUP"));
    buildChoices(stdTypeChoices, cfg, QStringLiteral("STD_TYPE"));
    buildMeasModes(quickMeasModes, cfg, QStringLiteral("Q_MEAS_MODE"));
    buildMeasModes(stepMeasModes, cfg, QStringLiteral("S_MEAS_MODE"));
    buildRanges(hocModes, cfg, QStringLiteral("HOCMode"));
    // A missing key and a text that is no integer both give 0.
    defaultHocMode = cfg.value(QStringLiteral("DefaultHOCMode"), QStringLiteral("0")).toInt();
    buildRanges(monoModes, cfg, QStringLiteral("MonoMode"));
    defaultMonoMode = cfg.value(QStringLiteral("DefaultMonoMode"), QStringLiteral("0")).toInt();
}

int measModeCode(int measModePos, int scanTypePos)
{
    // Position 0 selects the quick table and 1 the step table. Any other position gives 0, the
    // same answer as a mode without an entry in its table.
    const QList<MeasModeCode> *table = nullptr;
    if (scanTypePos == 0)
        table = &quickMeasModes;
    else if (scanTypePos == 1)
        table = &stepMeasModes;
    else
        return 0;
    for (const MeasModeCode &m : *table) {
        if (m.measMode == measModePos)
            return m.code;
    }
    return 0;
}

int modeForEnergy(const QList<EnergyRangeMode> &table, int defaultPos, double energyEv)
{
    // The result is a position in the table, not the entry's mode number. Both limits are
    // inclusive, so where ranges touch the earlier one wins: with 5000 to 9000 and 9000 to 12000,
    // an energy of 9000 gives position 0.
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (table.at(i).lowEnergy <= energyEv && energyEv <= table.at(i).highEnergy)
            return int(i);
    }
    // May lie outside the table when so configured; callers check before indexing.
    return defaultPos;
}

int crystalComboIndex(const QString &text)
{
    for (qsizetype i = 0; i < monoCrystals.size(); ++i) {
        // The position is shifted by one because index 0 stands for the automatic choice, which is
        // also what an unknown name gives.
        if (monoCrystals.at(i).names.contains(text))
            return int(i) + 1;
    }
    return 0;
}

int automaticCrystal(double edgeEnergyEv)
{
    if (monoCrystals.isEmpty())
        return -1;
    for (qsizetype i = 0; i < monoCrystals.size(); ++i) {
        const CrystalEntry &c = monoCrystals.at(i);
        // The open lower limit gives a shared border to the crystal below it: with 4000 to 9000
        // and 9000 to 20000, 9000 takes the first and 9001 the second. Where ranges overlap, the
        // earlier entry wins.
        if (c.minEnergy < edgeEnergyEv && edgeEnergyEv <= c.maxEnergy)
            return int(i);
    }
    // No range holds the energy, so the first crystal is returned; 0 therefore does not prove that
    // this crystal reaches it.
    return 0;
}

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class ConfigFile;

struct CrystalEntry
{
    QString name;
    double d = 0;         // lattice spacing, Å
    double minEnergy = 0; // eV, exclusive
    double maxEnergy = 0; // eV, inclusive
    QStringList names;    // aliases, then name last
};

class ChoiceList
{
public:
    QStringList labels;
    QList<QStringList> aliases; // upper-cased items of each line, label included

    // Appends every label as a plain item. A template so that the core stays free of Qt
    // Widgets: the GUI passes its QComboBox.
    template <class Combo> void fillCombo(Combo *box) const
    {
        for (const QString &label : labels)
            box->addItem(label);
    }
    int indexOf(const QString &text, bool *found = nullptr) const;
    void clear();
};

struct MeasModeCode
{
    int measMode = 0; // 0 transmission, 1 fluorescence
    int code = 0;     // sent with "SelectXafsMeasMode %1"
};

struct EnergyRangeMode
{
    int mode = 0;
    double lowEnergy = 0;  // eV
    double highEnergy = 0; // eV, never below lowEnergy
};

extern QList<CrystalEntry> monoCrystals;
extern double crystalMaxEnergy;

extern ChoiceList darkChoices;
extern ChoiceList tuneChoices;
extern ChoiceList scanTypeChoices;
extern ChoiceList measModeChoices;
extern ChoiceList blockSetupChoices;
extern ChoiceList stdTypeChoices;

extern QList<MeasModeCode> quickMeasModes;
extern QList<MeasModeCode> stepMeasModes;

extern QList<EnergyRangeMode> hocModes;
extern int defaultHocMode;
extern QList<EnergyRangeMode> monoModes;
extern int defaultMonoMode;

// Builds every table from the configuration, in start-up order (Crystal ... DefaultMonoMode).
// Tables are emptied first, so tests may call it more than once.
void buildOptionTables(const ConfigFile &cfg);
// Changes with every buildOptionTables(): what was derived from the tables before another
// generation may be out of date.
int optionTablesGeneration();

int measModeCode(int measModePos, int scanTypePos);
int modeForEnergy(const QList<EnergyRangeMode> &table, int defaultPos, double energyEv);

// Crystal by any of its names (case-sensitive): the combo-box index, position + 1; 0 = automatic.
int crystalComboIndex(const QString &text);
// First crystal with minEnergy < E <= maxEnergy, else 0; -1 when the table is empty.
int automaticCrystal(double edgeEnergyEv);

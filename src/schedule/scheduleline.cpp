#include "schedule/scheduleline.h"

#include "core/csvrecords.h"
#include "core/numbertext.h"
#include "core/optiontables.h"
#include "core/units.h"
#include "schedule/blockfile.h"
#include "schedule/linerules.h"
#include "schedule/stdblocks.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcScheduleLine, "tolvane.schedule.line")

// The texts the operator reads are the editor's: their translations live in its context.

namespace {

double edgeEnergyOf(const aAtom &atom, int edgeNo)
{
    if (edgeNo < 0 || edgeNo >= atom.edges.size())
        return -1000;
    return atom.edges.at(edgeNo).energy * 1000;
}

// Nodes 0 .. count of a set, with the times of blocks 0 .. count-1 from a times text.
BlockFile::SetRows rowsOf(const BlockSet &set, int count, const QString &times)
{
    BlockFile::SetRows rows;
    rows.unit = set.unit();
    rows.d = set.latticeSpacing();
    count = qBound(0, count, set.maxBlocks());
    for (int i = 0; i <= count && set.isRow(i); ++i) {
        rows.nodesEv.append(set.startEv(i));
        if (i < count) {
            rows.points.append(set.points(i));
            rows.times.append(BlockFile::timeAt(times, i));
        }
    }
    return rows;
}

const ChoiceList *choiceListOf(ScheduleLine::Field f)
{
    using F = ScheduleLine::Field;
    switch (f) {
    case F::MeasDark:
        return &darkChoices;
    case F::Tuning:
        return &tuneChoices;
    case F::ScanType:
        return &scanTypeChoices;
    case F::MeasMode:
        return &measModeChoices;
    case F::BlockDefType:
        return &blockSetupChoices;
    case F::StdBlockType:
        return &stdTypeChoices;
    default:
        return nullptr;
    }
}

} // namespace

QString ScheduleLine::fieldName(Field f)
{
    static const char *const names[fieldCount] = {
        "Exec",         "HolderNo",  "SampleId",   "Comment",      "RefSample",
        "DataFile",     "TargetElm", "TargetCore", "MeasDark",     "Tuning",
        "MonoCrystal",  "ScanType",  "MeasMode",   "BlockDefType", "StdBlockType",
        "BlockDefFile", "MeasTimes", "Blocks",     "BlockUnit"};
    return QString::fromLatin1(names[int(f)]);
}

bool ScheduleLine::fieldNamed(const QString &name, Field *f)
{
    for (int i = 0; i < fieldCount; ++i) {
        if (fieldName(Field(i)) == name) {
            *f = Field(i);
            return true;
        }
    }
    return false;
}

bool ScheduleLine::isTextField(Field f)
{
    switch (f) {
    case Field::HolderNo:
    case Field::SampleId:
    case Field::Comment:
    case Field::RefSample:
    case Field::DataFile:
    case Field::TargetElm:
    case Field::TargetCore:
    case Field::BlockDefFile:
    case Field::MeasTimes:
        return true;
    default:
        return false;
    }
}

bool ScheduleLine::isChoiceField(Field f)
{
    switch (f) {
    case Field::MeasDark:
    case Field::Tuning:
    case Field::MonoCrystal:
    case Field::ScanType:
    case Field::MeasMode:
    case Field::BlockDefType:
    case Field::StdBlockType:
    case Field::BlockUnit:
        return true;
    default:
        return false;
    }
}

ScheduleLine::ScheduleLine(QObject *parent)
    : QObject(parent)
    , m_quick(maxBlocks)
    , m_step(maxBlocks)
{
    if (!takeDefaults())
        makeDefaults();
    m_built = true;
    // A node, points or delta edited changes what the line would run.
    m_quick.changed = [this](int row) { setChanged(0, row); };
    m_step.changed = [this](int row) { setChanged(1, row); };
}

namespace {

// The values of a new line, worked out once for the tables, the element table and the shared
// lattice spacing they were worked out with: every new line of a schedule being read starts
// from them. Kept for the life of the program.
struct KeptDefaults
{
    ScheduleLine *line = nullptr;
    int options = -1;
    int elements = -1;
    double dBefore = 0; // the shared spacing when they were worked out ...
    double dAfter = 0;  // ... and as the new line left it
    QString holderError;
    bool building = false;
};

} // namespace

bool ScheduleLine::takeDefaults()
{
    static KeptDefaults kept;
    if (kept.building)
        return false;
    // Lines are made on the main thread; any other works its values out itself.
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() != QThread::currentThread())
        return false;
    const double d = units.d;
    // The check's texts are translated: a new line's first error is always the empty holder's,
    // and it tells whether the catalogue is still the one the kept values were made under.
    const QString holderError =
        QCoreApplication::translate("ScheduleEdit", "Holder No. must be specified.");
    if (kept.options != optionTablesGeneration() || kept.elements != xrayDataBase.generation() ||
        !NumberText::sameBits(kept.dBefore, d) || kept.holderError != holderError) {
        delete kept.line;
        kept.line = nullptr;
        kept.building = true;
        auto *line = new ScheduleLine;
        kept.building = false;
        kept.options = optionTablesGeneration();
        kept.elements = xrayDataBase.generation();
        kept.dBefore = d;
        kept.dAfter = units.d;
        kept.holderError = holderError;
        units.setD(d);
        // Only values at rest can be copied: nothing of the line may be waiting. Otherwise
        // every new line of these tables is worked out on its own.
        if (line->m_recheckPending || !line->m_cutFields.isEmpty() ||
            line->m_errors.value(0) != holderError)
            delete line;
        else
            kept.line = line;
    }
    if (!kept.line)
        return false;
    copyValuesOf(*kept.line);
    // Working the values out sets the shared spacing to the crystal a new line chooses.
    if (!NumberText::sameBits(units.d, kept.dAfter))
        units.setD(kept.dAfter);
    return true;
}

void ScheduleLine::copyValuesOf(const ScheduleLine &o)
{
    m_exec = o.m_exec;
    m_d = o.m_d;
    m_blockErrors = o.m_blockErrors;
    m_fileBlocks.file = o.m_fileBlocks.file;
    m_fileBlocks.scanType = o.m_fileBlocks.scanType;
    m_fileBlocks.count = o.m_fileBlocks.count;
    m_cutFields = o.m_cutFields;
    m_measModeEnabled = o.m_measModeEnabled;
    for (int i = 0; i < fieldCount; ++i) {
        m_choices[i] = o.m_choices[i];
        m_texts[i] = o.m_texts[i];
        m_indexes[i] = o.m_indexes[i];
        m_marks[i] = o.m_marks[i];
    }
    m_blocks = o.m_blocks;
    // The sets' own callbacks are the other line's: this line's are set by its constructor.
    m_quick = o.m_quick;
    m_step = o.m_step;
    m_quick.changed = nullptr;
    m_step.changed = nullptr;
    m_stepCount = o.m_stepCount;
    m_quickCount = o.m_quickCount;
    m_stepTimes = o.m_stepTimes;
    m_quickTimes = o.m_quickTimes;
    m_errors = o.m_errors;
    m_warnings = o.m_warnings;
    m_hasErrors = o.m_hasErrors;
    m_hasWarnings = o.m_hasWarnings;
    m_blockFileError = o.m_blockFileError;
}

void ScheduleLine::makeDefaults()
{
    m_texts[int(Field::SampleId)] = QStringLiteral("S001");
    m_texts[int(Field::Comment)] = QStringLiteral("Cu Reference");
    m_texts[int(Field::DataFile)] = QStringLiteral("Cu-0001.dat");
    m_texts[int(Field::TargetElm)] = QStringLiteral("Cu");
    m_texts[int(Field::BlockDefFile)] = QStringLiteral("MyBlock.prm");
    m_texts[int(Field::MeasTimes)] = QStringLiteral("1,1,1,1");

    for (int i = 0; i < fieldCount; ++i) {
        const Field f = Field(i);
        if (const ChoiceList *c = choiceListOf(f))
            m_choices[i] = c->labels;
    }
    QStringList crystals{QStringLiteral("-")};
    for (const CrystalEntry &c : std::as_const(monoCrystals))
        crystals << c.name;
    m_choices[int(Field::MonoCrystal)] = crystals;
    for (const UnitDef &u : unitTable)
        m_choices[int(Field::BlockUnit)] << u.name;
    for (int i = 0; i < fieldCount; ++i) {
        if (isChoiceField(Field(i)))
            m_indexes[i] = m_choices[i].isEmpty() ? -1 : 0;
    }

    // The first check runs before the block sets are set up, as the editor's combo boxes are
    // filled: the empty edge is already the default edge when the sets take the edge energy.
    checkValues();
    newMonoCrystalSelected(index(Field::MonoCrystal) == 0 ? 0 : -1);

    // Nothing can be connected yet: the sets report nothing while the line is made.
    newTargetSelected();
    newScanTypeSelected(scanType());
    loadStdBlocks(stdBlockType());
    if (blockUnit() >= 0 && blockUnit() < unitCount) {
        m_quick.setUnit(blockUnit());
        m_step.setUnit(blockUnit());
    }
    requestBlocks(m_blocks);
}

void ScheduleLine::setChanged(int set, int row)
{
    // A record read changes a set hundreds of times: its readers hear of it once, at the end.
    if (m_reading) {
        m_setsRead |= 1 << set;
        return;
    }
    emit blocksChanged(set, row);
    recheckLater();
}

ScheduleLine::~ScheduleLine() = default;

void ScheduleLine::recheck()
{
    if (m_built && !m_reading)
        checkValues();
}

void ScheduleLine::recheckLater()
{
    if (!m_built || m_reading || m_recheckPending)
        return;
    m_recheckPending = true;
    QTimer::singleShot(0, this, [this] {
        m_recheckPending = false;
        recheck();
    });
}

// ---- values

void ScheduleLine::setNumber(int n)
{
    if (n == m_number)
        return;
    m_number = n;
    emit numberChanged();
}

void ScheduleLine::setExec(bool on)
{
    if (on == m_exec)
        return;
    m_exec = on;
    emit fieldChanged(Field::Exec);
}

QString ScheduleLine::text(Field f) const
{
    return isTextField(f) ? m_texts[int(f)] : QString();
}

void ScheduleLine::setText(Field f, const QString &text)
{
    if (!isTextField(f) || m_texts[int(f)] == text)
        return;
    m_texts[int(f)] = text;
    emit fieldChanged(f);
}

void ScheduleLine::finishEditing(Field f)
{
    if (!isTextField(f))
        return;
    checkValues();
    if (f == Field::TargetElm || f == Field::TargetCore) {
        newTargetSelected();
        recheck();
    }
}

int ScheduleLine::index(Field f) const
{
    return isChoiceField(f) ? m_indexes[int(f)] : -1;
}

int ScheduleLine::choiceCount(Field f) const
{
    return isChoiceField(f) ? int(m_choices[int(f)].size()) : 0;
}

QString ScheduleLine::choiceText(Field f, int idx) const
{
    return isChoiceField(f) ? m_choices[int(f)].value(idx) : QString();
}

QStringList ScheduleLine::choiceTexts(Field f) const
{
    return isChoiceField(f) ? m_choices[int(f)] : QStringList();
}

void ScheduleLine::setIndexSilently(Field f, int idx)
{
    m_indexes[int(f)] = idx;
    emit fieldChanged(f);
}

void ScheduleLine::setIndex(Field f, int idx)
{
    if (!isChoiceField(f) || idx < 0 || idx >= choiceCount(f) || idx == index(f))
        return;
    setIndexSilently(f, idx);
    // The check comes first, as in the editor, whose check is connected before the reactions.
    checkValues();
    reactToIndex(f, idx);
    switch (f) {
    case Field::MonoCrystal:
    case Field::ScanType:
    case Field::StdBlockType:
    case Field::BlockUnit:
        recheck();
        break;
    default:
        break;
    }
}

void ScheduleLine::reactToIndex(Field f, int idx)
{
    switch (f) {
    case Field::MonoCrystal:
        newMonoCrystalSelected(idx);
        break;
    case Field::ScanType:
        newScanTypeSelected(idx);
        break;
    case Field::StdBlockType:
        loadStdBlocks(idx);
        break;
    case Field::BlockUnit:
        if (idx >= 0 && idx < unitCount) {
            m_quick.setUnit(idx);
            m_step.setUnit(idx);
        }
        break;
    default:
        break;
    }
}

void ScheduleLine::setBlocks(int n)
{
    n = qBound(1, n, maxBlocks);
    if (n == m_blocks)
        return;
    m_blocks = n;
    emit fieldChanged(Field::Blocks);
    checkValues();
    m_quick.setCount(n);
    m_step.setCount(n);
    recheck();
}

void ScheduleLine::requestBlocks(int n)
{
    if (n < 1 || n > maxBlocks)
        return;
    if (n != m_blocks) {
        m_blocks = n;
        emit fieldChanged(Field::Blocks);
        checkValues();
    }
    m_quick.setCount(n);
    m_step.setCount(n);
    // The visible set follows the scan type.
    emit fieldChanged(Field::Blocks);
}

// ---- derived values

const aAtom &ScheduleLine::targetAtom() const
{
    const QString &text = m_texts[int(Field::TargetElm)];
    if (!m_atom || m_atomTable != xrayDataBase.generation() || m_atomText != text) {
        m_atom = &xrayDataBase.findAtom(text);
        m_atomText = text;
        m_atomTable = xrayDataBase.generation();
    }
    return *m_atom;
}

int ScheduleLine::atomNumber() const
{
    const aAtom &atom = targetAtom();
    if (atom.number > 0)
        return atom.number;
    bool ok = false;
    const int n = targetElm().toInt(&ok, 10);
    return xrayDataBase.atomByNumber(ok ? n : 0).number;
}

int ScheduleLine::defaultEdgeNo() const
{
    return xrayDataBase.defaultEdge(targetAtom(), crystalMaxEnergy);
}

int ScheduleLine::edgeNoOf(const aAtom &atom) const
{
    const int idx = xrayDataBase.edgeIndex(targetCore());
    // An edge the element lacks (energy -1) would send a negative energy to the beamline.
    if (idx < 0 || (atom.number > 0 && edgeEnergyOf(atom, idx) <= 0))
        return xrayDataBase.defaultEdge(atom, crystalMaxEnergy);
    return idx;
}

int ScheduleLine::edgeNo() const
{
    return edgeNoOf(targetAtom());
}

double ScheduleLine::edgeEnergyEv() const
{
    // The element is looked up once for the edge and its energy.
    const aAtom &atom = targetAtom();
    return edgeEnergyOf(atom, edgeNoOf(atom));
}

double ScheduleLine::measTime(int i) const
{
    return LineRules::timeAt(measTimes(), i);
}

// ---- check

bool ScheduleLine::checkValues()
{
    // While a record is read, the reactions' checks would each give the answer of the one at
    // its end.
    if (m_holdChecks > 0)
        return !m_hasErrors && !m_hasWarnings;
    bool ok = false;
    const int holder = holderNo().toInt(&ok, 10);
    const bool badHolder = !ok || holder <= 0;
    setMark(Field::HolderNo, badHolder ? Mark::Error : Mark::Normal);

    const bool badSample = sampleId().simplified().isEmpty();
    setMark(Field::SampleId, badSample ? Mark::Warning : Mark::Normal);

    const aAtom &atom = xrayDataBase.findAtom(targetAtom().symbol);
    const bool badElement = atom.number <= 0;
    setMark(Field::TargetElm, badElement ? Mark::Error : Mark::Normal);

    // An edge the element lacks counts as a bad edge; with no element there is nothing to
    // compare with, and the element error is what the operator must fix first.
    const int edge = xrayDataBase.edgeIndex(targetCore());
    const bool badEdge = edge < 0 || (!badElement && edgeEnergyOf(atom, edge) <= 0);
    setMark(Field::TargetCore, badEdge ? Mark::Warning : Mark::Normal);

    const bool badFile = dataFile().simplified().isEmpty();
    // The node receives Latin-1: a data file name outside it lands under another name than
    // the one the journal records, a comment or sample id arrives with '?' in places.
    const bool wireFile = !LineRules::fitsLatin1(dataFile());
    setMark(Field::DataFile, wireFile ? Mark::Error : badFile ? Mark::Warning : Mark::Normal);
    const bool wireComment = !LineRules::fitsLatin1(comment());
    const bool wireSample = !LineRules::fitsLatin1(sampleId());
    if (wireSample && !badSample)
        setMark(Field::SampleId, Mark::Warning);

    for (Field f : {Field::RefSample, Field::MeasDark, Field::Tuning, Field::MonoCrystal,
                    Field::ScanType, Field::MeasMode, Field::BlockDefType, Field::StdBlockType,
                    Field::BlockDefFile, Field::MeasTimes, Field::Blocks, Field::BlockUnit})
        setMark(f, Mark::Normal);
    setMark(Field::Comment, wireComment ? Mark::Warning : Mark::Normal);
    QStringList blockErrors;
    QStringList blockWarnings;
    checkBlocks(&blockErrors, &blockWarnings);

    if (badEdge) {
        const int def = defaultEdgeNo();
        const QStringList &names = xrayDataBase.edgeNames();
        if (def >= 0 && def < names.size())
            setText(Field::TargetCore, names.at(def));
    }

    m_errors.clear();
    if (LineRules::holderLooksLikeComment(holderNo()))
        m_errors << QCoreApplication::translate(
            "ScheduleEdit", "Holder No. must not begin with \"#\": the schedule file would read "
                            "the line as a comment.");
    else if (badHolder)
        m_errors << QCoreApplication::translate("ScheduleEdit", "Holder No. must be specified.");
    if (badElement)
        m_errors << QCoreApplication::translate("ScheduleEdit",
                                                "Target Element must be specified.");
    if (wireFile)
        m_errors << QCoreApplication::translate(
            "ScheduleEdit", "File Name holds characters the node cannot receive (it takes "
                            "Latin-1 only): the data file would be saved under another name.");
    m_errors << blockErrors;
    // A field of the file that its editor could not hold stays an error until it is edited.
    if (!m_cutFields.isEmpty()) {
        const QStringList now = toStringList();
        for (auto it = m_cutFields.cbegin(); it != m_cutFields.cend(); ++it) {
            if (now.value(it.key() - 1) == it.value())
                m_errors << QCoreApplication::translate(
                                "ScheduleEdit", "Field %1 of the schedule file is longer than %2 "
                                                "characters and was cut.")
                                .arg(it.key())
                                .arg(CsvRecords::maxFieldLength);
        }
    }
    m_hasErrors = !m_errors.isEmpty();

    m_warnings.clear();
    if (badSample)
        m_warnings << QCoreApplication::translate("ScheduleEdit", "Sample ID is not specified.");
    if (badEdge)
        m_warnings << QCoreApplication::translate("ScheduleEdit", "Target Edge is not specified.");
    if (badFile)
        m_warnings << QCoreApplication::translate("ScheduleEdit",
                                                  "Data File Nmae is not specified.");
    if (wireComment)
        m_warnings << QCoreApplication::translate(
            "ScheduleEdit", "Comment holds characters the node cannot receive (it takes Latin-1 "
                            "only): they arrive as \"?\".");
    if (wireSample)
        m_warnings << QCoreApplication::translate(
            "ScheduleEdit", "Sample ID holds characters the node cannot receive (it takes "
                            "Latin-1 only): they would arrive as \"?\".");
    m_warnings << blockWarnings;
    m_hasWarnings = !m_warnings.isEmpty();

    emit checked();
    return !m_hasErrors && !m_hasWarnings;
}

bool ScheduleLine::blockCellInError(int set, int row, BlockSet::Column c) const
{
    for (const BlockCell &cell : m_blockErrors) {
        if (cell.set == set && cell.row == row && cell.column == c)
            return true;
    }
    return false;
}

void ScheduleLine::checkBlocks(QStringList *errors, QStringList *warnings)
{
    m_blockErrors.clear();
    // The first check runs while the line is being made, before the layouts are in the sets.
    if (!m_built)
        return;
    const int shown = scanType() == 0 ? 0 : 1;
    const BlockSet &set = currentBlocks();
    const int n = qBound(0, m_blocks, set.maxBlocks());
    const int unit = blockUnit();
    const auto node = [&set](int i) {
        return LineRules::Node{set.startPosText(i), set.startEv(i), set.pointsText(i)};
    };
    QList<LineRules::BlockProblem> problems;
    switch (blockDefType()) {
    case 0:
        // The node lays the blocks out; the line gives the first energy and the times.
        problems = LineRules::checkFirstNode(node(0), unit, set.latticeSpacing());
        problems += LineRules::checkTimes(measTimes(), maxBlocks);
        break;
    case 1:
        // The blocks come from the file at run time (checked when it is read); the times from
        // the line.
        problems = LineRules::checkTimes(measTimes(), maxBlocks);
        if (m_fileBlocks.count > 0 && m_fileBlocks.file == blockDefFile() &&
            m_fileBlocks.scanType == scanType() && m_fileBlocks.count != n) {
            if (m_fileBlocks.count < n)
                *errors << QCoreApplication::translate(
                               "ScheduleEdit", "%1 gives %2 blocks, but Blocks asks for %3.")
                               .arg(m_fileBlocks.file)
                               .arg(m_fileBlocks.count)
                               .arg(n);
            else
                *warnings
                    << QCoreApplication::translate(
                           "ScheduleEdit",
                           "%1 gives %2 blocks, Blocks is %3: blocks 1 to %3 of the file run.")
                           .arg(m_fileBlocks.file)
                           .arg(m_fileBlocks.count)
                           .arg(n);
        }
        break;
    case 2: {
        QList<LineRules::Node> nodes;
        for (int i = 0; i <= n; ++i)
            nodes.append(node(i));
        problems = LineRules::checkBlocks(nodes, unit, set.latticeSpacing(), measTimes());
        break;
    }
    default:
        break;
    }
    for (const LineRules::BlockProblem &p : std::as_const(problems)) {
        *errors << p.message;
        switch (p.field) {
        case LineRules::BlockProblem::Start:
            m_blockErrors.append({shown, p.block, BlockSet::Column::StartPos});
            break;
        case LineRules::BlockProblem::End:
            m_blockErrors.append({shown, p.block + 1, BlockSet::Column::StartPos});
            break;
        case LineRules::BlockProblem::Points:
            m_blockErrors.append({shown, p.block, BlockSet::Column::Points});
            break;
        case LineRules::BlockProblem::Time:
            setMark(Field::MeasTimes, Mark::Error);
            break;
        }
    }
}

QString ScheduleLine::errorText() const
{
    return m_errors.isEmpty() ? QCoreApplication::translate("ScheduleEdit", "No. Erros")
                              : m_errors.join(QLatin1Char('\n'));
}

QString ScheduleLine::warningText() const
{
    return m_warnings.isEmpty() ? QCoreApplication::translate("ScheduleEdit", "No. Warnings")
                                : m_warnings.join(QLatin1Char('\n'));
}

// ---- reactions

void ScheduleLine::applyAutomaticCrystal()
{
    // With no crystal configured the spacing stays as it is.
    const int idx = automaticCrystal(edgeEnergyEv());
    if (idx >= 0 && idx < monoCrystals.size())
        setLatticeSpacing(monoCrystals.at(idx).d);
}

void ScheduleLine::setLatticeSpacing(double d)
{
    m_d = d;
    // Each line converts its angles with its own crystal; the shared spacing still follows the
    // crystal chosen last, for readers of it outside the lines.
    m_quick.setLatticeSpacing(d);
    m_step.setLatticeSpacing(d);
    units.setD(d);
}

double ScheduleLine::latticeSpacing() const
{
    return m_d > 0 ? m_d : units.d;
}

void ScheduleLine::showAllNodes()
{
    m_quick.showNodes();
    m_step.showNodes();
}

void ScheduleLine::newTargetSelected()
{
    const double e = edgeEnergyEv();
    m_quick.setEdge(e);
    m_step.setEdge(e);
    if (monoCrystal() == 0) {
        applyAutomaticCrystal();
        // Angles depend on the spacing just chosen.
        showAllNodes();
    }
}

void ScheduleLine::newMonoCrystalSelected(int idx)
{
    if (idx > 0 && idx - 1 < monoCrystals.size())
        setLatticeSpacing(monoCrystals.at(idx - 1).d);
    else if (idx == 0)
        applyAutomaticCrystal();
    showAllNodes();
}

void ScheduleLine::newScanTypeSelected(int idx)
{
    if (idx == 0) {
        setIndex(Field::MeasMode, 0);
        m_measModeEnabled = false;
        emit fieldChanged(Field::MeasMode);
        m_stepCount = m_blocks;
        requestBlocks(1);
        m_stepTimes = measTimes();
        setText(Field::MeasTimes, m_quickTimes);
    } else if (idx == 1) {
        m_measModeEnabled = true;
        emit fieldChanged(Field::MeasMode);
        m_quickCount = m_blocks;
        requestBlocks(m_stepCount);
        m_quickTimes = measTimes();
        setText(Field::MeasTimes, m_stepTimes);
    }
}

void ScheduleLine::loadStdBlocks(int idx)
{
    if (!StdBlocks::isType(idx))
        return;
    const StdLayout q = StdBlocks::quick(idx);
    m_quick.setBlocks(q.blocks, q.nodes, {}, q.deltas);
    const StdLayout s = StdBlocks::step(idx);
    m_step.setBlocks(s.blocks, s.nodes, {}, s.deltas);
}

void ScheduleLine::toRel()
{
    m_quick.setRelative(true);
    m_step.setRelative(true);
}

void ScheduleLine::toAbs()
{
    m_quick.setRelative(false);
    m_step.setRelative(false);
}

// ---- schedule-file record

QStringList ScheduleLine::toStringList() const
{
    QStringList f;
    f << holderNo() << sampleId() << comment() << refSample() << dataFile();
    const aAtom &atom = targetAtom();
    f << atom.symbol;
    f << xrayDataBase.edgeNames().value(edgeNoOf(atom));
    f << currentText(Field::MeasDark) << currentText(Field::Tuning)
      << currentText(Field::MonoCrystal) << currentText(Field::ScanType)
      << currentText(Field::MeasMode) << currentText(Field::BlockDefType)
      << currentText(Field::StdBlockType);
    f << blockDefFile() << measTimes();
    const int n = m_blocks;
    f << QString::number(n) << currentText(Field::BlockUnit);
    const BlockSet &set = currentBlocks();
    for (int i = 0; i < n; ++i)
        f << set.startPosText(i) << set.pointsText(i) << set.deltaText(i);
    // The end node of the last block, so that a record restores the whole scan.
    if (set.isRow(n))
        f << set.startPosText(n);
    return f;
}

bool ScheduleLine::fromStringList(const QStringList &fields)
{
    // Checked once, at the end.
    m_reading = true;
    ++m_holdChecks;
    const auto readingDone = qScopeGuard([this] { m_reading = false; });
    const auto has = [&fields](int pos) { return pos <= fields.size(); }; // 1-based
    const auto at = [&fields](int pos) { return fields.at(pos - 1); };
    // Points and counts written as integral decimals ("60.0", as pandas writes an integer
    // column with gaps) are those integers.
    const auto integral = [&](int pos) {
        int n = 0;
        const QString text = at(pos);
        return CsvRecords::readIntegral(text, &n) ? QString::number(n) : text;
    };

    const Field texts[] = {Field::HolderNo, Field::SampleId, Field::Comment, Field::RefSample,
                           Field::DataFile};
    for (int p = RecHolderNo; p <= RecDataFile; ++p) {
        if (has(p))
            setText(texts[p - 1], at(p));
    }
    if (has(RecElement))
        setText(Field::TargetElm, xrayDataBase.findAtom(at(RecElement)).symbol);
    if (has(RecEdge))
        setText(Field::TargetCore, at(RecEdge));
    newTargetSelected();

    const struct
    {
        int pos;
        Field field;
    } combos[] = {{RecMeasDark, Field::MeasDark},        {RecTuning, Field::Tuning},
                  {RecCrystal, Field::MonoCrystal},      {RecScanType, Field::ScanType},
                  {RecMeasMode, Field::MeasMode},        {RecBlockDefType, Field::BlockDefType},
                  {RecStdBlockType, Field::StdBlockType}};
    for (const auto &c : combos) {
        if (!has(c.pos))
            continue;
        const ChoiceList *choices = choiceListOf(c.field);
        const int idx = choices ? choices->indexOf(at(c.pos)) : crystalComboIndex(at(c.pos));
        setIndex(c.field, idx);
    }

    if (has(RecBlockDefFile))
        setText(Field::BlockDefFile, at(RecBlockDefFile));
    if (has(RecMeasTimes))
        setText(Field::MeasTimes, at(RecMeasTimes));
    if (has(RecBlocks)) {
        const int n = integral(RecBlocks).toInt(nullptr, 10);
        if (n < 1 || n > maxBlocks) {
            emit log(QCoreApplication::translate(
                         "ScheduleEdit",
                         "Schedule line %1: block count \"%2\" is outside 1 to %3; %4 blocks kept.")
                         .arg(m_number > 0 ? QString::number(m_number) : QString(), at(RecBlocks))
                         .arg(maxBlocks)
                         .arg(m_blocks),
                     Severity::Error);
        }
        requestBlocks(n);
    }
    if (has(RecBlockUnit))
        setIndex(Field::BlockUnit, m_choices[int(Field::BlockUnit)].indexOf(at(RecBlockUnit)));

    BlockSet &set = currentBlocks();
    const int n = m_blocks;
    for (int i = 0; i < n; ++i) {
        if (has(recNodePos(i)))
            set.setStartPosText(i, at(recNodePos(i)));
    }
    if (has(recNodePos(n)))
        set.setStartPosText(n, at(recNodePos(n)));
    // Every block gets its written points and the delta follows from points and width; only a
    // block written with 0 points takes its points from the written delta. The points are set
    // without the points/delta chain: positions re-read from six digits in A or deg give
    // slightly other widths, and the chain would then truncate the points a little lower.
    for (int i = 0; i < n; ++i) {
        const QString points = has(recPointsPos(i)) ? integral(recPointsPos(i)) : QString();
        if (points.toInt(nullptr, 10) != 0) {
            set.setPointsKeepingChain(i, points);
        } else {
            if (has(recPointsPos(i)))
                set.setPointsText(i, points);
            if (has(recDeltaPos(i)))
                set.setDeltaText(i, at(recDeltaPos(i)));
        }
    }

    if (blockDefType() == 0)
        loadStdBlocks(stdBlockType());

    m_cutFields.clear();
    // The record as the line now writes it only when some field was too long to hold.
    const bool anyCut = std::any_of(fields.cbegin(), fields.cend(), [](const QString &f) {
        return f.size() > CsvRecords::maxFieldLength;
    });
    if (anyCut) {
        const QStringList now = toStringList();
        for (int p = 1; p <= fields.size() && p <= now.size(); ++p) {
            if (at(p).size() > CsvRecords::maxFieldLength)
                m_cutFields.insert(p, now.at(p - 1));
        }
    }
    m_reading = false;
    --m_holdChecks;
    for (int which = 0; which < 2; ++which) {
        if (m_setsRead & (1 << which))
            emit blocksChanged(which, -1);
    }
    m_setsRead = 0;
    return checkValues();
}

void ScheduleLine::copyFrom(const ScheduleLine &other)
{
    fromStringList(other.toStringList());
}

// ---- block-definition files

bool ScheduleLine::blockFileFailed(const QString &reason)
{
    m_blockFileError = reason;
    emit log(reason, Severity::Error);
    return false;
}

bool ScheduleLine::loadBlockDefFile()
{
    return loadBlocks(blockDefFile(), true);
}

bool ScheduleLine::loadBlockFile(const QString &fname)
{
    return loadBlocks(fname, false);
}

QString ScheduleLine::blockDefFileProblem() const
{
    BlockFile::ReadResult r;
    QString reason;
    if (!read9809Checked(blockDefFile(), &reason) ||
        !readChecked(blockDefFile(), true, &r, &reason))
        return reason;
    return QString();
}

bool ScheduleLine::read9809Checked(const QString &fname, QString *reason) const
{
    switch (BlockFile::check9809(fname, reason)) {
    case BlockFile::Kind9809::Unreadable:
        return false;
    case BlockFile::Kind9809::Yes:
        // 9809 data files are recognised, but no blocks are taken from them.
        *reason = QCoreApplication::translate("ScheduleEdit",
                                              "%1 is a 9809 data file; no blocks are read from it.")
                      .arg(fname);
        return false;
    case BlockFile::Kind9809::No:
        break;
    }
    return true;
}

bool ScheduleLine::readChecked(const QString &fname, bool forRun, BlockFile::ReadResult *r,
                               QString *reason) const
{
    *r = BlockFile::read(fname, maxBlocks, m_d);
    if (!r->ok) {
        *reason = r->error;
        return false;
    }
    const int shown = scanType();
    if (shown != 0 && shown != 1)
        return true;
    // The set of the scan type shown is what a run sends: it must be whole and runnable. At run
    // time it must also hold the blocks Blocks asks for, with the times of MeasTimes.
    const QStringList problems = BlockFile::checkSet(
        shown == 0 ? r->quick : r->step, shown == 0 ? QStringLiteral("QN") : QStringLiteral("SN"),
        m_blocks, forRun ? m_blocks : 0, edgeEnergyEv(), r->hasUnit ? r->unit : blockUnit(),
        latticeSpacing(), forRun ? measTimes() : QString());
    if (problems.isEmpty())
        return true;
    *reason = QCoreApplication::translate("ScheduleEdit", "%1: %2")
                  .arg(fname, problems.join(QLatin1Char(' ')));
    return false;
}

bool ScheduleLine::loadBlocks(const QString &fname, bool forRun)
{
    QString reason;
    if (!read9809Checked(fname, &reason))
        return blockFileFailed(reason);
    BlockFile::ReadResult r;
    if (!readChecked(fname, forRun, &r, &reason))
        return blockFileFailed(reason);
    applyBlockFile(fname, r);
    return true;
}

bool ScheduleLine::saveBlockFile(const QString &fname)
{
    const bool quickShown = scanType() == 0;
    const bool stepShown = scanType() == 1;
    BlockFile::Content c;
    // Exactly the blocks the line shows: a layout of 3 blocks loaded while Blocks holds 4 has
    // no fourth block, whatever the Blocks field says.
    c.shownBlocks = currentBlocks().count();
    c.unit = blockUnit();
    c.shown = rowsOf(currentBlocks(), c.shownBlocks, measTimes());
    // For the scan type shown, the kept count and times are stale until the next switch; the
    // Blocks and MeasTimes fields hold what the operator sees, so those are written. The set
    // not shown is written with the count it will show when its scan type is chosen.
    c.quickCount = quickShown ? c.shownBlocks : m_quickCount;
    c.quick = rowsOf(m_quick, c.quickCount, quickShown ? measTimes() : m_quickTimes);
    c.stepCount = stepShown ? c.shownBlocks : m_stepCount;
    c.step = rowsOf(m_step, c.stepCount, stepShown ? measTimes() : m_stepTimes);

    const BlockFile::WriteResult r = BlockFile::write(fname, c);
    if (!r.ok)
        return blockFileFailed(r.error);
    m_blockFileError.clear();
    return true;
}

bool ScheduleLine::readBlockFromNormal(const QString &fname)
{
    BlockFile::ReadResult r;
    QString reason;
    if (!readChecked(fname, false, &r, &reason))
        return blockFileFailed(reason);
    applyBlockFile(fname, r);
    return true;
}

void ScheduleLine::applyBlockFile(const QString &fname, const BlockFile::ReadResult &r)
{
    for (const QString &m : r.messages)
        emit log(m, Severity::Notice);

    if (r.hasUnit && r.unit >= 0 && r.unit < choiceCount(Field::BlockUnit))
        setIndex(Field::BlockUnit, r.unit);

    const int shown = scanType();
    const auto apply = [this, shown](BlockSet &set, const BlockFile::SetData &d, int type,
                                     int &keptCount, QString &keptTimes) {
        // The count "held before" of the type shown is the Blocks field, not the stale kept one.
        int count = type == shown ? m_blocks : keptCount;
        if (d.hasCount)
            count = d.count;
        count = qBound(1, count, maxBlocks);
        keptCount = count;
        set.setBlocks(count, d.starts, d.points, {});
        // A file without node lines for this set must not wipe its times.
        if (!d.times.isEmpty())
            keptTimes = d.times.join(QStringLiteral(", "));
        return count;
    };
    const int quick = apply(m_quick, r.quick, 0, m_quickCount, m_quickTimes);
    const int step = apply(m_step, r.step, 1, m_stepCount, m_stepTimes);

    // The Blocks field and MeasTimes stay as the operator set them: a run sends Blocks blocks
    // of the file with the times of MeasTimes. The check says when the counts differ.
    m_fileBlocks.file = fname;
    m_fileBlocks.scanType = shown;
    m_fileBlocks.count = shown == 0 ? quick : shown == 1 ? step : 0;
    m_blockFileError.clear();
    recheck();
}

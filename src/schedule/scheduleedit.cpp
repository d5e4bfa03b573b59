#include "schedule/scheduleedit.h"
#include "ui_scheduleedit.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "core/configfile.h"
#include "core/csvrecords.h"
#include "core/optiontables.h"
#include "core/units.h"
#include "schedule/blockfile.h"
#include "schedule/linerules.h"
#include "schedule/oneblock.h"
#include "schedule/oneblocks.h"
#include "schedule/scanplot.h"
#include "schedule/stdblocks.h"
#include "widgets/fileselectdialog.h"
#include "widgets/stylesheet.h"
#include "widgets/wheelguard.h"

Q_LOGGING_CATEGORY(lcScheduleLine, "tolvane.schedule.line")

namespace {

const QString normalStyle = QStringLiteral("background-color: rgb(240, 240, 240);");
const QString warningStyle = QStringLiteral("background-color: rgb(255, 251, 135);");
const QString errorStyle = QStringLiteral("background-color: rgb(255, 175, 175);");
const QString buttonAlertStyle = QStringLiteral("background-color: rgb(255, 192, 192);");

// Block sets hold the spin box maximum plus one end node.
constexpr int maxBlocks = 10;

double edgeEnergyOf(const aAtom &atom, int edgeNo)
{
    if (edgeNo < 0 || edgeNo >= atom.edges.size())
        return -1000;
    return atom.edges.at(edgeNo).energy * 1000;
}

// Nodes 0 .. count of a set, with the times of blocks 0 .. count-1 from a times text.
BlockFile::SetRows rowsOf(const OneBlocks &set, int count, const QString &times)
{
    BlockFile::SetRows rows;
    rows.unit = set.unit();
    count = qBound(0, count, set.maxBlocks());
    for (int i = 0; i <= count; ++i) {
        const OneBlock *row = set.row(i);
        if (!row)
            break;
        rows.nodesEv.append(row->startEv());
        if (i < count) {
            rows.points.append(row->points());
            rows.times.append(BlockFile::timeAt(times, i));
        }
    }
    return rows;
}

} // namespace

ScheduleEdit::ScheduleEdit(QWidget *parent)
    : QFrame(parent)
    , ui(new Ui::ScheduleEdit)
{
    ui->setupUi(this);

    // The check is connected before every other connection of the same signals, so it runs
    // first: a bad edge is already replaced when newTargetSelected() reads it.
    for (QLineEdit *e : {ui->HolderNo, ui->SampleId, ui->TargetElm, ui->TargetCore, ui->DataFile,
                         ui->Comment, ui->RefSample, ui->BlockDefFile, ui->MeasTimes})
        connect(e, &QLineEdit::editingFinished, this, &ScheduleEdit::checkValues);
    for (QComboBox *c : {ui->MeasDark, ui->Tuning, ui->MonoCrystal, ui->ScanType, ui->MeasMode,
                         ui->BlockDefType, ui->StdBlockType, ui->BlockUnit})
        connect(c, &QComboBox::currentIndexChanged, this, &ScheduleEdit::checkValues);
    connect(ui->Blocks, &QSpinBox::valueChanged, this, &ScheduleEdit::checkValues);

    connect(ui->InsertUp, &QPushButton::clicked, this, &ScheduleEdit::insertUp);
    connect(ui->InsertDown, &QPushButton::clicked, this, &ScheduleEdit::insertDown);
    connect(ui->Copy, &QPushButton::clicked, this, &ScheduleEdit::copy);
    connect(ui->Cut, &QPushButton::clicked, this, &ScheduleEdit::cut);

    // The boxes are made when first opened (most lines never open them); publishLists()
    // keeps their texts, which they take when they are made.
    publishLists();
    connect(ui->Errors, &QPushButton::clicked, this, [this] { showBox(errorBox()); });
    connect(ui->Warns, &QPushButton::clicked, this, [this] { showBox(warningBox()); });

    darkChoices.fillCombo(ui->MeasDark);
    tuneChoices.fillCombo(ui->Tuning);
    scanTypeChoices.fillCombo(ui->ScanType);
    measModeChoices.fillCombo(ui->MeasMode);
    blockSetupChoices.fillCombo(ui->BlockDefType);
    stdTypeChoices.fillCombo(ui->StdBlockType);

    ui->MonoCrystal->addItem(QStringLiteral("-"));
    for (const CrystalEntry &c : std::as_const(monoCrystals))
        ui->MonoCrystal->addItem(c.name);
    newMonoCrystalSelected(0);
    connect(ui->MonoCrystal, &QComboBox::currentIndexChanged, this,
            &ScheduleEdit::newMonoCrystalSelected);

    m_stepTimes = QStringLiteral("1,1,1,1");
    m_quickTimes = QStringLiteral("300");
    m_stepCount = 4;
    m_quickCount = 1;

    m_quickBlocks = new OneBlocks(ui->SBlockFrame);
    m_quickBlocks->setObjectName(QStringLiteral("QuickBlocks"));
    m_quickBlocks->build(maxBlocks);
    m_stepBlocks = new OneBlocks(ui->SBlockFrame);
    m_stepBlocks->setObjectName(QStringLiteral("StepBlocks"));
    m_stepBlocks->build(maxBlocks);
    ui->OneBlocksLayout->addWidget(m_quickBlocks, 0, 0);
    ui->OneBlocksLayout->addWidget(m_stepBlocks, 0, 1);

    for (const UnitDef &u : unitTable)
        ui->BlockUnit->addItem(u.name);

    // A file dialog weighs about as much as the rest of the line: it is made when first
    // opened, preselecting the name the field held when the line was made.
    m_initialBlockFile = ui->BlockDefFile->text();
    connect(ui->BlockDefFileSelect, &QPushButton::clicked, this, &ScheduleEdit::selectBlockDefFile);
    connect(ui->BlockDefFileSave, &QPushButton::clicked, this, &ScheduleEdit::saveBlockDefFile);

    newTargetSelected();
    connect(ui->TargetElm, &QLineEdit::editingFinished, this, &ScheduleEdit::newTargetSelected);
    connect(ui->TargetCore, &QLineEdit::editingFinished, this, &ScheduleEdit::newTargetSelected);
    newScanTypeSelected(ui->ScanType->currentIndex());
    connect(ui->ScanType, &QComboBox::currentIndexChanged, this,
            &ScheduleEdit::newScanTypeSelected);
    connect(ui->MeasMode, &QComboBox::currentIndexChanged, this,
            &ScheduleEdit::newMeasModeSelected);
    newBlockDefTypeSelected(ui->BlockDefType->currentIndex());
    connect(ui->BlockDefType, &QComboBox::currentIndexChanged, this,
            &ScheduleEdit::newBlockDefTypeSelected);
    newStdBlockTypeSelected(ui->StdBlockType->currentIndex());
    connect(ui->StdBlockType, &QComboBox::currentIndexChanged, this,
            &ScheduleEdit::newStdBlockTypeSelected);
    newBlockUnitSelected(ui->BlockUnit->currentIndex());
    connect(ui->BlockUnit, &QComboBox::currentIndexChanged, this,
            &ScheduleEdit::newBlockUnitSelected);
    newRequestedBlocks(ui->Blocks->value());
    connect(ui->Blocks, &QSpinBox::valueChanged, this, &ScheduleEdit::newRequestedBlocks);

    connect(ui->ToRel, &QPushButton::clicked, this, &ScheduleEdit::toRel);
    connect(ui->ToAbs, &QPushButton::clicked, this, &ScheduleEdit::toAbs);

    // Beside "E." and "W."; the plot itself is made only when first asked for.
    auto *plotButton = new QPushButton(tr("Plot"), ui->frame_12);
    plotButton->setObjectName(QStringLiteral("ShowScanPlot"));
    plotButton->setMaximumSize(40, 17);
    plotButton->setToolTip(tr("<html><head/><body><p>Shows the blocks of this line along the "
                              "energy axis.</p></body></html>"));
    ui->gridLayout_frame_12->addWidget(plotButton, 1, 2);
    connect(plotButton, &QPushButton::clicked, this, &ScheduleEdit::showScanPlot);

    // Scrolling the schedule over a box must not change it.
    WheelGuard::protect(this);
}

ScheduleEdit::~ScheduleEdit()
{
    delete ui;
}

// ---- derived values

aAtom ScheduleEdit::targetAtom() const
{
    return xrayDataBase.findAtom(ui->TargetElm->text());
}

int ScheduleEdit::atomNumber() const
{
    const aAtom atom = targetAtom();
    if (atom.number > 0)
        return atom.number;
    bool ok = false;
    const int n = ui->TargetElm->text().toInt(&ok, 10);
    return xrayDataBase.atomByNumber(ok ? n : 0).number;
}

int ScheduleEdit::defaultEdgeNo() const
{
    return xrayDataBase.defaultEdge(targetAtom(), crystalMaxEnergy);
}

int ScheduleEdit::edgeNo() const
{
    const int idx = xrayDataBase.edgeIndex(ui->TargetCore->text());
    if (idx < 0)
        return defaultEdgeNo();
    // An edge the element lacks (energy -1) would send a negative energy to the beamline.
    const aAtom atom = targetAtom();
    if (atom.number > 0 && edgeEnergyOf(atom, idx) <= 0)
        return defaultEdgeNo();
    return idx;
}

double ScheduleEdit::edgeEnergyEv() const
{
    return edgeEnergyOf(targetAtom(), edgeNo());
}

double ScheduleEdit::measTime(int i) const
{
    QString text = ui->MeasTimes->text();
    text.replace(QLatin1Char(','), QLatin1Char(' '));
    const QStringList parts = text.simplified().split(QLatin1Char(' '));
    if (parts.isEmpty())
        return 1.0;
    return parts.at(qBound(0, i, int(parts.size()) - 1)).toDouble();
}

QLabel *ScheduleEdit::estimateLabel() const
{
    return ui->EstTime;
}

OneBlocks *ScheduleEdit::currentBlocks() const
{
    return ui->ScanType->currentIndex() == 0 ? m_quickBlocks : m_stepBlocks;
}

// ---- validation

void ScheduleEdit::mark(QWidget *w, Mark m)
{
    switch (m) {
    case Mark::Normal:
        setStyleSheetIfChanged(w, normalStyle);
        break;
    case Mark::Warning:
        setStyleSheetIfChanged(w, warningStyle);
        break;
    case Mark::Error:
        setStyleSheetIfChanged(w, errorStyle);
        break;
    }
}

bool ScheduleEdit::checkValues()
{
    bool ok = false;
    const int holder = ui->HolderNo->text().toInt(&ok, 10);
    const bool badHolder = !ok || holder <= 0;
    mark(ui->HolderNo, badHolder ? Mark::Error : Mark::Normal);

    const bool badSample = ui->SampleId->text().simplified().isEmpty();
    mark(ui->SampleId, badSample ? Mark::Warning : Mark::Normal);

    const aAtom atom = xrayDataBase.findAtom(xrayDataBase.findAtom(ui->TargetElm->text()).symbol);
    const bool badElement = atom.number <= 0;
    mark(ui->TargetElm, badElement ? Mark::Error : Mark::Normal);

    // An edge the element lacks counts as a bad edge; with no element there is nothing to
    // compare with, and the element error is what the operator must fix first.
    const int edge = xrayDataBase.edgeIndex(ui->TargetCore->text());
    const bool badEdge = edge < 0 || (!badElement && edgeEnergyOf(atom, edge) <= 0);
    mark(ui->TargetCore, badEdge ? Mark::Warning : Mark::Normal);

    const bool badFile = ui->DataFile->text().simplified().isEmpty();
    mark(ui->DataFile, badFile ? Mark::Warning : Mark::Normal);

    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->Comment, ui->RefSample, ui->MeasDark, ui->Tuning, ui->MonoCrystal, ui->ScanType,
             ui->MeasMode, ui->BlockDefType, ui->StdBlockType, ui->BlockDefFile, ui->MeasTimes,
             ui->Blocks, ui->BlockUnit})
        mark(w, Mark::Normal);

    if (badEdge) {
        const int def = defaultEdgeNo();
        const QStringList &names = xrayDataBase.edgeNames();
        if (def >= 0 && def < names.size())
            ui->TargetCore->setText(names.at(def));
    }

    m_errors.clear();
    if (LineRules::holderLooksLikeComment(ui->HolderNo->text()))
        m_errors << tr("Holder No. must not begin with \"#\": the schedule file would read the "
                       "line as a comment.");
    else if (badHolder)
        m_errors << tr("Holder No. must be specified.");
    if (badElement)
        m_errors << tr("Target Element must be specified.");
    // A field of the file that its editor could not hold stays an error until it is edited.
    if (!m_cutFields.isEmpty()) {
        const QStringList now = toStringList();
        for (auto it = m_cutFields.cbegin(); it != m_cutFields.cend(); ++it) {
            if (now.value(it.key() - 1) == it.value())
                m_errors << tr("Field %1 of the schedule file is longer than %2 characters and "
                               "was cut.")
                                .arg(it.key())
                                .arg(CsvRecords::maxFieldLength);
        }
    }
    m_hasErrors = !m_errors.isEmpty();

    m_warnings.clear();
    if (badSample)
        m_warnings << tr("Sample ID is not specified.");
    if (badEdge)
        m_warnings << tr("Target Edge is not specified.");
    if (badFile)
        m_warnings << tr("Data File Nmae is not specified.");
    m_hasWarnings = !m_warnings.isEmpty();

    publishLists();
    return !m_hasErrors && !m_hasWarnings;
}

QString ScheduleEdit::errorText() const
{
    return m_errors.isEmpty() ? tr("No. Erros") : m_errors.join(QLatin1Char('\n'));
}

QString ScheduleEdit::warningText() const
{
    return m_warnings.isEmpty() ? tr("No. Warnings") : m_warnings.join(QLatin1Char('\n'));
}

void ScheduleEdit::setLineNumber(int number)
{
    ui->No->setText(QString::number(number));
}

QMessageBox *ScheduleEdit::errorBox()
{
    if (!m_errorBox) {
        m_errorBox = new QMessageBox(this);
        m_errorBox->setObjectName(QStringLiteral("ErrorBox"));
        m_errorBox->setModal(false);
        m_errorBox->setText(errorText());
        titleBoxes();
    }
    return m_errorBox;
}

QMessageBox *ScheduleEdit::warningBox()
{
    if (!m_warningBox) {
        m_warningBox = new QMessageBox(this);
        m_warningBox->setObjectName(QStringLiteral("WarningBox"));
        m_warningBox->setModal(false);
        m_warningBox->setText(warningText());
        titleBoxes();
    }
    return m_warningBox;
}

void ScheduleEdit::showBox(QMessageBox *box)
{
    titleBoxes(); // the line may have moved since the box was made
    box->show();
    box->raise();
}

void ScheduleEdit::titleBoxes()
{
    // Several boxes of several lines may be open at once: each says whose it is.
    if (m_errorBox)
        m_errorBox->setWindowTitle(tr("Line %1: Errors").arg(ui->No->text()));
    if (m_warningBox)
        m_warningBox->setWindowTitle(tr("Line %1: Warnings").arg(ui->No->text()));
}

void ScheduleEdit::publishLists()
{
    if (m_errorBox)
        m_errorBox->setText(errorText());
    if (m_warningBox)
        m_warningBox->setText(warningText());
    titleBoxes();
    setStyleSheetIfChanged(ui->Errors, m_errors.isEmpty() ? QString() : buttonAlertStyle);
    setStyleSheetIfChanged(ui->Warns, m_warnings.isEmpty() ? QString() : buttonAlertStyle);
}

// ---- reactions to edits

void ScheduleEdit::applyAutomaticCrystal()
{
    // With no crystal configured the spacing stays as it is.
    const int idx = automaticCrystal(edgeEnergyEv());
    if (idx >= 0 && idx < monoCrystals.size())
        units.setD(monoCrystals.at(idx).d);
}

void ScheduleEdit::showAllNodes()
{
    for (OneBlocks *set : {m_quickBlocks, m_stepBlocks}) {
        if (set)
            set->showNodes();
    }
}

void ScheduleEdit::newTargetSelected()
{
    const double e = edgeEnergyEv();
    m_quickBlocks->setEdge(e);
    m_stepBlocks->setEdge(e);
    if (ui->MonoCrystal->currentIndex() == 0) {
        applyAutomaticCrystal();
        // Angles depend on the spacing just chosen.
        showAllNodes();
    }
}

void ScheduleEdit::newMonoCrystalSelected(int idx)
{
    if (idx > 0 && idx - 1 < monoCrystals.size())
        units.setD(monoCrystals.at(idx - 1).d);
    else if (idx == 0)
        applyAutomaticCrystal();
    showAllNodes();
}

void ScheduleEdit::newScanTypeSelected(int idx)
{
    if (idx == 0) {
        ui->MeasMode->setCurrentIndex(0);
        ui->MeasMode->setEnabled(false);
        m_stepCount = ui->Blocks->value();
        newRequestedBlocks(1);
        m_stepTimes = ui->MeasTimes->text();
        ui->MeasTimes->setText(m_quickTimes);
    } else if (idx == 1) {
        ui->MeasMode->setEnabled(true);
        m_quickCount = ui->Blocks->value();
        newRequestedBlocks(m_stepCount);
        m_quickTimes = ui->MeasTimes->text();
        ui->MeasTimes->setText(m_stepTimes);
    }
}

void ScheduleEdit::newMeasModeSelected(int) {}

void ScheduleEdit::newRequestedBlocks(int val)
{
    if (val < 1 || val > ui->Blocks->maximum())
        return;
    ui->Blocks->setValue(val);
    const int type = ui->ScanType->currentIndex();
    m_quickBlocks->setVisible(type == 0);
    m_stepBlocks->setVisible(type == 1);
    m_quickBlocks->setCount(val);
    m_stepBlocks->setCount(val);
}

void ScheduleEdit::newBlockDefTypeSelected(int idx)
{
    switch (idx) {
    case 0:
        ui->BlockDefStdFrame->setEnabled(true);
        ui->BlockDefFileFrame->setHidden(true);
        ui->BlockDefUserFrame->setEnabled(false);
        break;
    case 1:
        ui->BlockDefStdFrame->setEnabled(false);
        ui->BlockDefFileFrame->setHidden(false);
        ui->BlockDefUserFrame->setEnabled(false);
        break;
    case 2:
        ui->BlockDefStdFrame->setEnabled(true);
        ui->BlockDefFileFrame->setHidden(true);
        ui->BlockDefUserFrame->setEnabled(true);
        break;
    default:
        break;
    }
}

void ScheduleEdit::newStdBlockTypeSelected(int idx)
{
    if (!StdBlocks::isType(idx))
        return;
    const StdLayout q = StdBlocks::quick(idx);
    m_quickBlocks->setBlocks(q.blocks, q.nodes, {}, q.deltas);
    const StdLayout s = StdBlocks::step(idx);
    m_stepBlocks->setBlocks(s.blocks, s.nodes, {}, s.deltas);
}

void ScheduleEdit::newBlockUnitSelected(int idx)
{
    if (idx < 0 || idx >= unitCount)
        return;
    m_quickBlocks->setUnit(idx);
    m_stepBlocks->setUnit(idx);
}

void ScheduleEdit::toRel()
{
    m_quickBlocks->setRelative(true);
    m_stepBlocks->setRelative(true);
}

void ScheduleEdit::toAbs()
{
    m_quickBlocks->setRelative(false);
    m_stepBlocks->setRelative(false);
}

void ScheduleEdit::showScanPlot()
{
    // A window of its own, deleted with the line.
    if (!m_scanPlot)
        m_scanPlot = new ScanPlot(this, this);
    else if (m_scanPlot->isVisible())
        m_scanPlot->scheduleRefresh(); // the line may have been renumbered
    m_scanPlot->show();
    m_scanPlot->raise();
    m_scanPlot->activateWindow();
}

// ---- schedule-file record

QStringList ScheduleEdit::toStringList() const
{
    QStringList f;
    f << ui->HolderNo->text() << ui->SampleId->text() << ui->Comment->text()
      << ui->RefSample->text() << ui->DataFile->text();
    f << targetAtom().symbol;
    f << xrayDataBase.edgeNames().value(edgeNo());
    f << ui->MeasDark->currentText() << ui->Tuning->currentText() << ui->MonoCrystal->currentText()
      << ui->ScanType->currentText() << ui->MeasMode->currentText()
      << ui->BlockDefType->currentText() << ui->StdBlockType->currentText();
    f << ui->BlockDefFile->text() << ui->MeasTimes->text();
    const int n = ui->Blocks->value();
    f << QString::number(n) << ui->BlockUnit->currentText();
    const OneBlocks *set = currentBlocks();
    for (int i = 0; i < n; ++i) {
        const OneBlock *row = set->row(i);
        f << row->startPosText() << row->pointsText() << row->deltaText();
    }
    // The end node of the last block, so that a record restores the whole scan.
    if (const OneBlock *end = set->row(n))
        f << end->startPosText();
    return f;
}

bool ScheduleEdit::fromStringList(const QStringList &fields)
{
    const auto has = [&fields](int pos) { return pos <= fields.size(); }; // 1-based
    const auto at = [&fields](int pos) { return fields.at(pos - 1); };
    // Points and counts written as integral decimals ("60.0", as pandas writes an integer
    // column with gaps) are those integers.
    const auto integral = [&](int pos) {
        int n = 0;
        const QString text = at(pos);
        return CsvRecords::readIntegral(text, &n) ? QString::number(n) : text;
    };

    QLineEdit *const texts[] = {ui->HolderNo, ui->SampleId, ui->Comment, ui->RefSample,
                                ui->DataFile};
    for (int p = 1; p <= 5; ++p) {
        if (has(p))
            texts[p - 1]->setText(at(p));
    }
    if (has(6))
        ui->TargetElm->setText(xrayDataBase.findAtom(at(6)).symbol);
    if (has(7))
        ui->TargetCore->setText(at(7));
    newTargetSelected();

    const struct
    {
        int pos;
        QComboBox *box;
        const ChoiceList *choices;
    } combos[] = {
        {8, ui->MeasDark, &darkChoices},        {9, ui->Tuning, &tuneChoices},
        {10, ui->MonoCrystal, nullptr},         {11, ui->ScanType, &scanTypeChoices},
        {12, ui->MeasMode, &measModeChoices},   {13, ui->BlockDefType, &blockSetupChoices},
        {14, ui->StdBlockType, &stdTypeChoices}};
    for (const auto &c : combos) {
        if (!has(c.pos))
            continue;
        const int idx = c.choices ? c.choices->indexOf(at(c.pos)) : crystalComboIndex(at(c.pos));
        if (idx >= 0 && idx < c.box->count())
            c.box->setCurrentIndex(idx);
    }

    if (has(15))
        ui->BlockDefFile->setText(at(15));
    if (has(16))
        ui->MeasTimes->setText(at(16));
    if (has(17)) {
        const int n = integral(17).toInt(nullptr, 10);
        if (n < 1 || n > ui->Blocks->maximum()) {
            emit log(tr("Schedule line %1: block count \"%2\" is outside 1 to %3; %4 blocks kept.")
                         .arg(ui->No->text(), at(17))
                         .arg(ui->Blocks->maximum())
                         .arg(ui->Blocks->value()),
                     QColor(Qt::red));
        }
        newRequestedBlocks(n);
    }
    if (has(18)) {
        const int u = ui->BlockUnit->findText(at(18), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (u >= 0)
            ui->BlockUnit->setCurrentIndex(u);
    }

    OneBlocks *set = currentBlocks();
    const int n = ui->Blocks->value();
    for (int i = 0; i < n; ++i) {
        if (has(19 + 3 * i))
            set->row(i)->setStartPosText(at(19 + 3 * i));
    }
    if (has(19 + 3 * n))
        set->row(n)->setStartPosText(at(19 + 3 * n));
    // Every block gets its written points and the delta follows from points and width; only a
    // block written with 0 points takes its points from the written delta. The points are set
    // without the points/delta chain: positions re-read from six digits in A or deg give
    // slightly other widths, and the chain would then truncate the points a little lower.
    for (int i = 0; i < n; ++i) {
        OneBlock *row = set->row(i);
        const QString points = has(20 + 3 * i) ? integral(20 + 3 * i) : QString();
        if (points.toInt(nullptr, 10) != 0) {
            const QSignalBlocker blocker(row);
            row->setPointsText(points);
            row->setDelta(set->width(i) / row->points());
        } else {
            if (has(20 + 3 * i))
                row->setPointsText(points);
            if (has(21 + 3 * i))
                row->setDeltaText(at(21 + 3 * i));
        }
    }

    if (ui->BlockDefType->currentIndex() == 0)
        newStdBlockTypeSelected(ui->StdBlockType->currentIndex());

    m_cutFields.clear();
    const QStringList now = toStringList();
    for (int p = 1; p <= fields.size() && p <= now.size(); ++p) {
        if (at(p).size() > CsvRecords::maxFieldLength)
            m_cutFields.insert(p, now.at(p - 1));
    }
    return checkValues();
}

// ---- block-definition files

FileSelectDialog *ScheduleEdit::blockFileDialog()
{
    if (!m_fileDialog) {
        m_fileDialog = new FileSelectDialog(this);
        QString root = config.value(QStringLiteral("ROOT_DIR"), QDir::homePath());
        root = config.value(QStringLiteral("-root"), root);
        setDialogDirectory(m_fileDialog, root);
        m_fileDialog->setNameFilters(
            {tr("Block Def (*.prm)"), tr("9809 (*.dat)"), tr("any (*, *.*)")});
        m_fileDialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_fileDialog->setFileMode(QFileDialog::ExistingFile);
        m_fileDialog->selectFile(m_initialBlockFile);
        connect(m_fileDialog, &QFileDialog::fileSelected, this, &ScheduleEdit::blockFileSelected);
    }
    return m_fileDialog;
}

void ScheduleEdit::selectBlockDefFile()
{
    FileSelectDialog *dialog = blockFileDialog();
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    m_dialogForSave = false;
    dialog->show();
}

void ScheduleEdit::saveBlockDefFile()
{
    FileSelectDialog *dialog = blockFileDialog();
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    m_dialogForSave = true;
    dialog->show();
}

void ScheduleEdit::blockFileSelected(const QString &fname)
{
    ui->BlockDefFile->setText(fname);
    if (m_dialogForSave)
        saveBlockFile(fname);
    else
        loadBlockFile(fname);
}

bool ScheduleEdit::blockFileFailed(const QString &reason)
{
    m_blockFileError = reason;
    emit log(reason, QColor(Qt::red));
    return false;
}

bool ScheduleEdit::loadBlockDefFile()
{
    return loadBlockFile(ui->BlockDefFile->text());
}

bool ScheduleEdit::loadBlockFile(const QString &fname)
{
    QString reason;
    switch (BlockFile::check9809(fname, &reason)) {
    case BlockFile::Kind9809::Unreadable:
        return blockFileFailed(reason);
    case BlockFile::Kind9809::Yes:
        readBlockFrom9809(fname);
        return blockFileFailed(
            tr("%1 is a 9809 data file; no blocks are read from it.").arg(fname));
    case BlockFile::Kind9809::No:
        break;
    }
    return readBlockFromNormal(fname);
}

bool ScheduleEdit::saveBlockFile(const QString &fname)
{
    const bool quickShown = ui->ScanType->currentIndex() == 0;
    const bool stepShown = ui->ScanType->currentIndex() == 1;
    BlockFile::Content c;
    c.shownBlocks = ui->Blocks->value();
    c.unit = ui->BlockUnit->currentIndex();
    c.shown = rowsOf(*currentBlocks(), c.shownBlocks, ui->MeasTimes->text());
    // For the scan type shown, the kept count and times are stale until the next switch; the
    // spin box and MeasTimes hold what the operator sees, so those are written. The set not
    // shown is written with the count it will show when its scan type is chosen.
    c.quickCount = quickShown ? ui->Blocks->value() : m_quickCount;
    c.quick =
        rowsOf(*m_quickBlocks, c.quickCount, quickShown ? ui->MeasTimes->text() : m_quickTimes);
    c.stepCount = stepShown ? ui->Blocks->value() : m_stepCount;
    c.step = rowsOf(*m_stepBlocks, c.stepCount, stepShown ? ui->MeasTimes->text() : m_stepTimes);

    const BlockFile::WriteResult r = BlockFile::write(fname, c);
    if (!r.ok)
        return blockFileFailed(r.error);
    m_blockFileError.clear();
    return true;
}

bool ScheduleEdit::readBlockFromNormal(const QString &fname)
{
    const BlockFile::ReadResult r = BlockFile::read(fname, ui->Blocks->maximum());
    if (!r.ok)
        return blockFileFailed(r.error);
    for (const QString &m : r.messages)
        emit log(m, QColor(200, 100, 0));

    if (r.hasUnit && r.unit >= 0 && r.unit < ui->BlockUnit->count())
        ui->BlockUnit->setCurrentIndex(r.unit);

    const int shown = ui->ScanType->currentIndex();
    const auto apply = [this, shown](OneBlocks *set, const BlockFile::SetData &d, int type,
                                     int &keptCount, QString &keptTimes) {
        // The count "held before" of the type shown is the spin box, not the stale kept one.
        int count = type == shown ? ui->Blocks->value() : keptCount;
        if (d.hasCount)
            count = d.count;
        count = qBound(1, count, ui->Blocks->maximum());
        keptCount = count;
        set->setBlocks(count, d.starts, d.points, {});
        // A file without node lines for this set must not wipe its times.
        if (!d.times.isEmpty())
            keptTimes = d.times.join(QStringLiteral(", "));
    };
    apply(m_quickBlocks, r.quick, 0, m_quickCount, m_quickTimes);
    apply(m_stepBlocks, r.step, 1, m_stepCount, m_stepTimes);

    // What runs is what the file says: the type shown takes its new count and times now
    // (the executor reads the spin box and MeasTimes).
    if (shown == 0 || shown == 1) {
        newRequestedBlocks(shown == 0 ? m_quickCount : m_stepCount);
        ui->MeasTimes->setText(shown == 0 ? m_quickTimes : m_stepTimes);
    }
    m_blockFileError.clear();
    return true;
}

void ScheduleEdit::readBlockFrom9809(const QString &)
{
    // 9809 data files are recognised, but no blocks are taken from them.
}

/*
 * Shows one ScheduleLine as a form and passes what the operator does back to it; the values live
 * in the line, not in the widgets. Edits go from a widget to a setter of the line, and the line's
 * signals come back through showField(), showBlocks(), showMarks() and showNumber(). The loop ends
 * because a widget is not set again to what it already shows. Construction has a fixed order:
 * build the form, fill it from the line, then connect. Message boxes, the file dialog and the plot
 * are made on first use as children of the editor.
 */
#include "schedule/scheduleedit.h"
#include "ui_scheduleedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

#include "core/configfile.h"
#include "schedule/oneblock.h"
#include "schedule/oneblocks.h"
#include "schedule/scanplot.h"
#include "widgets/fieldfit.h"
#include "widgets/fileselectdialog.h"
#include "widgets/severitycolour.h"
#include "widgets/stylesheet.h"
#include "widgets/wheelguard.h"

namespace {

const QString normalStyle = QStringLiteral("background-color: rgb(240, 240, 240);");
const QString warningStyle = QStringLiteral("background-color: rgb(255, 251, 135);");
const QString errorStyle = QStringLiteral("background-color: rgb(255, 175, 175);");
const QString buttonAlertStyle = QStringLiteral("background-color: rgb(255, 192, 192);");

using Field = ScheduleLine::Field;

// setUpForm() and bind() cast widgets without a check on the strength of these two tables: a field
// listed here must have a QLineEdit in widgetOf(), and one in choiceFields a QComboBox.
constexpr Field textFields[] = {Field::HolderNo,   Field::SampleId,     Field::Comment,
                                Field::RefSample,  Field::DataFile,     Field::TargetElm,
                                Field::TargetCore, Field::BlockDefFile, Field::MeasTimes};
constexpr Field choiceFields[] = {Field::MeasDark,     Field::Tuning,   Field::MonoCrystal,
                                  Field::ScanType,     Field::MeasMode, Field::BlockDefType,
                                  Field::StdBlockType, Field::BlockUnit};

// The switch has no default, so a compiler can warn when a new Mark is not handled; such a value
// would look normal.
const QString &styleOf(ScheduleLine::Mark m)
{
    switch (m) {
    case ScheduleLine::Mark::Warning:
        return warningStyle;
    case ScheduleLine::Mark::Error:
        return errorStyle;
    case ScheduleLine::Mark::Normal:
        break;
    }
    return normalStyle;
}

} // namespace

ScheduleEdit::ScheduleEdit(QWidget *parent)
    : ScheduleEdit(nullptr, parent)
{
}

// Without a line given, the editor makes one as its own child, so it is deleted with the editor. A
// line passed in keeps its owner.
ScheduleEdit::ScheduleEdit(ScheduleLine *line, QWidget *parent)
    : QFrame(parent)
    , ui(new Ui::ScheduleEdit)
    , m_line(line)
{
    if (!m_line) {
        m_line = new ScheduleLine(this);
        m_ownsLine = true;
    }
    ui->setupUi(this);
    setUpForm();
    showAll();
    // Connecting comes last. Filling the combo boxes selects their first item, and with the
    // connections in place that would overwrite the line's choices before showAll() could show
    // them.
    bind();
}

ScheduleEdit::~ScheduleEdit()
{
    delete ui;
}

// The one place that ties a field to its widget; filling, connecting, showing and marking all go
// through it. A new Field needs a case here, since callers use the result without a null check.
QWidget *ScheduleEdit::widgetOf(Field f) const
{
    switch (f) {
    case Field::Exec:
        return ui->Exec;
    case Field::HolderNo:
        return ui->HolderNo;
    case Field::SampleId:
        return ui->SampleId;
    case Field::Comment:
        return ui->Comment;
    case Field::RefSample:
        return ui->RefSample;
    case Field::DataFile:
        return ui->DataFile;
    case Field::TargetElm:
        return ui->TargetElm;
    case Field::TargetCore:
        return ui->TargetCore;
    case Field::MeasDark:
        return ui->MeasDark;
    case Field::Tuning:
        return ui->Tuning;
    case Field::MonoCrystal:
        return ui->MonoCrystal;
    case Field::ScanType:
        return ui->ScanType;
    case Field::MeasMode:
        return ui->MeasMode;
    case Field::BlockDefType:
        return ui->BlockDefType;
    case Field::StdBlockType:
        return ui->StdBlockType;
    case Field::BlockDefFile:
        return ui->BlockDefFile;
    case Field::MeasTimes:
        return ui->MeasTimes;
    case Field::Blocks:
        return ui->Blocks;
    case Field::BlockUnit:
        return ui->BlockUnit;
    }
    return nullptr;
}

void ScheduleEdit::setUpForm()
{
    for (Field f : choiceFields) {
        auto *box = static_cast<QComboBox *>(widgetOf(f));
        box->addItems(m_line->choiceTexts(f));
    }
    ui->Blocks->setRange(1, ScheduleLine::maxBlocks);

    // Both block views exist for the editor's whole life, each bound to its own set of the line.
    // They sit side by side in the layout, and showBlockSetVisibility() decides which one is seen.
    m_quickBlocks = new OneBlocks(&m_line->quickBlocks(), ui->SBlockFrame);
    m_quickBlocks->setObjectName(QStringLiteral("QuickBlocks"));
    m_stepBlocks = new OneBlocks(&m_line->stepBlocks(), ui->SBlockFrame);
    m_stepBlocks->setObjectName(QStringLiteral("StepBlocks"));
    ui->OneBlocksLayout->addWidget(m_quickBlocks, 0, 0);
    ui->OneBlocksLayout->addWidget(m_stepBlocks, 0, 1);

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
    // Translated texts may be longer than the columns and buttons were drawn for.
    widenToTexts(this);
    // Room to spare goes after the last column (see minimumSizeHint()).
    ui->gridLayout->setColumnStretch(ui->gridLayout->columnCount(), 1);
    for (QLineEdit *e : {ui->HolderNo, ui->SampleId, ui->TargetElm, ui->TargetCore, ui->DataFile,
                         ui->Comment, ui->RefSample, ui->BlockDefFile, ui->MeasTimes})
        showTextStart(e);
}

void ScheduleEdit::bind()
{
    // Widgets to the line. Typing changes the value at once; finishing an edit checks the
    // line and lets the reactions follow, as choosing an item or a count does.
    for (Field f : textFields) {
        auto *edit = static_cast<QLineEdit *>(widgetOf(f));
        // The field is captured by value because the connection outlives the loop variable.
        // textChanged also fires when showField() sets the text, so the line then receives the
        // value it already holds.
        connect(edit, &QLineEdit::textChanged, this,
                [this, f](const QString &text) { m_line->setText(f, text); });
        connect(edit, &QLineEdit::editingFinished, this, [this, f] { m_line->finishEditing(f); });
    }
    for (Field f : choiceFields) {
        auto *box = static_cast<QComboBox *>(widgetOf(f));
        // Fires for choices by the operator and for those made by showField() alike.
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, f](int idx) { m_line->setIndex(f, idx); });
    }
    connect(ui->Blocks, &QSpinBox::valueChanged, m_line, &ScheduleLine::setBlocks);
    connect(ui->Exec, &QCheckBox::toggled, m_line, &ScheduleLine::setExec);

    // The line to the widgets.
    connect(m_line, &ScheduleLine::fieldChanged, this, &ScheduleEdit::showField);
    // The block views change through this signal with a set and row, apart from the full refresh
    // in showAll().
    connect(m_line, &ScheduleLine::blocksChanged, this, &ScheduleEdit::showBlocks);
    connect(m_line, &ScheduleLine::checked, this, &ScheduleEdit::showMarks);
    connect(m_line, &ScheduleLine::numberChanged, this, &ScheduleEdit::showNumber);
    connect(m_line, &ScheduleLine::log, this,
            [this](const QString &msg, Severity s) { emit log(msg, colourOf(s)); });

    connect(ui->InsertUp, &QPushButton::clicked, this, &ScheduleEdit::insertUp);
    connect(ui->InsertDown, &QPushButton::clicked, this, &ScheduleEdit::insertDown);
    connect(ui->Copy, &QPushButton::clicked, this, &ScheduleEdit::copy);
    connect(ui->Cut, &QPushButton::clicked, this, &ScheduleEdit::cut);
    // The boxes are made when first opened (most lines never open them).
    connect(ui->Errors, &QPushButton::clicked, this, [this] { showBox(errorBox()); });
    connect(ui->Warns, &QPushButton::clicked, this, [this] { showBox(warningBox()); });

    // A file dialog weighs about as much as the rest of the line: it is made when first
    // opened, preselecting the name the field held when the editor was made.
    m_initialBlockFile = m_line->blockDefFile();
    connect(ui->BlockDefFileSelect, &QPushButton::clicked, this, &ScheduleEdit::selectBlockDefFile);
    connect(ui->BlockDefFileSave, &QPushButton::clicked, this, &ScheduleEdit::saveBlockDefFile);
    connect(ui->ToRel, &QPushButton::clicked, m_line, &ScheduleLine::toRel);
    connect(ui->ToAbs, &QPushButton::clicked, m_line, &ScheduleLine::toAbs);
}

// Relies on the Field values running from 0 to fieldCount - 1 without gaps. It runs before bind(),
// so nothing set here is written back to the line.
void ScheduleEdit::showAll()
{
    for (int i = 0; i < ScheduleLine::fieldCount; ++i)
        showField(Field(i));
    showBlockSetVisibility();
    m_quickBlocks->refresh();
    m_stepBlocks->refresh();
    showNumber();
    showMarks();
}

// A number of 0 or less leaves the label empty. The label must be set before titleBoxes(), which
// reads the number from it.
void ScheduleEdit::showNumber()
{
    ui->No->setText(m_line->number() > 0 ? QString::number(m_line->number()) : QString());
    titleBoxes();
}

void ScheduleEdit::showField(Field f)
{
    QWidget *w = widgetOf(f);
    if (f == Field::Exec) {
        ui->Exec->setChecked(m_line->isExec());
    } else if (ScheduleLine::isTextField(f)) {
        auto *edit = static_cast<QLineEdit *>(w);
        const QString text = m_line->text(f);
        // Typed text comes back here through the line. Setting it again would send the cursor to
        // the end, so typing in the middle of a word would jump after each character.
        if (edit->text() != text)
            edit->setText(text);
    } else if (ScheduleLine::isChoiceField(f)) {
        auto *box = static_cast<QComboBox *>(w);
        // An unchanged index is left alone, which ends the round trip from the box to the line and
        // back.
        if (box->currentIndex() != m_line->index(f))
            box->setCurrentIndex(m_line->index(f));
    } else if (f == Field::Blocks) {
        // The spin box emits nothing when the value is unchanged, so no comparison is needed.
        ui->Blocks->setValue(m_line->blocks());
        showBlockSetVisibility();
    }
    // Some fields also steer other parts of the form, so their side effects are brought up to date
    // even when the value itself was already shown.
    if (f == Field::MeasMode)
        ui->MeasMode->setEnabled(m_line->isMeasModeEnabled());
    else if (f == Field::BlockDefType)
        showBlockDefType();
}

// Runs from showAll() and when the line reports Blocks; a report of ScanType alone does not come
// here. A type other than 0 or 1 hides both sets.
void ScheduleEdit::showBlockSetVisibility()
{
    // Only the set of the scan type shown is visible.
    const int type = m_line->scanType();
    m_quickBlocks->setVisible(type == 0);
    m_stepBlocks->setVisible(type == 1);
}

// The file frame is hidden when not in use, whereas the other two are only disabled. An unknown
// type leaves the frames as they are.
void ScheduleEdit::showBlockDefType()
{
    switch (m_line->blockDefType()) {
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
        // Type 2 keeps the standard frame enabled along with the user frame; type 0 enables the
        // standard frame alone.
        ui->BlockDefStdFrame->setEnabled(true);
        ui->BlockDefFileFrame->setHidden(true);
        ui->BlockDefUserFrame->setEnabled(true);
        break;
    default:
        break;
    }
}

void ScheduleEdit::showBlocks(int set, int row)
{
    (set == 0 ? m_quickBlocks : m_stepBlocks)->refresh(row);
}

// Runs on each checked() signal and repaints the state of the whole line, not only what changed.
// Styles therefore go through setStyleSheetIfChanged(), as restyling a widget is costly in Qt.
void ScheduleEdit::showMarks()
{
    for (int i = 0; i < ScheduleLine::fieldCount; ++i) {
        const Field f = Field(i);
        // Exec is the one field whose mark is not shown.
        if (f != Field::Exec)
            setStyleSheetIfChanged(widgetOf(f), styleOf(m_line->mark(f)));
    }
    // Block fields carry no mark of their own until the check finds them in error.
    for (int set = 0; set < 2; ++set) {
        OneBlocks *view = set == 0 ? m_quickBlocks : m_stepBlocks;
        if (!view)
            continue;
        for (int i = 0; i < view->rowCount(); ++i) {
            using Column = BlockSet::Column;
            const bool start = m_line->blockCellInError(set, i, Column::StartPos);
            const bool points = m_line->blockCellInError(set, i, Column::Points);
            // A row with an error is requested through row() so that there is something to colour.
            // For a row without one, madeRow() may return null, and then there is no old colour to
            // clear either.
            OneBlock *row = start || points ? view->row(i) : view->madeRow(i);
            if (!row)
                continue;
            // An empty style removes an earlier error colour and returns the field to its
            // inherited look.
            setStyleSheetIfChanged(row->startPosEdit(),
                                   start ? styleOf(ScheduleLine::Mark::Error) : QString());
            setStyleSheetIfChanged(row->pointsEdit(),
                                   points ? styleOf(ScheduleLine::Mark::Error) : QString());
        }
    }
    // Boxes already made follow each check, even while open. One not made yet takes the current
    // text when it is created.
    if (m_errorBox)
        m_errorBox->setText(m_line->errorText());
    if (m_warningBox)
        m_warningBox->setText(m_line->warningText());
    titleBoxes();
    setStyleSheetIfChanged(ui->Errors, m_line->hasErrors() ? buttonAlertStyle : QString());
    setStyleSheetIfChanged(ui->Warns, m_line->hasWarnings() ? buttonAlertStyle : QString());
}

// Any scan type other than 0 gives the step blocks.
OneBlocks *ScheduleEdit::currentBlocks() const
{
    return m_line->scanType() == 0 ? m_quickBlocks : m_stepBlocks;
}

QLabel *ScheduleEdit::estimateLabel() const
{
    return ui->EstTime;
}

QMessageBox *ScheduleEdit::errorBox()
{
    if (!m_errorBox) {
        m_errorBox = new QMessageBox(this);
        m_errorBox->setObjectName(QStringLiteral("ErrorBox"));
        // Not modal, so the operator can correct the line while reading its messages.
        m_errorBox->setModal(false);
        // The messages quote the line's own texts (file names, holders): never markup.
        m_errorBox->setTextFormat(Qt::PlainText);
        m_errorBox->setText(m_line->errorText());
        // titleBoxes() skips a box whose pointer is null, so the member has to be assigned before
        // this call.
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
        // Plain text for the same reason as in errorBox().
        m_warningBox->setTextFormat(Qt::PlainText);
        m_warningBox->setText(m_line->warningText());
        titleBoxes();
    }
    return m_warningBox;
}

// Looks at the members directly, because errorBox() and warningBox() would create the boxes just
// to find them closed.
bool ScheduleEdit::hasOpenBox() const
{
    return (m_errorBox && m_errorBox->isVisible()) || (m_warningBox && m_warningBox->isVisible());
}

void ScheduleEdit::showBox(QMessageBox *box)
{
    titleBoxes(); // the line may have moved since the box was made
    box->show();
    // show() does nothing for a box already open, perhaps behind other windows; raise() brings it
    // to the front.
    box->raise();
}

// Takes the number from the label, so it has to run after showNumber() has set it.
void ScheduleEdit::titleBoxes()
{
    // Several boxes of several lines may be open at once: each says whose it is.
    if (m_errorBox)
        m_errorBox->setWindowTitle(tr("Line %1: Errors").arg(ui->No->text()));
    if (m_warningBox)
        m_warningBox->setWindowTitle(tr("Line %1: Warnings").arg(ui->No->text()));
}

void ScheduleEdit::showScanPlot()
{
    // A window of its own, deleted with the editor.
    if (!m_scanPlot)
        m_scanPlot = new ScanPlot(m_line, this);
    else if (m_scanPlot->isVisible())
        m_scanPlot->scheduleRefresh(); // the line may have been renumbered
    // Showing a hidden plot makes its showEvent() reread the line. A visible one gets no such
    // event, hence the separate refresh above.
    m_scanPlot->show();
    m_scanPlot->raise();
    m_scanPlot->activateWindow();
}

// ---- block-definition files

FileSelectDialog *ScheduleEdit::blockFileDialog()
{
    // Opening and saving share this one dialog, so its accept mode, file mode and m_dialogForSave
    // are set before each show.
    if (!m_fileDialog) {
        m_fileDialog = new FileSelectDialog(this);
        // The "-root" setting wins over ROOT_DIR, which wins over the home directory.
        QString root = config.value(QStringLiteral("ROOT_DIR"), QDir::homePath());
        root = config.value(QStringLiteral("-root"), root);
        setDialogDirectory(m_fileDialog, root);
        m_fileDialog->setNameFilters(
            {tr("Block Def (*.prm)"), tr("9809 (*.dat)"), tr("any (*, *.*)")});
        m_fileDialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_fileDialog->setFileMode(QFileDialog::ExistingFile);
        m_fileDialog->selectFile(m_initialBlockFile);
        // Connected once, at creation; connecting on each opening would handle one chosen file
        // several times.
        connect(m_fileDialog, &QFileDialog::fileSelected, this, &ScheduleEdit::blockFileSelected);
    }
    return m_fileDialog;
}

void ScheduleEdit::selectBlockDefFile()
{
    FileSelectDialog *dialog = blockFileDialog();
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // show() returns at once and the choice arrives later in blockFileSelected(), so the purpose
    // has to be remembered in a member.
    m_dialogForSave = false;
    dialog->show();
}

void ScheduleEdit::saveBlockDefFile()
{
    FileSelectDialog *dialog = blockFileDialog();
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Saving must accept a name that does not exist yet, which ExistingFile would refuse.
    dialog->setFileMode(QFileDialog::AnyFile);
    m_dialogForSave = true;
    dialog->show();
}

void ScheduleEdit::blockFileSelected(const QString &fname)
{
    // The name is stored in the line before the file is read or written, so the line is given the
    // chosen name whatever becomes of the load or save.
    m_line->setText(Field::BlockDefFile, fname);
    if (m_dialogForSave)
        m_line->saveBlockFile(fname);
    else
        m_line->loadBlockFile(fname);
}

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/configfile.h"
#include "core/optiontables.h"
#include "core/units.h"
#include "schedule/blockset.h"
#include "schedule/oneblock.h"
#include "schedule/oneblocks.h"
#include "schedule/scheduleedit.h"
#include "widgets/fileselectdialog.h"

#include "linefields.h"
#include "testfiles.h"
#include "testfixtures.h"
#include "widgetlookup.h"

using namespace Qt::StringLiterals;

namespace {

using testsupport::child;
using testsupport::loadElementTable;
using testsupport::writeFile;
using Field = ScheduleLine::Field;

const QString normalStyle = u"background-color: rgb(240, 240, 240);"_s;
const QString warningStyle = u"background-color: rgb(255, 251, 135);"_s;
const QString errorStyle = u"background-color: rgb(255, 175, 175);"_s;
const QString alertButton = u"background-color: rgb(255, 192, 192);"_s;

const char beamlineConfig[] = R"(Crystal Si111 3.13553 4000 20000 Si(111)
Crystal Si311 1.63742 7000 40000 Si(311)
DARK -
DARK Y YES
DARK N NO
TUNE -
TUNE Y
TUNE N
SCAN_TYPE Quick Q
SCAN_TYPE Step S
MEAS_MODE Trans T
MEAS_MODE Fluo F
BLK_SETUP Std. S
BLK_SETUP File F
BLK_SETUP User U
STD_TYPE XAFS
STD_TYPE XANES
STD_TYPE EXAFS
)";

QLineEdit *edit(const ScheduleEdit &line, const char *name)
{
    return child<QLineEdit>(&line, name);
}

QComboBox *combo(const ScheduleEdit &line, const char *name)
{
    return child<QComboBox>(&line, name);
}

// As the operator does it: new text, then leaving the field.
void type(QLineEdit *e, const QString &text)
{
    e->setText(text);
    emit e->editingFinished();
}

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

// The editor on screen, the field focused: as the operator has it before typing into it.
bool focusOn(ScheduleEdit &editor, QWidget *w)
{
    editor.show();
    editor.activateWindow();
    if (!QTest::qWaitForWindowActive(&editor))
        return false;
    w->setFocus();
    return w->hasFocus();
}

// Where the editor does not show its line: each field's value and the colour of its last mark,
// the Blocks count, MeasMode's state and the block set shown. Empty when it does.
QString mismatches(const ScheduleEdit &editor)
{
    const ScheduleLine *line = editor.line();
    QStringList out;
    const auto expect = [&out](bool same, const QString &what) {
        if (!same)
            out << what;
    };
    for (int i = 0; i < ScheduleLine::fieldCount; ++i) {
        const Field f = Field(i);
        const QString name = ScheduleLine::fieldName(f);
        const auto *w = editor.findChild<QWidget *>(name);
        if (!w) {
            out << name + u" missing"_s;
            continue;
        }
        if (f != Field::Exec)
            expect(w->styleSheet() == styleOf(line->mark(f)), name + u" colour"_s);
        if (const auto *e = qobject_cast<const QLineEdit *>(w))
            expect(e->text() == line->text(f),
                   u"%1 shows \"%2\", line has \"%3\""_s.arg(name, e->text(), line->text(f)));
        else if (const auto *box = qobject_cast<const QComboBox *>(w))
            expect(box->currentIndex() == line->index(f), u"%1 shows %2, line has %3"_s.arg(name)
                                                              .arg(box->currentIndex())
                                                              .arg(line->index(f)));
    }
    expect(child<QCheckBox>(&editor, "Exec")->isChecked() == line->isExec(), u"Exec"_s);
    expect(child<QSpinBox>(&editor, "Blocks")->value() == line->blocks(), u"Blocks"_s);
    expect(child<QComboBox>(&editor, "MeasMode")->isEnabled() == line->isMeasModeEnabled(),
           u"MeasMode enabled"_s);
    expect(editor.quickBlocks()->isVisibleTo(&editor) == (line->scanType() == 0),
           u"quick blocks shown"_s);
    expect(editor.stepBlocks()->isVisibleTo(&editor) == (line->scanType() == 1),
           u"step blocks shown"_s);
    expect(editor.currentBlocks()->count() == line->currentBlocks().count(), u"block count"_s);
    return out.join(u"; "_s);
}

} // namespace

class tst_ScheduleEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void newLine();
    void textFieldsBound_data();
    void textFieldsBound();
    void choiceFieldsBound_data();
    void choiceFieldsBound();
    void execBound();
    void blocksBound();
    void checkShownWhenTheLineChecks();
    void blockDefTypeFrames_data();
    void blockDefTypeFrames();
    void emptyConfigurationIsSafe();
    void rowsMadeWhenShown();

    void blockFieldsInErrorAreRed();
    void blockFileDialog();

    void wheelOverUnfocusedFields_data();
    void wheelOverUnfocusedFields();

private:
    QTemporaryDir m_dir;
};

void tst_ScheduleEdit::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(loadElementTable());
    const QString cfg = m_dir.filePath(u"beamline.cfg"_s);
    QVERIFY(writeFile(cfg, beamlineConfig));
    config.clear();
    QVERIFY(config.readFile(cfg));
    buildOptionTables(config);
    QCOMPARE(monoCrystals.size(), 2);
}

void tst_ScheduleEdit::init()
{
    units.setD(3.13553);
}

void tst_ScheduleEdit::newLine()
{
    ScheduleEdit line;
    QCOMPARE(line.objectName(), u"ScheduleEdit"_s);
    QCOMPARE(child<QPushButton>(&line, "InsertUp")->text(), u"In.U."_s);
    QCOMPARE(child<QPushButton>(&line, "Copy")->text(), u"Copy"_s);
    QCOMPARE(child<QPushButton>(&line, "Cut")->text(), u"Cut"_s);
    QCOMPARE(child<QPushButton>(&line, "InsertDown")->text(), u"In.D."_s);
    QVERIFY(child<QCheckBox>(&line, "Exec")->isChecked());

    // The first check, while the combo boxes are filled, gave the empty edge the default one.
    QVERIFY(line.hasErrors());
    QCOMPARE(line.errorMessages(), QStringList{u"Holder No. must be specified."_s});
    QCOMPARE(edit(line, "HolderNo")->styleSheet(), errorStyle);
    QCOMPARE(edit(line, "TargetCore")->text(), u"K"_s);
    QCOMPARE(child<QPushButton>(&line, "Errors")->styleSheet(), alertButton);

    // Quick scan: one block, the quick times, transmission forced.
    QCOMPARE(edit(line, "MeasTimes")->text(), u"300"_s);
    QCOMPARE(child<QSpinBox>(&line, "Blocks")->value(), 1);
    QCOMPARE(combo(line, "MeasMode")->currentIndex(), 0);
    QVERIFY(!combo(line, "MeasMode")->isEnabled());
    QCOMPARE(line.currentBlocks(), line.quickBlocks());
    QCOMPARE(line.quickBlocks()->edgeEv(), 8979.0);
    QCOMPARE(combo(line, "MonoCrystal")->itemText(0), u"-"_s);
    QCOMPARE(combo(line, "MonoCrystal")->itemText(2), u"Si311"_s);
    QCOMPARE(combo(line, "BlockUnit")->itemText(3), u"deg"_s);

    QSignalSpy cut(&line, &ScheduleEdit::cut);
    child<QPushButton>(&line, "Cut")->click();
    QCOMPARE(cut.size(), 1);
}

// ---- the binding: what the line holds is shown, what the operator does reaches the line

void tst_ScheduleEdit::textFieldsBound_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("set");   // by the program, on the line
    QTest::addColumn<QString>("typed"); // by the operator, in the field

    QTest::newRow("holder") << u"HolderNo"_s << u"5"_s << u"12"_s;
    QTest::newRow("sample") << u"SampleId"_s << u"S 9"_s << u"Fe foil"_s;
    QTest::newRow("comment") << u"Comment"_s << u"set"_s << u"in He, 5 um"_s;
    QTest::newRow("reference") << u"RefSample"_s << u"Cu ref"_s << u"Fe ref"_s;
    QTest::newRow("file name") << u"DataFile"_s << u"x.dat"_s << u"Fe-0001.dat"_s;
    QTest::newRow("element") << u"TargetElm"_s << u"Fe"_s << u"Ni"_s;
    QTest::newRow("edge") << u"TargetCore"_s << u"L3"_s << u"K"_s;
    QTest::newRow("block file") << u"BlockDefFile"_s << u"a.prm"_s << u"b.prm"_s;
    QTest::newRow("times") << u"MeasTimes"_s << u"120"_s << u"2, 3"_s;
}

void tst_ScheduleEdit::textFieldsBound()
{
    QFETCH(QString, name);
    QFETCH(QString, set);
    QFETCH(QString, typed);

    ScheduleEdit editor;
    ScheduleLine *line = editor.line();
    const Field f = testsupport::field(qPrintable(name));
    auto *e = editor.findChild<QLineEdit *>(name);
    QVERIFY(e);
    QSignalSpy checked(line, &ScheduleLine::checked);

    line->setText(f, set);
    QCOMPARE(e->text(), set);

    // Every key changes the value at once; the line is checked when the operator is done.
    QVERIFY(focusOn(editor, e));
    e->selectAll();
    QTest::keyClicks(e, typed);
    QCOMPARE(line->text(f), typed);
    QCOMPARE(checked.size(), 0);
    QTest::keyClick(e, Qt::Key_Return);
    QVERIFY(checked.size() >= 1);
    QCOMPARE(mismatches(editor), QString());
}

void tst_ScheduleEdit::choiceFieldsBound_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("step"); // the step scan first: the quick scan fixes MeasMode
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("chosen");

    QTest::newRow("dark") << u"MeasDark"_s << false << 1 << 2;
    QTest::newRow("tuning") << u"Tuning"_s << false << 2 << 1;
    QTest::newRow("crystal") << u"MonoCrystal"_s << false << 2 << 1;
    QTest::newRow("scan type") << u"ScanType"_s << false << 1 << 0;
    QTest::newRow("mode") << u"MeasMode"_s << true << 1 << 0;
    QTest::newRow("block set-up") << u"BlockDefType"_s << false << 2 << 1;
    QTest::newRow("standard type") << u"StdBlockType"_s << false << 1 << 2;
    QTest::newRow("unit") << u"BlockUnit"_s << false << 3 << 1;
}

// The box lists the line's choices and shows its choice; choosing in it chooses for the line,
// and what follows (the scan type's times, counts, blocks and mode) is shown too.
void tst_ScheduleEdit::choiceFieldsBound()
{
    QFETCH(QString, name);
    QFETCH(bool, step);
    QFETCH(int, set);
    QFETCH(int, chosen);

    ScheduleEdit editor;
    ScheduleLine *line = editor.line();
    if (step)
        line->setIndex(Field::ScanType, 1);
    const Field f = testsupport::field(qPrintable(name));
    auto *box = editor.findChild<QComboBox *>(name);
    QVERIFY(box);
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    QCOMPARE(items, line->choiceTexts(f));

    line->setIndex(f, set);
    QCOMPARE(box->currentIndex(), set);
    QCOMPARE(mismatches(editor), QString());

    box->setCurrentIndex(chosen);
    QCOMPARE(line->index(f), chosen);
    QCOMPARE(mismatches(editor), QString());
}

void tst_ScheduleEdit::execBound()
{
    ScheduleEdit editor;
    ScheduleLine *line = editor.line();
    auto *exec = child<QCheckBox>(&editor, "Exec");
    line->setExec(false);
    QVERIFY(!exec->isChecked());
    exec->click();
    QVERIFY(line->isExec());
    exec->click();
    QVERIFY(!line->isExec());
}

void tst_ScheduleEdit::blocksBound()
{
    ScheduleEdit editor;
    ScheduleLine *line = editor.line();
    auto *blocks = child<QSpinBox>(&editor, "Blocks");
    QCOMPARE(blocks->minimum(), 1);
    QCOMPARE(blocks->maximum(), ScheduleLine::maxBlocks);
    line->setIndex(Field::ScanType, 1);
    line->setIndex(Field::BlockDefType, 2); // user blocks: the count may be typed

    line->setBlocks(6);
    QCOMPARE(blocks->value(), 6);
    QCOMPARE(editor.stepBlocks()->count(), 6);

    QVERIFY(focusOn(editor, blocks));
    blocks->selectAll();
    QTest::keyClicks(blocks, u"3"_s);
    QCOMPARE(line->blocks(), 3);
    QCOMPARE(editor.stepBlocks()->count(), 3);
    QTest::keyClick(blocks, Qt::Key_Up);
    QCOMPARE(line->blocks(), 4);
    QCOMPARE(mismatches(editor), QString());
}

// The colours, the E. and W. buttons and the boxes show the line's last check: they change when
// the line says it has checked, not at each change of a value.
void tst_ScheduleEdit::checkShownWhenTheLineChecks()
{
    ScheduleEdit editor;
    ScheduleLine *line = editor.line();
    editor.setLineNumber(3);
    QLineEdit *holder = edit(editor, "HolderNo");
    QLineEdit *sample = edit(editor, "SampleId");
    QLineEdit *element = edit(editor, "TargetElm");
    auto *errors = child<QPushButton>(&editor, "Errors");
    auto *warns = child<QPushButton>(&editor, "Warns");

    // A new line has no holder.
    QCOMPARE(holder->styleSheet(), errorStyle);
    QCOMPARE(errors->styleSheet(), alertButton);
    QCOMPARE(warns->styleSheet(), QString());
    errors->click();
    auto *errorBox = child<QMessageBox>(&editor, "ErrorBox");
    QVERIFY(errorBox->isVisible());
    QVERIFY(!errorBox->isModal());
    QCOMPARE(errorBox->windowTitle(), u"Line 3: Errors"_s);
    QCOMPARE(errorBox->text(), u"Holder No. must be specified."_s);

    // Values set without a check: what is shown is still the last check.
    line->setText(Field::HolderNo, u"12"_s);
    line->setText(Field::SampleId, u" "_s);
    line->setText(Field::TargetElm, u"Xx"_s);
    QCOMPARE(holder->text(), u"12"_s);
    QCOMPARE(holder->styleSheet(), errorStyle);
    QCOMPARE(element->styleSheet(), normalStyle);
    QCOMPARE(errorBox->text(), u"Holder No. must be specified."_s);

    QSignalSpy checked(line, &ScheduleLine::checked);
    QVERIFY(!line->checkValues());
    QCOMPARE(checked.size(), 1);
    QCOMPARE(line->errorMessages(), QStringList{u"Target Element must be specified."_s});
    QCOMPARE(holder->styleSheet(), normalStyle);
    QCOMPARE(element->styleSheet(), errorStyle);
    QCOMPARE(sample->styleSheet(), warningStyle);
    QCOMPARE(errorBox->text(), u"Target Element must be specified."_s);
    QCOMPARE(errors->styleSheet(), alertButton);
    QCOMPARE(warns->styleSheet(), alertButton);
    // A box made after the check shows it too.
    warns->click();
    auto *warningBox = child<QMessageBox>(&editor, "WarningBox");
    QCOMPARE(warningBox->windowTitle(), u"Line 3: Warnings"_s);
    QCOMPARE(warningBox->text(), line->warningMessages().join(u'\n'));
    QCOMPARE(line->warningMessages().value(0), u"Sample ID is not specified."_s);
    QCOMPARE(mismatches(editor), QString());

    // Mended, the next check clears them all.
    line->setText(Field::TargetElm, u"Cu"_s);
    line->setText(Field::SampleId, u"S1"_s);
    QVERIFY(line->checkValues());
    QCOMPARE(element->styleSheet(), normalStyle);
    QCOMPARE(sample->styleSheet(), normalStyle);
    QCOMPARE(errors->styleSheet(), QString());
    QCOMPARE(warns->styleSheet(), QString());
    QCOMPARE(errorBox->text(), u"No. Erros"_s);
    QCOMPARE(warningBox->text(), u"No. Warnings"_s);

    // Renumbered, the open boxes say whose they are.
    editor.setLineNumber(4);
    QCOMPARE(child<QLabel>(&editor, "No")->text(), u"4"_s);
    QCOMPARE(errorBox->windowTitle(), u"Line 4: Errors"_s);
    QCOMPARE(warningBox->windowTitle(), u"Line 4: Warnings"_s);
    errorBox->hide();
    warningBox->hide();
}

// ---- the editor's own

void tst_ScheduleEdit::blockDefTypeFrames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("stdEnabled");
    QTest::addColumn<bool>("fileShown");
    QTest::addColumn<bool>("userEnabled");

    QTest::newRow("standard set") << 0 << true << false << false;
    QTest::newRow("definition file") << 1 << false << true << false;
    QTest::newRow("user blocks") << 2 << true << false << true;
}

void tst_ScheduleEdit::blockDefTypeFrames()
{
    QFETCH(int, type);
    QFETCH(bool, stdEnabled);
    QFETCH(bool, fileShown);
    QFETCH(bool, userEnabled);
    ScheduleEdit line;
    combo(line, "BlockDefType")->setCurrentIndex(2);
    combo(line, "BlockDefType")->setCurrentIndex(type);
    QCOMPARE(child<QFrame>(&line, "BlockDefStdFrame")->isEnabled(), stdEnabled);
    QCOMPARE(child<QFrame>(&line, "BlockDefFileFrame")->isVisibleTo(&line), fileShown);
    QCOMPARE(child<QFrame>(&line, "BlockDefUserFrame")->isEnabled(), userEnabled);
}

void tst_ScheduleEdit::emptyConfigurationIsSafe()
{
    ConfigFile empty;
    buildOptionTables(empty);
    units.setD(2.5);
    {
        ScheduleEdit line;
        QCOMPARE(units.d, 2.5); // no crystal to take a spacing from
        QCOMPARE(combo(line, "MonoCrystal")->count(), 1);
        QCOMPARE(combo(line, "StdBlockType")->count(), 0);
        type(edit(line, "TargetElm"), u"Fe"_s);
        edit(line, "HolderNo")->setText(u"1"_s);
        QVERIFY(line.checkValues());
        const QStringList fields = line.toStringList();
        ScheduleEdit copy;
        QVERIFY(copy.fromStringList(fields));
        QCOMPARE(copy.toStringList(), fields);
    }
    buildOptionTables(config);
}

// Only the node rows on display have widgets; the step set, hidden behind the quick scan, gets
// its rows when it is shown, with the standard layout it was given meanwhile.
void tst_ScheduleEdit::rowsMadeWhenShown()
{
    ScheduleEdit line;
    QCOMPARE(line.quickBlocks()->findChildren<OneBlock *>().size(), 2);
    QVERIFY(line.stepBlocks()->findChildren<OneBlock *>().isEmpty());

    combo(line, "ScanType")->setCurrentIndex(1);
    OneBlocks *step = line.stepBlocks();
    const QList<OneBlock *> made = step->findChildren<OneBlock *>();
    QCOMPARE(made.size(), 5);
    QStringList nodes;
    QList<int> points;
    for (int i = 0; i <= 4; ++i) {
        QVERIFY(made.contains(step->row(i)));
        QVERIFY(step->row(i)->isVisibleTo(&line));
        nodes << step->row(i)->startPosText();
        if (i < 4)
            points << step->row(i)->points();
    }
    QCOMPARE(nodes, (QStringList{u"R-300"_s, u"R-40"_s, u"R50"_s, u"R500"_s, u"R1100"_s}));
    QCOMPARE(points, (QList<int>{40, 300, 180, 100}));
    QVERIFY(!step->row(4)->pointsEdit()->isEnabled());
}

// ---- block-definition files

// The block check's errors are shown where they are: the position or points field turns red.
void tst_ScheduleEdit::blockFieldsInErrorAreRed()
{
    ScheduleEdit line;
    combo(line, "ScanType")->setCurrentIndex(1);
    combo(line, "BlockDefType")->setCurrentIndex(2);
    OneBlocks *view = line.currentBlocks();
    BlockSet &set = line.line()->currentBlocks();
    set.setStartPosText(1, u"8959,0"_s);
    set.setTypedText(2, BlockSet::Column::Points, u"0"_s);
    line.line()->checkValues();
    QCOMPARE(view->row(1)->startPosEdit()->styleSheet(), errorStyle);
    QCOMPARE(view->row(2)->pointsEdit()->styleSheet(), errorStyle);
    QCOMPARE(view->row(0)->startPosEdit()->styleSheet(), QString());

    set.setStartPosText(1, u"8959"_s);
    set.setPointsText(2, u"30"_s);
    line.line()->checkValues();
    QCOMPARE(view->row(1)->startPosEdit()->styleSheet(), QString());
    QCOMPARE(view->row(2)->pointsEdit()->styleSheet(), QString());
}

void tst_ScheduleEdit::blockFileDialog()
{
    ScheduleEdit line;
    edit(line, "BlockDefFile")->setText(u"typed-later.prm"_s);
    child<QPushButton>(&line, "BlockDefFileSave")->click();
    FileSelectDialog *dialog = line.blockFileDialog();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->parentWidget(), static_cast<QWidget *>(&line));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
    QCOMPARE(dialog->nameFilters(),
             (QStringList{u"Block Def (*.prm)"_s, u"9809 (*.dat)"_s, u"any (*, *.*)"_s}));
    // No ROOT_DIR in this configuration: the home folder. The name preselected is the one the
    // line was made with, whenever the dialog is first opened.
    QCOMPARE(dialog->directory().absolutePath(), QDir::home().absolutePath());
    QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), u"MyBlock.prm"_s);

    combo(line, "BlockUnit")->setCurrentIndex(1);
    // Written with the suffix added; the field keeps the name as chosen.
    const QString chosen = m_dir.filePath(u"from-dialog"_s);
    const QString path = chosen + u".prm"_s;
    emit dialog->fileSelected(chosen);
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(edit(line, "BlockDefFile")->text(), chosen);

    child<QPushButton>(&line, "BlockDefFileSelect")->click();
    QCOMPARE(line.blockFileDialog(), dialog);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    dialog->hide();

    // Chosen in another line's dialog, the file is read into that line and shown.
    ScheduleEdit other;
    QSignalSpy log(&other, &ScheduleEdit::log);
    child<QPushButton>(&other, "BlockDefFileSelect")->click();
    emit other.blockFileDialog()->fileSelected(path);
    QVERIFY2(log.isEmpty(), qPrintable(log.value(0).value(0).toString()));
    QCOMPARE(edit(other, "BlockDefFile")->text(), path);
    QCOMPARE(combo(other, "BlockUnit")->currentText(), u"keV"_s);
    // The line's messages come in the colour of their severity.
    const QString missing = m_dir.filePath(u"none/such.prm"_s);
    emit other.blockFileDialog()->fileSelected(missing);
    QCOMPARE(log.size(), 1);
    QVERIFY(log.at(0).at(0).toString().contains(missing));
    QCOMPARE(log.at(0).at(1).value<QColor>(), QColor(Qt::red));
    other.blockFileDialog()->hide();
}

void tst_ScheduleEdit::wheelOverUnfocusedFields_data()
{
    QTest::addColumn<QString>("field");
    for (const char *name : {"MeasDark", "Tuning", "MonoCrystal", "ScanType", "MeasMode",
                             "BlockDefType", "StdBlockType", "BlockUnit", "Blocks"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Scrolling a list of lines over a box moves the list and leaves the line as it was; the box
// takes the wheel once the operator has clicked into it.
void tst_ScheduleEdit::wheelOverUnfocusedFields()
{
    QFETCH(QString, field);
    QScrollArea area;
    auto *place = new QWidget;
    auto *layout = new QVBoxLayout(place);
    auto *line = new ScheduleEdit;
    layout->addWidget(line);
    layout->addSpacing(2000);
    area.setWidget(place);
    area.setWidgetResizable(true);
    area.resize(2200, 300);
    // Every box enabled, so that only the wheel rule can keep a value.
    combo(*line, "ScanType")->setCurrentIndex(1);
    combo(*line, "BlockDefType")->setCurrentIndex(2);
    area.show();
    area.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&area));
    const QString before = line->toStringList().join(u'|');

    auto *w = line->findChild<QWidget *>(field);
    QVERIFY(w);
    QVERIFY(w->isEnabled());
    area.ensureWidgetVisible(w);
    QScrollBar *bar = area.verticalScrollBar();
    const int top = bar->value();
    const QPointF centre(w->width() / 2.0, w->height() / 2.0);
    const auto notch = [&](int angle) {
        QWheelEvent e(centre, w->mapToGlobal(centre), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    };
    notch(-120);
    QVERIFY(bar->value() > top);
    QCOMPARE(line->toStringList().join(u'|'), before);

    area.ensureWidgetVisible(w);
    const int scrolled = bar->value();
    w->setFocus();
    QVERIFY(w->hasFocus());
    notch(-120);
    if (line->toStringList().join(u'|') == before)
        notch(120); // the box was at its last item
    QCOMPARE(bar->value(), scrolled);
    QVERIFY(line->toStringList().join(u'|') != before);
}

QTEST_MAIN(tst_ScheduleEdit)
#include "tst_scheduleedit.moc"

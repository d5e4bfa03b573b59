#pragma once

#include <QColor>
#include <QFrame>
#include <QString>
#include <QStringList>

#include "schedule/scheduleline.h"

class FileSelectDialog;
class QLabel;
class QMessageBox;
class QWidget;
class OneBlocks;
class ScanPlot;

namespace Ui {
class ScheduleEdit;
}

// The editor of one schedule line: a strip whose widgets, named after the line's fields, show
// the ScheduleLine and hand every edit to it. The values and their rules live in the line.
class ScheduleEdit : public QFrame
{
    Q_OBJECT

public:
    // Edits a line of its own.
    explicit ScheduleEdit(QWidget *parent = nullptr);
    // Edits the given line, which outlives the editor.
    explicit ScheduleEdit(ScheduleLine *line, QWidget *parent = nullptr);
    ~ScheduleEdit() override;

    // Never squeezed below its preferred size: in a list of lines, each column then stays at
    // the same place in every line, whatever the number of blocks each shows.
    QSize minimumSizeHint() const override { return sizeHint(); }

    ScheduleLine *line() const { return m_line; }

    // Shorthands for the line's own.
    bool checkValues() { return m_line->checkValues(); }
    bool hasErrors() const { return m_line->hasErrors(); }
    bool hasWarnings() const { return m_line->hasWarnings(); }
    QStringList errorMessages() const { return m_line->errorMessages(); }
    QStringList warningMessages() const { return m_line->warningMessages(); }
    QStringList toStringList() const { return m_line->toStringList(); }
    bool fromStringList(const QStringList &fields) { return m_line->fromStringList(fields); }

    // The editors of the two block sets and of the one the scan type shows.
    OneBlocks *currentBlocks() const;
    OneBlocks *quickBlocks() const { return m_quickBlocks; }
    OneBlocks *stepBlocks() const { return m_stepBlocks; }

    // The block-file dialog and the two message boxes are made on first use.
    FileSelectDialog *blockFileDialog();
    QMessageBox *errorBox();
    QMessageBox *warningBox();
    // The error or warning box is on screen.
    bool hasOpenBox() const;
    // The picture of the scan; null until it is first shown.
    ScanPlot *scanPlot() const { return m_scanPlot; }
    // Shows the line's estimated duration; filled by the main window.
    QLabel *estimateLabel() const;
    // The position shown in the "No" label: the line's own number.
    void setLineNumber(int number) { m_line->setNumber(number); }

signals:
    void insertUp();
    void insertDown();
    void copy();
    void cut();
    void log(const QString &msg, const QColor &c);

public slots:
    void showScanPlot();
    void selectBlockDefFile();
    void saveBlockDefFile();
    void blockFileSelected(const QString &fname);

private:
    void setUpForm();
    void bind();
    void showField(ScheduleLine::Field f);
    void showAll();
    void showMarks();
    void showBlocks(int set, int row);
    void showBlockSetVisibility();
    void showBlockDefType();

    QWidget *widgetOf(ScheduleLine::Field f) const;
    void showNumber();
    void showBox(QMessageBox *box);
    void titleBoxes();

    Ui::ScheduleEdit *ui;
    ScheduleLine *m_line = nullptr;
    bool m_ownsLine = false;
    OneBlocks *m_quickBlocks = nullptr;
    OneBlocks *m_stepBlocks = nullptr;
    QMessageBox *m_errorBox = nullptr;
    QMessageBox *m_warningBox = nullptr;
    FileSelectDialog *m_fileDialog = nullptr;
    QString m_initialBlockFile;
    bool m_dialogForSave = false;
    ScanPlot *m_scanPlot = nullptr;
};

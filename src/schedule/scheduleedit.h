#pragma once

#include <QColor>
#include <QFrame>
#include <QLoggingCategory>
#include <QMap>
#include <QString>
#include <QStringList>

#include "elements/xraydatabase.h"

class FileSelectDialog;
class QLabel;
class QMessageBox;
class QWidget;
class OneBlocks;
class ScanPlot;

namespace Ui {
class ScheduleEdit;
}

Q_DECLARE_LOGGING_CATEGORY(lcScheduleLine)

// One schedule line: one sample measurement. The line keeps no separate record; its values
// are the widgets of its form, read through the queries below or by object name.
class ScheduleEdit : public QFrame
{
    Q_OBJECT

public:
    explicit ScheduleEdit(QWidget *parent = nullptr);
    ~ScheduleEdit() override;

    // Validates every field, marks it, publishes the error and warning lists; true when the
    // line has neither errors nor warnings. A bad edge is replaced by the default edge.
    bool checkValues();
    bool hasErrors() const { return m_hasErrors; }
    bool hasWarnings() const { return m_hasWarnings; }
    QStringList errorMessages() const { return m_errors; }
    QStringList warningMessages() const { return m_warnings; }

    aAtom targetAtom() const;
    int atomNumber() const;
    int edgeNo() const;
    int defaultEdgeNo() const;
    double edgeEnergyEv() const; // -1000 for an edge the element lacks

    // Seconds for block i from the MeasTimes text; the last number covers further blocks.
    double measTime(int i) const;

    // Loads the file named in BlockDefFile. False when nothing could be loaded (the file
    // cannot be read, or is a 9809 data file); the reason is then in blockFileError().
    bool loadBlockDefFile();
    QString blockFileError() const { return m_blockFileError; }

    // The quick set while ScanType is at index 0, otherwise the step set.
    OneBlocks *currentBlocks() const;
    OneBlocks *quickBlocks() const { return m_quickBlocks; }
    OneBlocks *stepBlocks() const { return m_stepBlocks; }

    // Kept for the scan type that is not shown (updated at every scan-type switch).
    int quickCount() const { return m_quickCount; }
    int stepCount() const { return m_stepCount; }
    QString quickTimes() const { return m_quickTimes; }
    QString stepTimes() const { return m_stepTimes; }

    // The fields of one schedule-file record and back.
    QStringList toStringList() const;
    bool fromStringList(const QStringList &fields);
    // The position shown in the "No" label; the main window renumbers its lines itself.
    void setLineNumber(int number);

    // The block-file dialog and the two message boxes are made on first use.
    FileSelectDialog *blockFileDialog();
    QMessageBox *errorBox();
    QMessageBox *warningBox();
    // The picture of the scan; null until it is first shown.
    ScanPlot *scanPlot() const { return m_scanPlot; }
    // Shows the line's estimated duration; filled by the main window.
    QLabel *estimateLabel() const;

signals:
    void insertUp();
    void insertDown();
    void copy();
    void cut();
    void log(const QString &msg, const QColor &c);

public slots:
    void newTargetSelected();
    void newMonoCrystalSelected(int idx);
    void newScanTypeSelected(int idx);
    void newMeasModeSelected(int idx);
    void newRequestedBlocks(int val);
    void newBlockDefTypeSelected(int idx);
    void newStdBlockTypeSelected(int idx);
    void newBlockUnitSelected(int idx);
    void toRel();
    void toAbs();
    void showScanPlot();

    void selectBlockDefFile();
    void saveBlockDefFile();
    void blockFileSelected(const QString &fname);
    bool saveBlockFile(const QString &fname);
    bool loadBlockFile(const QString &fname);
    bool readBlockFromNormal(const QString &fname);
    void readBlockFrom9809(const QString &fname);

private:
    enum class Mark { Normal, Warning, Error };
    static void mark(QWidget *w, Mark m);
    void publishLists();
    void showBox(QMessageBox *box);
    void titleBoxes();
    QString errorText() const;
    QString warningText() const;
    void applyAutomaticCrystal();
    void showAllNodes();
    bool blockFileFailed(const QString &reason);

    Ui::ScheduleEdit *ui;
    OneBlocks *m_quickBlocks = nullptr;
    OneBlocks *m_stepBlocks = nullptr;
    QMessageBox *m_errorBox = nullptr;
    QMessageBox *m_warningBox = nullptr;
    FileSelectDialog *m_fileDialog = nullptr;
    QString m_initialBlockFile;
    bool m_dialogForSave = false;

    int m_stepCount = 4;
    int m_quickCount = 1;
    QString m_stepTimes = QStringLiteral("1,1,1,1");
    QString m_quickTimes = QStringLiteral("300");

    QStringList m_errors;
    QStringList m_warnings;
    bool m_hasErrors = false;
    bool m_hasWarnings = false;
    QString m_blockFileError;
    // Fields of the record read last that were longer than a field holds: position -> the
    // text kept; an error while the field still shows that text.
    QMap<int, QString> m_cutFields;
    ScanPlot *m_scanPlot = nullptr;
};

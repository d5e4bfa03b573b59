#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/severity.h"
#include "elements/xraydatabase.h"
#include "schedule/blockfile.h"
#include "schedule/blockset.h"

Q_DECLARE_LOGGING_CATEGORY(lcScheduleLine)

// One schedule line: one sample measurement, its values and the rules that keep them
// consistent, without widgets. The line's editor (ScheduleEdit) shows and edits it; every other
// reader asks the line.
class ScheduleLine : public QObject
{
    Q_OBJECT

public:
    // The fields, named as the editor's widgets are.
    enum class Field {
        Exec,
        HolderNo,
        SampleId,
        Comment,
        RefSample,
        DataFile,
        TargetElm,
        TargetCore,
        MeasDark,
        Tuning,
        MonoCrystal,
        ScanType,
        MeasMode,
        BlockDefType,
        StdBlockType,
        BlockDefFile,
        MeasTimes,
        Blocks,
        BlockUnit,
    };
    static constexpr int fieldCount = int(Field::BlockUnit) + 1;
    // The object name of the field's widget.
    static QString fieldName(Field f);
    // The field of that object name; false when there is none.
    static bool fieldNamed(const QString &name, Field *f);
    static bool isTextField(Field f);
    static bool isChoiceField(Field f);

    // Positions of the fields of a schedule-file record, counted from 1 as the file format
    // counts them; node i of the current block set follows from FirstNode, three per block.
    enum RecordField {
        RecHolderNo = 1,
        RecSampleId,
        RecComment,
        RecRefSample,
        RecDataFile,
        RecElement,
        RecEdge,
        RecMeasDark,
        RecTuning,
        RecCrystal,
        RecScanType,
        RecMeasMode,
        RecBlockDefType,
        RecStdBlockType,
        RecBlockDefFile,
        RecMeasTimes,
        RecBlocks,
        RecBlockUnit,
        RecFirstNode
    };
    static constexpr int recNodePos(int i) { return RecFirstNode + 3 * i; }
    static constexpr int recPointsPos(int i) { return RecFirstNode + 3 * i + 1; }
    static constexpr int recDeltaPos(int i) { return RecFirstNode + 3 * i + 2; }

    // How the last check marked a field.
    enum class Mark { Normal, Warning, Error };

    // Block sets hold the spin box maximum plus one end node.
    static constexpr int maxBlocks = 10;

    explicit ScheduleLine(QObject *parent = nullptr);
    ~ScheduleLine() override;

    // The line's position in the schedule, 1 for the first; 0 outside it. Its owner keeps it.
    int number() const { return m_number; }
    void setNumber(int n);

    // ---- values
    bool isExec() const { return m_exec; }
    void setExec(bool on);

    // Text fields (HolderNo ... MeasTimes); empty for any other field.
    QString text(Field f) const;
    // As typing it: the value changes, nothing is checked and nothing follows.
    void setText(Field f, const QString &text);
    // The operator finished editing a text field: the check runs first, then the reaction.
    void finishEditing(Field f);

    // Choice fields (MeasDark ... StdBlockType, BlockUnit): the position of the choice, -1
    // when the list is empty. Choosing an index checks the line, then reacts as the editor
    // does; indexes outside the list are ignored.
    int index(Field f) const;
    void setIndex(Field f, int idx);
    int choiceCount(Field f) const;
    // The label of a choice as the editor shows it.
    QString choiceText(Field f, int idx) const;
    QString currentText(Field f) const { return choiceText(f, index(f)); }
    QStringList choiceTexts(Field f) const;

    // The Blocks field: the block count of the scan type shown.
    int blocks() const { return m_blocks; }
    // As the spin box: clamped to 1 .. maxBlocks; a change checks the line and is requested.
    void setBlocks(int n);
    // A request outside 1 .. maxBlocks is ignored.
    void requestBlocks(int n);

    // Forced to index 0 and disabled while the scan type is the quick scan.
    bool isMeasModeEnabled() const { return m_measModeEnabled; }

    // Typed readers.
    QString holderNo() const { return text(Field::HolderNo); }
    QString sampleId() const { return text(Field::SampleId); }
    QString comment() const { return text(Field::Comment); }
    QString refSample() const { return text(Field::RefSample); }
    QString dataFile() const { return text(Field::DataFile); }
    QString targetElm() const { return text(Field::TargetElm); }
    QString targetCore() const { return text(Field::TargetCore); }
    QString blockDefFile() const { return text(Field::BlockDefFile); }
    QString measTimes() const { return text(Field::MeasTimes); }
    int scanType() const { return index(Field::ScanType); }
    int measMode() const { return index(Field::MeasMode); }
    int measDark() const { return index(Field::MeasDark); }
    int tuning() const { return index(Field::Tuning); }
    int monoCrystal() const { return index(Field::MonoCrystal); }
    int blockDefType() const { return index(Field::BlockDefType); }
    int stdBlockType() const { return index(Field::StdBlockType); }
    int blockUnit() const { return index(Field::BlockUnit); }

    // ---- check
    // Validates every field, marks it, keeps the error and warning lists; true when the line
    // has neither errors nor warnings. A bad edge is replaced by the default edge.
    bool checkValues();
    bool hasErrors() const { return m_hasErrors; }
    bool hasWarnings() const { return m_hasWarnings; }
    QStringList errorMessages() const { return m_errors; }
    QStringList warningMessages() const { return m_warnings; }
    QString errorText() const;
    QString warningText() const;
    Mark mark(Field f) const { return m_marks[int(f)]; }
    // A field of the blocks shown that the last check found in error: the start position of
    // node `row`, or the points of the block that starts there.
    bool blockCellInError(int set, int row, BlockSet::Column c) const;

    // ---- derived values
    const aAtom &targetAtom() const;
    int atomNumber() const;
    int edgeNo() const;
    int defaultEdgeNo() const;
    double edgeEnergyEv() const; // -1000 for an edge the element lacks
    // Seconds for block i from the MeasTimes text; the last number covers further blocks.
    double measTime(int i) const;

    // ---- block sets
    // The quick set while ScanType is at index 0, otherwise the step set.
    const BlockSet &currentBlocks() const { return scanType() == 0 ? m_quick : m_step; }
    BlockSet &currentBlocks() { return scanType() == 0 ? m_quick : m_step; }
    const BlockSet &quickBlocks() const { return m_quick; }
    BlockSet &quickBlocks() { return m_quick; }
    const BlockSet &stepBlocks() const { return m_step; }
    BlockSet &stepBlocks() { return m_step; }
    // 0 for the quick set, 1 for the step set.
    BlockSet &blocksOf(int set) { return set == 0 ? m_quick : m_step; }

    // Lattice spacing (A) of the line's crystal (its own, or the automatic one for its edge),
    // with which its angles are converted, shown, checked and sent.
    double latticeSpacing() const;

    // Kept for the scan type that is not shown (updated at every scan-type switch).
    int quickCount() const { return m_quickCount; }
    int stepCount() const { return m_stepCount; }
    QString quickTimes() const { return m_quickTimes; }
    QString stepTimes() const { return m_stepTimes; }

    // The reactions the editor's controls ask for.
    void newTargetSelected();
    void loadStdBlocks(int idx);
    void toRel();
    void toAbs();

    // ---- schedule-file record
    QStringList toStringList() const;
    bool fromStringList(const QStringList &fields);
    // Another line's values, as if its record were read into this one.
    void copyFrom(const ScheduleLine &other);

    // ---- block-definition files
    // Loads the file named in BlockDefFile for a run. False when nothing could be loaded (the
    // file cannot be read, is a 9809 data file, or the blocks a run would send from it cannot
    // run); the reason is then in blockFileError(). A run sends Blocks blocks of the file with
    // the times of MeasTimes.
    bool loadBlockDefFile();
    // The blocks come from the file named in BlockDefFile (BlockDefType at index 1).
    bool usesBlockFile() const { return blockDefType() == 1; }
    // Why the file named in BlockDefFile could not run now, without loading it; empty when it
    // could.
    QString blockDefFileProblem() const;
    bool loadBlockFile(const QString &fname);
    bool saveBlockFile(const QString &fname);
    QString blockFileError() const { return m_blockFileError; }

signals:
    // A field's value changed (the Blocks field also when the count is requested again).
    void fieldChanged(ScheduleLine::Field f);
    // What a block set shows changed; set 0 quick, 1 step; row -1 for more than one row.
    void blocksChanged(int set, int row);
    // The check ran: marks and lists are new.
    void checked();
    void numberChanged();
    void log(const QString &msg, Severity severity);

private:
    int edgeNoOf(const aAtom &atom) const;
    void applyAutomaticCrystal();
    void setLatticeSpacing(double d);
    void showAllNodes();
    bool blockFileFailed(const QString &reason);
    bool readBlockFromNormal(const QString &fname);
    bool read9809Checked(const QString &fname, QString *reason) const;
    bool readChecked(const QString &fname, bool forRun, BlockFile::ReadResult *r,
                     QString *reason) const;
    bool loadBlocks(const QString &fname, bool forRun);
    void applyBlockFile(const QString &fname, const BlockFile::ReadResult &r);
    // The blocks the line would run; their messages, the cells marked.
    void checkBlocks(QStringList *errors, QStringList *warnings);
    // The check runs before the reactions to an edit; what they do to the blocks is checked
    // once more after them.
    void recheck();
    void recheckLater();
    void setChanged(int set, int row);
    void setIndexSilently(Field f, int idx);
    void reactToIndex(Field f, int idx);
    void newMonoCrystalSelected(int idx);
    void newScanTypeSelected(int idx);
    void setMark(Field f, Mark m) { m_marks[int(f)] = m; }
    // A new line: the values of a new line of the same tables copied when there is one, else
    // worked out field by field.
    void makeDefaults();
    bool takeDefaults();
    void copyValuesOf(const ScheduleLine &other);

    // Every value below is copied by copyValuesOf(): a member added here goes there too.
    bool m_exec = true;
    double m_d = 0;         // 0 until a crystal is chosen: the shared spacing applies
    bool m_built = false;   // the constructor has finished
    bool m_reading = false; // fromStringList is setting the fields
    int m_setsRead = 0;     // bit 0 quick, bit 1 step: changed while a record was read
    int m_holdChecks = 0;   // > 0 while a record is read: one check at its end
    bool m_recheckPending = false;
    // Cells of the blocks shown that the last check found in error: set, row, column.
    struct BlockCell
    {
        int set;
        int row;
        BlockSet::Column column;
    };
    QList<BlockCell> m_blockErrors;
    // The block count of the scan type shown in the block-definition file read last.
    struct
    {
        QString file;
        int scanType = -1;
        int count = 0;
    } m_fileBlocks;
    int m_number = 0;
    // Fields of the record read last that were longer than a field holds: position -> the
    // text kept; an error while the field still shows that text.
    QMap<int, QString> m_cutFields;
    bool m_measModeEnabled = true;
    QStringList m_choices[fieldCount]; // the labels of each choice field, as made
    QString m_texts[fieldCount];
    int m_indexes[fieldCount] = {};
    int m_blocks = 4;
    Mark m_marks[fieldCount] = {};

    BlockSet m_quick;
    BlockSet m_step;

    int m_stepCount = 4;
    int m_quickCount = 1;
    QString m_stepTimes = QStringLiteral("1,1,1,1");
    QString m_quickTimes = QStringLiteral("300");

    QStringList m_errors;
    QStringList m_warnings;
    bool m_hasErrors = false;
    bool m_hasWarnings = false;
    QString m_blockFileError;
    // The element of the text of the moment: a check and a record look it up many times.
    mutable const aAtom *m_atom = nullptr;
    mutable QString m_atomText;
    mutable int m_atomTable = -1; // the table's generation it was found in
};

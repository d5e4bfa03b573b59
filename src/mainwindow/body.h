#pragma once

#include "exec/exec.h"
#include "exec/prompter.h"
#include "mainwindow/layoutframe.h"
#include "relay/amsg.h"
#include "schedule/csv.h"
#include "schedule/schedule.h"

#include <QFileDialog>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)

class BodyForm;
class LogArea;
class Notifier;
class Orvel;
class QGridLayout;
class QPushButton;
class LineList;
class RunAssistant;
class ScheduleEdit;
class ScheduleLine;
class UnattendedRun;
class UnknownCommandLog;
class StatusPageLink;

// The main window. It owns the schedule, the cut buffer, the CSV reader/writer, the executor
// with its status panel, the prompt window, the log window and the relay client, and makes
// every connection between them.
class Body : public QFrame
{
    Q_OBJECT

public:
    explicit Body(QWidget *parent = nullptr);
    ~Body() override;

    const QList<ScheduleLine *> &schedule() const { return lines.lines(); }
    const QList<ScheduleLine *> &cutBufferLines() const { return lines.cutBuffer(); }
    Schedule *scheduleModel() { return &lines; }
    // The editor of a line of the list or the cut buffer, made if it has none yet.
    ScheduleEdit *editorOf(ScheduleLine *line);
    // The editor of a line if it has one, else null.
    ScheduleEdit *existingEditorOf(const ScheduleLine *line) const;
    Orvel *relay() const { return relayClient; }
    LogArea *logWindow() const { return logArea; }
    // A line in the log window; the window's helpers log through it too.
    void logLine(const QString &msg, const QColor &c);
    // The row of run buttons under the schedule, where the run's helpers add their widgets.
    QGridLayout *runBar() const;
    // The button that shows the pre-run report.
    QPushButton *checkButton() const;
    LayoutFrame *cutBufferWindow() { return &cutWindow; }
    // Made on first use; its directory is scheduleDirectory().
    QFileDialog *scheduleFileDialog();
    QString scheduleDirectory() const { return scheduleDir; }
    Exec *executor() { return &exec; }
    Prompter *prompts() { return &prompter; }
    QString targetNodeName() const { return targetName; }
    QString targetChannel() const { return targetCh; }
    // Runs the notification program at the end of every run.
    Notifier *notifications() const { return runNotifier; }
    // Estimates, progress, pre-run report, run journal and autosave.
    RunAssistant *runAssistant() const { return assistant; }
    // Failure policy, stop after a line, finish-by time, reconnection and crash recovery.
    UnattendedRun *unattended() const { return unattendedRun; }
    // The read-only status page and the snapshot it serves.
    StatusPageLink *statusPage() const { return statusLink; }
    // True while the operator's Stop is being carried out (the executor reports it as a
    // normal end).
    bool stoppedByOperator() const { return operatorStopping; }

    // The run check: the first reason that forbids a start, shown in the status panel.
    bool checkBeforeRun();
    // As Start and Resume do: the run check, the preparation, then the executor; false when
    // the check refused it.
    bool startRun(Exec::ResumeMode mode);
    // As the Load button does with the file chosen in the dialog.
    void loadScheduleFrom(const QString &fname);
    // Line idx (0-based) becomes the one Resume "This(here)" measures again.
    bool selectResumeLine(int idx);

    // Opens the log window (as "Show Log" does) and brings it to the front.
    void showLogWindow();

    // The start-up work that waits until the window has been drawn once: the autosave's lock,
    // the last session's autosave, and the offer to recover a run that a crash interrupted.
    // Runs after the first paint, a second after construction for a window that is not
    // painted, or sooner where its results are needed (a run, an autosave); once.
    void finishStartUp();

signals:
    void closed();
    void setupExec(Orvel *s, const QString &targetCh);
    void startExec(Exec::ResumeMode mode, QList<ScheduleLine *> ss);
    void stopExec(bool ok);
    void setTargetIsReady(bool f);
    void setSHolderIsMoving(bool f);
    void setMainThIsMoving(bool f);
    void setInDarkMeas(bool f);
    void setInXafsMeas(bool f);
    void setErrStartingXAFSMeas(bool f, const QString &msg);
    void setErrRemote(bool f, const QString &msg);
    void setErrSHolderMove(bool f, const QString &msg);

public slots:
    // List operations
    void comeBackAtBottom();
    void newAtTop();
    void newAtBottom();
    void showSs();
    void clear();
    void insertUp();
    void insertDown();
    void copy();
    void cut();
    void saveSchedule();
    void loadSchedule();
    void scheduleFileSelected(const QString &fname);
    void checkSchedule();

    // Relay events
    void orvelIsReady();
    void orvelIsNotReady();
    void targetIsReady();
    void anyAsk(const AMsg &msg);
    void anyAns(const AMsg &msg);
    void anyEvent(const AMsg &msg);
    void evConnected(const AMsg &msg);
    void evDisconnected(const AMsg &msg);
    void evChangerMoving(const AMsg &msg);
    void evMovingCurTh(const AMsg &msg);
    void evStartMeas(const AMsg &msg);
    void evEndDarkMeas(const AMsg &msg);
    void evEndMeas(const AMsg &msg);
    void evErrStartXAFSMeas(const AMsg &msg);
    void evErrRemote(const AMsg &msg);
    void evErrChangerMove(const AMsg &msg);
    void ansListNodes(const AMsg &msg);
    void ansGetBlockNum(const AMsg &msg);

    // Run control
    void startMeas();
    void stopMeas();
    void resumeMeas();
    void noticedExecFinished(bool ok);
    void noticedExecuting(int idx);
    void noticedCurrentExecStage(const QString &stage);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool confirmCloseDuringRun();
    void fitIntoScreen();
    void setupRelay();
    void sendInitCmds(const QStringList &cmds);
    bool isFromTarget(const AMsg &msg) const;
    int senderIndex() const;
    // Editors for the lines on screen, placed at their strips; the others dropped.
    void layoutLines();
    void setLineStyle(ScheduleLine *line, const QString &style);
    void insertFromCutBuffer(int offset);
    void prepareRun();
    bool failBeforeRun(const QString &msg, const QString &detail = QString());
    QString invalidLinesText(int first) const;
    QString scheduleText();
    void noticedScheduleSettled(const QString &csvText);
    void noticedLineFailed(int idx);

    BodyForm *ui = nullptr;
    LogArea *logArea = nullptr;
    Orvel *relayClient = nullptr;
    UnknownCommandLog *unknownCommands = nullptr;
    QString targetName;
    QString targetCh;
    QStringList initCmdsOnOrvel;
    QStringList initCmdsOnTarget;
    LayoutFrame cutWindow;
    QGridLayout *cutLayout = nullptr;
    std::unique_ptr<QFileDialog> fileDialog;
    QString scheduleDir;
    bool saving = false;
    Schedule lines;
    // The list of lines, for short.
    const QList<ScheduleLine *> &ss = lines.lines();
    QHash<const ScheduleLine *, ScheduleEdit *> editors;
    LineList *lineList = nullptr;
    bool layingOut = false;
    // The run colours of the strips, kept for editors made later.
    QHash<const ScheduleLine *, QString> lineStyles;
    Csv csv;
    Exec exec;
    Prompter prompter;
    // Set while the operator's Stop is being carried out, so that the interrupted line is not
    // taken for one that finished well.
    bool operatorStopping = false;
    // The schedule as it was when a start was refused for its invalid values; the refusal is
    // taken back once the schedule differs.
    QString refusedSchedule;
    bool fittedIntoScreen = false;
    bool firstPaintSeen = false;
    bool startUpFinished = false;
    Notifier *runNotifier = nullptr;
    RunAssistant *assistant = nullptr;
    UnattendedRun *unattendedRun = nullptr;
    StatusPageLink *statusLink = nullptr;
};

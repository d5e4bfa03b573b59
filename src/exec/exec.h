#pragma once

#include "core/optiontables.h"
#include "elements/xraydatabase.h"
#include "exec/execctrl.h"
#include "exec/prompttype.h"
#include "relay/orvel.h"
#include "schedule/scheduleline.h"
#include "schedule/setupchange.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcExec)

class QTimer;

// Runs a schedule: for every checked line it walks the stages of one measurement, one stage
// per 10 ms tick, and sends the measurement node its commands through the relay client. It
// never waits inside a call; the wait flags (kept in the status panel) hold the tick until the
// node's events, its block-number answer or the operator's OKs clear them.
class Exec : public QObject
{
    Q_OBJECT

public:
    enum ResumeMode { FromHere = 0, FromInit = 1, FromNext = 2 };
    Q_ENUM(ResumeMode)

    // The stages of one line, in the order they are walked; a resumed line goes on from the
    // stage it stood at.
    enum class Stage {
        Initialize,
        SelectEdge,
        Move,
        ScanMode,
        FileName,
        Blocks,
        MeasTimes,
        Dark,
        Measuring,
        LineEnd,
        NotInExec,
    };

    // Size of a line's block sets: the most blocks a node may report for a standard set.
    static constexpr int maxBlockNum = 10;

    // What a line that fails on its own account does to the run: end it, or let the run go
    // on with the next checked line.
    enum class LineFailurePolicy { StopRun, SkipLine };

    // Asked before each line is started; a non-empty answer is why it must not start, and the
    // run then ends there as a finished run.
    using LineGate = std::function<QString(int lineIndex)>;

    explicit Exec(QObject *parent = nullptr);
    ~Exec() override;

    bool running() const { return m_running; }
    // Commands that set what the node measures: element, edge, mode, file name, comment,
    // blocks, times, dark current.
    static bool setsMeasurement(const QString &cmd);
    bool isTargetReady() const { return m_ctrl->flag(ExecCtrl::TargetReady); }
    bool flag(ExecCtrl::Flag f) const { return m_ctrl->flag(f); }
    // The status panel; created without a parent, the main window places it in its layout.
    ExecCtrl *ctrl() const { return m_ctrl; }
    int lineIndex() const { return m_lineIndex; }
    Stage stage() const { return m_stage; }
    int blockNum() const { return m_blockNum; }
    int prompterCount() const { return m_prompterCount; }
    QString stageName(Stage stage) const;

    void setLineFailurePolicy(LineFailurePolicy p) { m_failurePolicy = p; }
    LineFailurePolicy lineFailurePolicy() const { return m_failurePolicy; }
    bool stopAfterLineRequested() const { return m_stopAfterLine; }
    void setLineGate(LineGate gate) { m_lineGate = std::move(gate); }
    // Why the last run ended, when it ended early as a finished run; empty otherwise.
    QString endReason() const { return m_endReason; }
    // Lines the current (or last) run gave up on under the skip policy, by position.
    const QList<int> &failedLines() const { return m_failedLines; }
    // The line a Resume "This(here)" starts from; only while no run is in progress.
    bool setResumeLine(int idx);

public slots:
    void setup(Orvel *s, const QString &targetCh);
    void start(Exec::ResumeMode mode, QList<ScheduleLine *> ss);
    void stop(bool ok);
    void showExecStat(bool f);

    void setTargetIsReady(bool f);
    void setMainThIsMoving(bool f);
    void setSHolderIsMoving(bool f);
    void setICGasesChanging(bool f);
    void setHOCMModeChanging(bool f);
    void setMonoModeChanging(bool f);
    void setInDarkMeas(bool f);
    void setInXafsMeas(bool f);
    void setBusyAskingBlockNum(bool f);
    void setReceivedBlockNum(int blockNum);
    void setErrStartingXAFSMeas(bool f, const QString &msg);
    void setErrRemote(bool f, const QString &msg);
    void setErrSHolderMove(bool f, const QString &msg);

    // The running line failed on its own account (the node refused to start it, its blocks
    // could not be read, it never ended in time): by the policy the run ends with
    // finished(false), or the next checked line follows.
    void failLine(const QString &reason);
    // The running line finishes normally, then the run ends as a finished run; false
    // withdraws the request.
    void setStopAfterLine(bool f);

    // An answer of the target node to one of our commands. An "Er" answer to a command that
    // sets what is measured ends the run: the node kept its old settings.
    void noticedAnswer(const QString &cmd, const QString &answer);

    void noticedPromptOk(PromptType pType);
    void noticedPrompterStat(int count);

signals:
    void execNext();
    void newPrompt(const QString &msg, PromptType pType);
    void finished(bool ok);
    void executing(int step);
    void log(const QString &msg, const QColor &color);
    void currentStage(const QString &stage);
    void sendCmd(const QString &fromCh, const QString &to, const QString &cmd);
    // Emitted before anything else happens to the run because of the failure.
    void lineFailed(int step, const QString &reason);
    void lineNotStarted(int step, const QString &reason);
    void stopAfterLineChanged(bool f);

private slots:
    void startOneSchedule();
    void ticExec();
    void changeSetupICGases(aAtom na, aAtom oa, int nCore, int oCore);
    void changeSetupHOCMMode(int nMode, int oMode);
    void changeSetupMonoMode(int nMode, int oMode);
    void ICGasesChanged();
    void HOCMModeChanged();
    void MonoModeChanged();

private:
    // Moves on to the next line, or ends the run when asked to stop after this one.
    void nextLine();
    // The reason a line fails, in red, when it ends the run.
    void logUnlessSkipped(const QString &reason);
    // What the last executed line set up, for the comparisons of the next line.
    using SetupState = SetupChange::State;

    void send(const QString &cmd);
    bool waiting() const;
    void stageInitialize(ScheduleLine *line);
    void stageSelectEdge(ScheduleLine *line);
    void stageMove(ScheduleLine *line);
    void stageScanMode(ScheduleLine *line);
    void stageFileName(ScheduleLine *line);
    bool stageBlocks(ScheduleLine *line);
    void stageMeasTimes(ScheduleLine *line);
    void stageDark(ScheduleLine *line);
    QString modePrompt(const char *text, const char *unconfiguredText,
                       const QList<EnergyRangeMode> &table, int nMode, int oMode) const;

    QPointer<Orvel> m_relay;
    QString m_targetCh;
    QMap<Stage, QString> m_stageNames;
    bool m_running = false;
    int m_lineIndex = 0;
    QList<QPointer<ScheduleLine>> m_lineList;
    QTimer *m_timer = nullptr;
    Stage m_stage = Stage::Initialize;
    int m_blockNum = 1;
    int m_prompterCount = 0;
    QPointer<ExecCtrl> m_ctrl;

    // Commands sent and not yet answered, by name: an answer names only its command.
    QHash<QString, QStringList> m_unanswered;
    // Of those, how many were sent for a line given up under the skip policy, by name.
    QHash<QString, int> m_staleAnswers;

    SetupState m_last;    // the line executed before the current one in this run
    SetupState m_current; // the current line, filled as its stages send it

    LineFailurePolicy m_failurePolicy = LineFailurePolicy::StopRun;
    bool m_stopAfterLine = false;
    LineGate m_lineGate;
    QString m_endReason;
    QList<int> m_failedLines;
};

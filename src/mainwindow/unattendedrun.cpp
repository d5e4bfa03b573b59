/*
 * Lets a run get through the night without an operator. The executor asks gate() about a line, a
 * one-second timer fails lines that take too long, and a run broken off by a lost node or relay is
 * armed for resuming and started again once both are ready. Settings pass through m_options, whose
 * signals update both the widgets and the executor. After a crash the interrupted line is offered
 * for recovery, but nothing is started without the operator.
 */
#include "mainwindow/unattendedrun.h"

#include "core/configfile.h"
#include "exec/exec.h"
#include "exec/execctrl.h"
#include "log/logarea.h"
#include "mainwindow/body.h"
#include "mainwindow/runassistant.h"
#include "mainwindow/runestimate.h"
#include "mainwindow/runjournal.h"
#include "relay/orvel.h"
#include "relay/relayreconnect.h"
#include "widgets/stylesheet.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <cmath>

namespace {

const QString invalidFieldStyle = QStringLiteral("background-color: rgb(255, 192, 192);");

} // namespace

UnattendedRun::UnattendedRun(Body *body)
    : QObject(body)
    , m_body(body)
{
    // The widgets and their connections must exist before the configuration is read: setting the
    // skip option emits the signal that ticks the box and sets the executor's failure policy.
    buildWidgets();
    readConfig();

    Exec *exec = body->executor();
    exec->setLineGate([this](int idx) { return gate(idx); });
    connect(exec, &Exec::executing, this, &UnattendedRun::noticedExecuting);
    connect(exec, &Exec::finished, this, &UnattendedRun::noticedExecFinished);
    connect(exec, &Exec::stopAfterLineChanged, this, [this](bool f) {
        const QSignalBlocker blocker(m_stopAfter);
        m_stopAfter->setChecked(f);
    });
    connect(body, &Body::setTargetIsReady, this, &UnattendedRun::noticedTargetReady);
    // A start of any kind replaces a resume still waiting for the relay.
    connect(body, &Body::startExec, this, [this] { m_resumePending = false; });

    // Each tick stands for one second of running time in watchLine(), so changing this interval
    // would change what the time limit means.
    m_watch.setInterval(1000);
    connect(&m_watch, &QTimer::timeout, this, &UnattendedRun::watchLine);

    m_reconnect = new RelayReconnect(body->relay(), this);
    m_reconnect->setMaxBackoff(
        config.value(QStringLiteral("AUTO_RECONNECT"), QStringLiteral("0")).toInt());
    connect(m_reconnect, &RelayReconnect::log, m_body, &Body::logLine);
}

UnattendedRun::~UnattendedRun()
{
    // The gate captures this object, so it is taken out of the executor before the object goes.
    // The recovery box has no parent and is deleted here if it is still open.
    m_body->executor()->setLineGate({});
    delete m_recovery.data();
}

void UnattendedRun::buildWidgets()
{
    m_stopAfter = new QPushButton(tr("Stop After This Line"));
    m_stopAfter->setObjectName(QStringLiteral("StopAfterLine"));
    m_stopAfter->setCheckable(true);
    m_skip = new QCheckBox(tr("Skip failed lines"));
    m_skip->setObjectName(QStringLiteral("SkipFailedLines"));
    auto *finishByLabel = new QLabel(tr("Finish By"));
    finishByLabel->setObjectName(QStringLiteral("FinishByLabel"));
    m_finishBy = new QLineEdit;
    m_finishBy->setObjectName(QStringLiteral("FinishBy"));
    m_finishBy->setPlaceholderText(tr("hh:mm"));
    m_finishBy->setMaximumWidth(80);
    m_finishBy->setToolTip(tr("Lines that would end after this clock time are not started."));
    finishByLabel->setBuddy(m_finishBy);

    if (QGridLayout *bar = m_body->runBar()) {
        // Column 2, between Stop and Resume, has been free; the others follow the estimate.
        bar->addWidget(m_stopAfter, 0, 2);
        bar->addWidget(m_skip, 0, 9);
        bar->addWidget(finishByLabel, 0, 10);
        bar->addWidget(m_finishBy, 0, 11);
    } else {
        // Without a run bar the widgets still need an owner, and the code below uses them in any
        // case.
        for (QWidget *w :
             {static_cast<QWidget *>(m_stopAfter), static_cast<QWidget *>(m_skip),
              static_cast<QWidget *>(finishByLabel), static_cast<QWidget *>(m_finishBy)})
            w->setParent(m_body);
    }

    // clicked() comes from the operator's press and not from setChecked(), so a change reported by
    // the executor does not come back here as a new request.
    connect(m_stopAfter, &QPushButton::clicked, this, [this](bool checked) {
        Exec *exec = m_body->executor();
        if (!exec->running()) {
            // Nothing runs whose line could end the run.
            const QSignalBlocker blocker(m_stopAfter);
            m_stopAfter->setChecked(false);
            return;
        }
        exec->setStopAfterLine(checked);
        m_body->logLine(checked ? tr("The run will end after line %1.").arg(exec->lineIndex() + 1)
                                : tr("The run goes on after line %1.").arg(exec->lineIndex() + 1),
                        Qt::blue);
    });

    // The box sets the option, and the option's signal sets the box and the policy. The
    // configuration takes the same route, so box and executor agree whichever side made the
    // change.
    connect(m_skip, &QCheckBox::toggled, &m_options, &RunOptions::setSkipFailedLines);
    connect(&m_options, &RunOptions::skipFailedLinesChanged, this, [this](bool f) {
        const QSignalBlocker blocker(m_skip);
        m_skip->setChecked(f);
        m_body->executor()->setLineFailurePolicy(f ? Exec::LineFailurePolicy::SkipLine
                                                   : Exec::LineFailurePolicy::StopRun);
    });

    connect(m_finishBy, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_options.setFinishBy(text); });
    connect(&m_options, &RunOptions::finishByChanged, this, [this] {
        // While the operator types, both texts are equal and the field is left alone; setText()
        // would move the cursor to the end at every key. Only the colour follows: "06:0" is marked
        // as invalid, "06:00" is not.
        if (m_finishBy->text() != m_options.finishByText()) {
            const QSignalBlocker blocker(m_finishBy);
            m_finishBy->setText(m_options.finishByText());
        }
        setStyleSheetIfChanged(m_finishBy,
                               m_options.finishByValid() ? QString() : invalidFieldStyle);
    });
}

void UnattendedRun::readConfig()
{
    const QString policy =
        config.value(QStringLiteral("ON_LINE_FAILURE"), QStringLiteral("stop")).trimmed();
    if (policy.compare(QLatin1String("skip"), Qt::CaseInsensitive) == 0) {
        m_options.setSkipFailedLines(true);
    } else if (policy.compare(QLatin1String("stop"), Qt::CaseInsensitive) != 0) {
        m_body->logLine(
            tr("ON_LINE_FAILURE must be \"stop\" or \"skip\", not \"%1\"; failed lines stop "
               "the run.")
                .arg(policy),
            Qt::red);
    }

    const QString factor = config.value(QStringLiteral("LINE_TIMEOUT_FACTOR")).trimmed();
    if (!factor.isEmpty()) {
        bool ok = false;
        const double f = factor.toDouble(&ok);
        if (ok && std::isfinite(f) && f >= 0) {
            m_timeoutFactor = f;
        } else {
            m_body->logLine(
                tr("LINE_TIMEOUT_FACTOR must be a number of 0 or more, not \"%1\"; lines have "
                   "no time limit.")
                    .arg(factor),
                Qt::red);
        }
    }

    // Only the number 1 switches this on; words such as "true" convert to 0 and leave it off.
    m_autoResume = config.value(QStringLiteral("AUTO_RESUME"), QStringLiteral("0")).toInt() == 1;
}

QString UnattendedRun::gate(int idx)
{
    // An empty answer lets the line start; any other text is the reason for holding it back.
    // Without a deadline no estimate is needed.
    if (!m_options.deadline().isValid())
        return QString();
    return m_body->runAssistant()->finishByVeto(idx, m_options.deadline());
}

void UnattendedRun::noticedExecuting(int idx)
{
    m_watchedLine = idx;
    m_activeSec = 0;
    m_timedOut = false;
    // With a factor of 1.5 and an estimate of 600 s the limit is 900 s. An estimate of 0 gives a
    // limit of 0, which watchLine() treats as no limit.
    m_limitSec = m_timeoutFactor * m_body->runAssistant()->lineEstimate(idx);
    if (m_timeoutFactor > 0)
        m_watch.start();
}

// Counts the seconds the line has been under way, leaving out the time its set-up prompts
// wait for the operator.
void UnattendedRun::watchLine()
{
    Exec *exec = m_body->executor();
    // A tick may come when the run has ended or has moved to another line, and a line that has
    // timed out must not be failed again at the next tick.
    if (!exec->running() || exec->lineIndex() != m_watchedLine || m_timedOut || !(m_limitSec > 0))
        return;
    // While one of these set-up steps is under way the count stands still; it goes on from the
    // same value afterwards.
    if (exec->flag(ExecCtrl::ICGasesChanging) || exec->flag(ExecCtrl::HOCMChanging) ||
        exec->flag(ExecCtrl::MonoChanging))
        return;
    ++m_activeSec;
    // The limit itself is still allowed: with 900 s, the 901st counted second fails the line.
    if (m_activeSec <= m_limitSec)
        return;
    m_timedOut = true;
    const double estimate = m_body->runAssistant()->lineEstimate(m_watchedLine);
    const QString reason =
        tr("line %1 did not end within %2 (%3 x its estimated %4)")
            .arg(QString::number(m_watchedLine + 1), RunEstimate::duration(m_limitSec),
                 QString::number(m_timeoutFactor, 'g', 4), RunEstimate::duration(estimate));
    // The reason is stored with the executor and logged before failLine(), which hands the line to
    // the failure policy: skip it or stop the run.
    exec->ctrl()->setErrMsg(reason);
    m_body->logLine(reason, Qt::red);
    exec->failLine(reason);
}

void UnattendedRun::noticedExecFinished(bool ok)
{
    m_watch.stop();
    m_watchedLine = -1;
    // Copied and cleared at once, before any return, so that one loss of the node explains only
    // the end it caused.
    const bool targetLost = m_targetLost;
    m_targetLost = false;
    if (ok || !m_autoResume)
        return;
    Orvel *relay = m_body->relay();
    // Only a lost connection is worth resuming from: the node left, or the relay went away without
    // being asked to. A run that failed with the relay still connected would probably fail again,
    // and a disconnection on request is respected.
    if (!targetLost && (relay->isConnected() || relay->closedOnRequest()))
        return;
    // This only arms the resume. noticedTargetReady() triggers it later, and any other start
    // cancels it.
    m_resumePending = true;
    m_resumeNote =
        targetLost
            ? tr("resumed by itself after %1 came back to the relay").arg(m_body->targetNodeName())
            : tr("resumed by itself after the relay connection came back");
    m_body->logLine(tr("The run will resume with line %1 once Orvel and %2 are ready again.")
                        .arg(m_body->executor()->lineIndex() + 1)
                        .arg(m_body->targetNodeName()),
                    Qt::blue);
}

void UnattendedRun::noticedTargetReady(bool f)
{
    // The node left the relay under a running line: whatever it measured is lost, and no event
    // of that line will come. Unattended, the run ends instead of waiting for ever (a lost relay
    // connection ends it already, in the main window).
    Exec *exec = m_body->executor();
    if (!f && exec->running() && m_body->relay()->isConnected() &&
        (m_options.skipFailedLines() || m_autoResume)) {
        const QString reason = tr("%1 left the relay during line %2.")
                                   .arg(m_body->targetNodeName())
                                   .arg(exec->lineIndex() + 1);
        exec->ctrl()->setErrMsg(reason);
        m_body->logLine(reason, Qt::red);
        // Set before stop(), because noticedExecFinished() reads it to tell this end from an
        // ordinary failure.
        m_targetLost = true;
        exec->stop(false);
        return;
    }
    // After the greeting that made the node ready has gone out.
    if (f && m_resumePending)
        QTimer::singleShot(0, this, &UnattendedRun::resumeNow);
}

void UnattendedRun::resumeNow()
{
    Exec *exec = m_body->executor();
    // This runs from the event loop, so everything is checked again: the operator may have started
    // a run or the node may have left since. If two ready signals queued two calls, the second
    // finds nothing pending.
    if (!m_resumePending || exec->running() || !m_body->relay()->isConnected() ||
        !exec->isTargetReady())
        return;
    m_resumePending = false;
    const int line = exec->lineIndex() + 1;
    m_body->logLine(tr("Resuming the run with line %1 from its beginning.").arg(line), Qt::blue);
    RunJournal *journal = m_body->runAssistant()->journal();
    // The note must be in place before the first line starts, as it goes into the next row. If the
    // start fails it is cleared, or it would turn up in the row of an unrelated later line.
    journal->setNote(m_resumeNote);
    if (!m_body->startRun(Exec::FromHere)) {
        journal->setNote(QString());
        m_body->logLine(tr("The run could not be resumed: %1").arg(exec->ctrl()->errMsg()),
                        Qt::red);
    }
}

void UnattendedRun::offerRecovery()
{
    RunAssistant *assistant = m_body->runAssistant();
    // Taking the record also removes its file, so the question comes once, whatever the operator
    // answers.
    const std::optional<RunJournal::OpenLine> open =
        RunJournal::takeOpenLine(assistant->journalDirectory(), assistant->autosave()->filePath());
    if (!open)
        return;
    m_body->logLine(
        tr("The previous run of the program ended while line %1 was running (started %2, "
           "data file %3): the program was closed or crashed.")
            .arg(open->line)
            .arg(open->started.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), open->dataFile),
        Qt::red);
    // The autosave's own copy of the previous session is preferred. The path named in the record
    // is the second choice and is used only if that file still exists.
    m_recoveryFile = assistant->autosave()->previousSessionFile();
    if (m_recoveryFile.isEmpty() && QFileInfo(open->autosave).isFile())
        m_recoveryFile = open->autosave;
    if (m_recoveryFile.isEmpty()) {
        m_body->logLine(tr("No autosaved schedule of that run was found."), Qt::red);
        return;
    }
    m_recoveryLine = open->line;
    m_recovery = new QMessageBox(
        QMessageBox::Question, tr("Tolvane / Recovery"),
        tr("The previous run ended while line %1 was running.\nLoad its autosaved schedule "
           "(%2) with line %1 selected for Resume \"This(here)\"?\nNothing starts until you "
           "press Resume.")
            .arg(m_recoveryLine)
            .arg(m_recoveryFile),
        QMessageBox::Yes | QMessageBox::No);
    m_recovery->setObjectName(QStringLiteral("CrashRecovery"));
    m_recovery->setTextFormat(Qt::PlainText); // the file name comes from the journal
    // The box does not block: the window stays usable and this method returns at once. The answer
    // arrives through finished().
    m_recovery->setWindowModality(Qt::NonModal);
    connect(m_recovery, &QMessageBox::finished, this, [this](int result) {
        if (result == QMessageBox::Yes)
            acceptRecovery();
        // The box is still emitting its signal here, so it is deleted later from the event loop.
        m_recovery->deleteLater();
    });
    m_recovery->show();
}

bool UnattendedRun::acceptRecovery()
{
    if (m_recoveryFile.isEmpty())
        return false;
    m_body->loadScheduleFrom(m_recoveryFile);
    const bool selected = m_body->selectResumeLine(m_recoveryLine - 1);
    // The note is set only when the line exists, so a failed recovery leaves no false remark in
    // the journal.
    if (selected) {
        m_body->runAssistant()->journal()->setNote(
            tr("resumed after the program's previous run ended during this line"));
        m_body->logLine(
            tr("Line %1 is selected: press Resume (\"This(here)\") to measure it again and "
               "go on.")
                .arg(m_recoveryLine),
            Qt::blue);
    } else {
        m_body->logLine(tr("The recovered schedule has no line %1.").arg(m_recoveryLine), Qt::red);
    }
    // Cleared whether or not the line was found: a second call returns false and cannot load the
    // file over later edits.
    m_recoveryFile.clear();
    return selected;
}

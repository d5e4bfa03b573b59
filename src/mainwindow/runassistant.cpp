#include "mainwindow/runassistant.h"

#include "core/configfile.h"
#include "exec/exec.h"
#include "exec/execctrl.h"
#include "log/logarea.h"
#include "mainwindow/body.h"
#include "mainwindow/prerunreport.h"
#include "mainwindow/unattendedrun.h"
#include "schedule/scheduleedit.h"
#include "schedule/scheduleline.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextStream>

RunAssistant::RunAssistant(Body *body)
    : QObject(body)
    , m_body(body)
    , m_overheads(RunEstimate::Overheads::fromConfig())
{
    connect(&m_autosave, &Autosave::log, m_body, &Body::logLine);
    connect(&m_journal, &RunJournal::log, m_body, &Body::logLine);
    m_autosave.setDirectory(body->scheduleDirectory());

    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("RunProgress"));
    m_bar->setFormat(tr("%v / %m lines"));
    m_bar->setMaximumWidth(160);
    m_bar->hide();
    m_label = new QLabel;
    m_label->setObjectName(QStringLiteral("RunEstimate"));
    // The text of a run in progress is long: it wraps rather than widen the window past a
    // small screen.
    m_label->setWordWrap(true);
    if (QGridLayout *bar = body->runBar()) {
        bar->addWidget(m_bar, 0, 7);
        bar->addWidget(m_label, 0, 8);
    } else {
        m_bar->setParent(body);
        m_label->setParent(body);
    }

    Exec *exec = body->executor();
    connect(exec, &Exec::executing, this, &RunAssistant::noticedExecuting);
    connect(exec, &Exec::finished, this, &RunAssistant::noticedExecFinished);
    connect(exec, &Exec::lineFailed, this, &RunAssistant::noticedLineFailed);
    connect(exec, &Exec::lineNotStarted, this, &RunAssistant::noticedLineNotStarted);
    // After the window's own summary in the log.
    if (QPushButton *check = body->checkButton())
        connect(check, &QPushButton::clicked, this, &RunAssistant::showReport);
    connect(body, &Body::closed, this, &RunAssistant::settle);

    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(settleMs);
    connect(&m_settleTimer, &QTimer::timeout, this, &RunAssistant::settle);
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &RunAssistant::updateRunBar);

    // Every edit of a line, and every change of the list, settles into an autosave and new
    // estimates.
    Schedule *schedule = body->scheduleModel();
    connect(schedule, &Schedule::changed, this, &RunAssistant::scheduleChanged);
    connect(schedule, &Schedule::lineEdited, this, &RunAssistant::scheduleChanged);
    updateRunBar();
}

RunAssistant::~RunAssistant()
{
    delete m_report;
}

void RunAssistant::claimAutosave()
{
    if (m_claimed)
        return;
    m_claimed = true;
    const QString ownName = m_autosave.claim();
    if (!ownName.isEmpty())
        m_body->logLine(ownName, Qt::blue);
    const QString previous = m_autosave.takeOverPrevious();
    if (!previous.isEmpty()) {
        m_body->logLine(previous, Qt::blue);
        // The log window is hidden at start: a schedule to recover must not go unseen.
        m_body->showLogWindow();
    }
    // The journal's open line is named after the autosave in use.
    m_journal.setAutosavePath(m_autosave.filePath());
}

void RunAssistant::scheduleChanged()
{
    m_settleTimer.start();
}

void RunAssistant::settle()
{
    m_settleTimer.stop();
    const QList<ScheduleLine *> &lines = m_body->schedule();
    QString text;
    {
        QTextStream out(&text);
        m_csv.writeBody(out, lines);
    }
    claimAutosave();
    m_autosave.save(text);
    emit settled(text);

    // The Exec boxes are not part of the file but change the estimate.
    QString fingerprint = text;
    fingerprint.reserve(text.size() + lines.size());
    for (const ScheduleLine *line : lines)
        fingerprint += RunEstimate::isChecked(line) ? QLatin1Char('1') : QLatin1Char('0');
    if (fingerprint != m_fingerprint) {
        m_fingerprint = fingerprint;
        updateEstimates();
    }
}

void RunAssistant::updateEstimates()
{
    const QList<ScheduleLine *> &lines = m_body->schedule();
    const QList<double> seconds = RunEstimate::lineSeconds(lines, m_overheads, 0);
    m_total = 0;
    m_estimates.clear();
    for (int i = 0; i < lines.size(); ++i) {
        ScheduleLine *line = lines.at(i);
        const bool runs = RunEstimate::isChecked(line);
        if (runs) {
            m_total += seconds.value(i);
            m_estimates.insert(line, RunEstimate::duration(seconds.value(i)));
        }
        if (ScheduleEdit *editor = m_body->existingEditorOf(line))
            showEstimate(line, editor);
    }
    updateRunBar();
}

void RunAssistant::updateRunBar()
{
    if (!m_progress.active()) {
        m_bar->hide();
        m_label->setText(tr("Schedule: about %1").arg(RunEstimate::duration(m_total)));
        return;
    }
    m_bar->setRange(0, qMax(m_progress.total(), 1));
    m_bar->setValue(qMin(m_progress.done(), m_progress.total()));
    m_bar->show();
    const QDateTime now = QDateTime::currentDateTime();
    const double left = m_progress.remainingSeconds(now);
    const QDateTime finish = now.addSecs(qint64(qMin(left, 1e9)));
    QString text = tr("about %1 left, done at %2")
                       .arg(RunEstimate::duration(left), finish.toString(QStringLiteral("hh:mm")));
    if (m_progress.learnedFrom() > 0) {
        text += tr(" (estimates scaled by %1 from the %n lines measured so far)", nullptr,
                   m_progress.learnedFrom())
                    .arg(m_progress.ratio(), 0, 'f', 2);
    } else {
        text += tr(" (not yet corrected by measured lines)");
    }
    m_label->setText(text);
}

QString RunAssistant::journalDirectory() const
{
    const QString configured = config.value(QStringLiteral("RUN_JOURNAL_DIR"));
    if (!configured.isEmpty())
        return configured;
    // Beside the log file, wherever the operator has pointed it.
    const LogArea *log = m_body->logWindow();
    const QString name = log ? log->fileName() : QString();
    if (name.trimmed().isEmpty())
        return QDir::currentPath();
    return QFileInfo(name).absolutePath();
}

void RunAssistant::closeFinishedLine(const QDateTime &now)
{
    // The executor moves on only after the line before has ended well (or was given up, which
    // closed it already).
    if (m_journal.isLineOpen())
        m_journal.lineEnded(RunJournal::Outcome::Finished, QString(), now);
    m_progress.lineEnded(now, true);
}

double RunAssistant::lineEstimate(int idx) const
{
    if (m_progress.active())
        return m_progress.estimate(idx);
    return RunEstimate::lineSeconds(m_body->schedule(), m_overheads, qMax(idx, 0)).value(idx);
}

QString RunAssistant::finishByVeto(int idx, const QDateTime &deadline, const QDateTime &now)
{
    if (!deadline.isValid())
        return QString();
    // The line that has just ended teaches the correction before the next one is judged.
    closeFinishedLine(now);
    const double ratio = m_progress.active() ? m_progress.ratio() : 1.0;
    const double seconds = lineEstimate(idx) * ratio;
    const QDateTime end = now.addMSecs(qint64(qMin(seconds, 1e9) * 1000));
    if (end <= deadline)
        return QString();
    return tr("Line %1 was not started: its estimated end at %2 lies after the finish-by time "
              "%3.")
        .arg(QString::number(idx + 1), end.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
             deadline.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

void RunAssistant::noticedLineFailed(int idx, const QString &reason)
{
    Q_UNUSED(idx);
    const QDateTime now = QDateTime::currentDateTime();
    if (m_journal.isLineOpen())
        m_journal.lineEnded(RunJournal::Outcome::Failed, reason, now);
    m_progress.lineEnded(now, false);
    updateRunBar();
}

void RunAssistant::noticedLineNotStarted(int idx, const QString &reason)
{
    // The line a crash interrupted is read before this run writes to the journal.
    m_body->finishStartUp();
    const QDateTime now = QDateTime::currentDateTime();
    closeFinishedLine(now);
    m_journal.setDirectory(journalDirectory());
    m_journal.lineNotStarted(idx, m_body->schedule().value(idx), reason, now);
    m_body->logLine(reason, Qt::red);
}

void RunAssistant::noticedExecuting(int idx)
{
    m_body->finishStartUp();
    const QDateTime now = QDateTime::currentDateTime();
    closeFinishedLine(now);

    const QList<ScheduleLine *> &lines = m_body->schedule();
    if (!m_progress.active()) {
        // The first line of a run: it is where the run starts, whatever the resume mode.
        QList<int> toRun;
        for (int i = qMax(idx, 0); i < lines.size(); ++i) {
            if (RunEstimate::isChecked(lines.at(i)))
                toRun << i;
        }
        m_progress.begin(RunEstimate::lineSeconds(lines, m_overheads, idx), toRun);
        m_clock.start();
    }
    m_progress.lineStarted(idx, now);
    m_journal.setDirectory(journalDirectory());
    m_journal.lineStarted(idx, lines.value(idx), now);
    updateRunBar();
    // Data-file names may just have been filled in for the run.
    scheduleChanged();
}

QString RunAssistant::failureMessage() const
{
    Exec *exec = m_body->executor();
    ExecCtrl *ctrl = exec->ctrl();
    if (!ctrl)
        return QString();
    if (!ctrl->errMsg().isEmpty())
        return ctrl->errMsg();
    if (ctrl->flag(ExecCtrl::ErrSHolderMove))
        return ctrl->indicator(ExecCtrl::ErrSHolderMove)->text();
    if (!exec->isTargetReady())
        return tr("The connection to Orvel or the measurement node was lost.");
    return QString();
}

void RunAssistant::noticedExecFinished(bool ok)
{
    const QDateTime now = QDateTime::currentDateTime();
    RunJournal::Outcome outcome = RunJournal::Outcome::Finished;
    QString message;
    // Stop is reported like a normal end; the window knows it was the operator.
    if (m_body->stoppedByOperator()) {
        outcome = RunJournal::Outcome::Stopped;
    } else if (!ok) {
        outcome = RunJournal::Outcome::Failed;
        message = failureMessage();
    } else {
        message = m_body->executor()->endReason();
    }
    if (m_journal.isLineOpen())
        m_journal.lineEnded(outcome, message, now);
    m_progress.lineEnded(now, outcome == RunJournal::Outcome::Finished);
    m_progress.end();
    m_clock.stop();
    updateRunBar();
}

PreRunReport *RunAssistant::report()
{
    // A window of its own, made when the operator first asks for it.
    if (!m_report)
        m_report = new PreRunReport;
    return m_report;
}

void RunAssistant::showReport()
{
    const UnattendedRun *unattended = m_body->unattended();
    report()->showReport(m_body->schedule(),
                         unattended ? unattended->options()->deadline() : QDateTime());
}

void RunAssistant::showEstimate(const ScheduleLine *line, ScheduleEdit *editor)
{
    if (QLabel *label = editor ? editor->estimateLabel() : nullptr)
        label->setText(m_estimates.value(line));
}

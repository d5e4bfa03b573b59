#pragma once

#include "mainwindow/autosave.h"
#include "mainwindow/runestimate.h"
#include "mainwindow/runjournal.h"
#include "mainwindow/runprogress.h"
#include "schedule/csv.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class Body;
class PreRunReport;
class QLabel;
class QProgressBar;
class ScheduleEdit;
class ScheduleLine;

// What the main window adds around a run: the estimated time of every line and of the
// schedule, the progress of a run with its learned remaining time, the pre-run report of the
// "Check" button, the run journal and the autosave of the schedule. Edits are noticed through
// the input events of the schedule area and handled after a pause, so a long schedule costs
// nothing while it is typed into or loaded.
class RunAssistant : public QObject
{
    Q_OBJECT

public:
    // Milliseconds between the last edit and the autosave / new estimates.
    static constexpr int settleMs = 500;

    explicit RunAssistant(Body *body);
    ~RunAssistant() override;

    // Both claim the autosave first (claimAutosave()).
    Autosave *autosave()
    {
        claimAutosave();
        return &m_autosave;
    }
    RunJournal *journal()
    {
        claimAutosave();
        return &m_journal;
    }
    // Start-up's part of the autosave, once: locks the folder's autosave (or a name of its
    // own), moves the last session's out of the way and says so in the log, which opens for
    // it. The window does it after its first frame (Body::finishStartUp()).
    void claimAutosave();
    const RunProgress &progress() const { return m_progress; }
    PreRunReport *report(); // made on first use
    QProgressBar *progressBar() const { return m_bar; }
    QLabel *estimateLabel() const { return m_label; }
    double totalSeconds() const { return m_total; }
    QString journalDirectory() const;
    // Estimated seconds of line idx in the run in progress (before any correction), else in a
    // run that would start at it.
    double lineEstimate(int idx) const;
    // Why line idx must not start when the run must end by deadline: its estimated end, from
    // now and corrected by the lines measured so far, lies after it. Empty when it may start.
    QString finishByVeto(int idx, const QDateTime &deadline,
                         const QDateTime &now = QDateTime::currentDateTime());

signals:
    // The schedule's text after a pause in the edits (or at a forced settle).
    void settled(const QString &csvText);

public slots:
    // Something in the schedule may have changed: look again once the edits pause.
    void scheduleChanged();
    // Puts the line's estimated duration on its strip.
    void showEstimate(const ScheduleLine *line, ScheduleEdit *editor);
    // Autosave and estimates now, if anything changed.
    void settle();
    void showReport();

private slots:
    void noticedExecuting(int idx);
    void noticedExecFinished(bool ok);
    void noticedLineFailed(int idx, const QString &reason);
    void noticedLineNotStarted(int idx, const QString &reason);
    void updateRunBar();

private:
    void updateEstimates();
    void closeFinishedLine(const QDateTime &now);
    QString failureMessage() const;

    Body *m_body;
    Csv m_csv;
    Autosave m_autosave;
    RunJournal m_journal;
    RunProgress m_progress;
    RunEstimate::Overheads m_overheads;
    PreRunReport *m_report = nullptr;
    QHash<const ScheduleLine *, QString> m_estimates; // shown on the strips, by line
    QProgressBar *m_bar = nullptr;
    QLabel *m_label = nullptr;
    QTimer m_settleTimer;
    QTimer m_clock; // the countdown while a run is in progress
    QString m_fingerprint;
    double m_total = 0;
    bool m_claimed = false;
};

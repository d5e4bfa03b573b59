#pragma once

#include "mainwindow/runoptions.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class Body;
class QCheckBox;
class QLineEdit;
#include <QMessageBox>
class QPushButton;
class RelayReconnect;

// What lets a schedule run through the night without anyone at the beamline: the failure
// policy ("Skip failed lines", ON_LINE_FAILURE, LINE_TIMEOUT_FACTOR), "Stop After This Line",
// the "Finish By" time, reconnection to the relay (AUTO_RECONNECT) with the resume of the run
// the loss ended (AUTO_RESUME), and the offer to recover the line a crash interrupted.
class UnattendedRun : public QObject
{
    Q_OBJECT

public:
    explicit UnattendedRun(Body *body);
    ~UnattendedRun() override;

    RunOptions *options() { return &m_options; }
    const RunOptions *options() const { return &m_options; }
    RelayReconnect *reconnect() const { return m_reconnect; }
    double lineTimeoutFactor() const { return m_timeoutFactor; }
    bool autoResume() const { return m_autoResume; }
    bool resumePending() const { return m_resumePending; }
    // The dialog that offers the schedule of a run a crash interrupted; null when there is
    // none.
    QMessageBox *recoveryOffer() const { return m_recovery; }
    // What accepting the offer does: the autosave loaded, the line selected for Resume
    // "This(here)". Nothing is started.
    bool acceptRecovery();
    // At start-up, after the autosave is claimed (Body::finishStartUp()): when the journal says
    // the last run ended during a line, says so and offers that run's autosave.
    void offerRecovery();

private slots:
    void noticedExecuting(int idx);
    void noticedExecFinished(bool ok);
    void noticedTargetReady(bool f);
    void watchLine();
    void resumeNow();

private:
    void readConfig();
    void buildWidgets();
    QString gate(int idx);

    Body *m_body;
    RunOptions m_options;
    RelayReconnect *m_reconnect = nullptr;
    QPushButton *m_stopAfter = nullptr;
    QCheckBox *m_skip = nullptr;
    QLineEdit *m_finishBy = nullptr;

    double m_timeoutFactor = 0; // 0: no time limit for a line
    QTimer m_watch;
    int m_watchedLine = -1;
    double m_limitSec = 0;
    int m_activeSec = 0;
    bool m_timedOut = false;

    bool m_autoResume = false;
    bool m_resumePending = false;
    bool m_targetLost = false; // the run in progress was ended because the node left
    QString m_resumeNote;      // what the journal says of the resumed line

    QPointer<QMessageBox> m_recovery;
    QString m_recoveryFile;
    int m_recoveryLine = 0; // 1-based
};

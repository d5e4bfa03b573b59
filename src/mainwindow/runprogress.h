#pragma once

#include <QDateTime>
#include <QList>

// Progress of one run, with a remaining time that learns: once lines have been measured, the
// estimates of the rest are scaled by measured / estimated duration of those lines.
class RunProgress
{
public:
    // estimates: one per schedule line (seconds); toRun: the positions that the run will
    // execute, in order.
    void begin(const QList<double> &estimates, const QList<int> &toRun);
    void end();
    bool active() const { return m_active; }

    void lineStarted(int idx, const QDateTime &t);
    // A line that finished well teaches the ratio; one that was stopped or failed does not.
    void lineEnded(const QDateTime &t, bool finishedWell);

    int done() const { return m_done; }
    int total() const { return int(m_toRun.size()); }
    int current() const { return m_current; }
    double ratio() const;
    int learnedFrom() const { return m_learned; }
    double remainingSeconds(const QDateTime &now) const;
    double estimate(int idx) const { return m_estimates.value(idx, 0.0); }

private:
    bool m_active = false;
    QList<double> m_estimates;
    QList<int> m_toRun;
    QList<int> m_ended; // positions whose line has ended, in any way
    int m_current = -1;
    QDateTime m_started;
    int m_done = 0;
    int m_learned = 0;
    double m_measuredSec = 0;
    double m_estimatedSec = 0;
};

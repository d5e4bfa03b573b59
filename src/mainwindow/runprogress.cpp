/*
 * Tracks one run and predicts its remaining time from the lines already measured. begin() clears
 * the last run, then lineStarted() and lineEnded() bracket each line, and the durations collected
 * there scale the estimates of the lines still to come.
 */
#include "mainwindow/runprogress.h"

void RunProgress::begin(const QList<double> &estimates, const QList<int> &toRun)
{
    *this = RunProgress();
    m_active = true;
    m_estimates = estimates;
    m_toRun = toRun;
}

void RunProgress::end()
{
    m_active = false;
    m_current = -1;
}

void RunProgress::lineStarted(int idx, const QDateTime &t)
{
    m_current = idx;
    m_started = t;
}

void RunProgress::lineEnded(const QDateTime &t, bool finishedWell)
{
    if (m_current < 0)
        return;
    if (!m_ended.contains(m_current))
        m_ended.append(m_current);
    if (finishedWell) {
        ++m_done;
        const double measured = m_started.msecsTo(t) / 1000.0;
        const double estimated = estimate(m_current);
        if (estimated > 0 && measured >= 0) {
            m_measuredSec += measured;
            m_estimatedSec += estimated;
            ++m_learned;
        }
    }
    m_current = -1;
}

double RunProgress::ratio() const
{
    // Lines estimated at 300 s together that took 360 s give 1.2, so a 100 s line then counts as
    // 120 s.
    return m_estimatedSec > 0 ? m_measuredSec / m_estimatedSec : 1.0;
}

double RunProgress::remainingSeconds(const QDateTime &now) const
{
    const double r = ratio();
    double left = 0;
    for (int idx : m_toRun) {
        if (idx == m_current || m_ended.contains(idx))
            continue;
        left += estimate(idx) * r;
    }
    if (m_current >= 0) {
        const double elapsed = m_started.msecsTo(now) / 1000.0;
        // A line past its scaled estimate adds nothing, rather than shortening the rest.
        left += qMax(0.0, estimate(m_current) * r - elapsed);
    }
    return left;
}

/*
 * Counts commands in one window shared by all senders. flush() reports the excess, empties the
 * counts and starts the next window.
 */
#include "mainwindow/unknowncommands.h"

UnknownCommandLog::UnknownCommandLog(QObject *parent)
    : QObject(parent)
{
    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, &UnknownCommandLog::flush);
}

bool UnknownCommandLog::take(const QString &sender)
{
    if (!m_window.isValid() || m_window.elapsed() >= 1000)
        flush();
    const int n = ++m_counts[sender];
    // A fourth command at 300 ms starts the timer with 700 ms, so the summary comes even if
    // nothing follows.
    if (n == LoggedPerSecond + 1 && !m_flushTimer.isActive())
        m_flushTimer.start(int(qMax<qint64>(1, 1000 - m_window.elapsed())));
    return n <= LoggedPerSecond;
}

void UnknownCommandLog::flush()
{
    m_flushTimer.stop();
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it) {
        if (it.value() > LoggedPerSecond)
            emit summary(it.key(), it.value() - LoggedPerSecond);
    }
    m_counts.clear();
    m_window.start();
}

/*
 * Keeps the settings of an unattended run and announces changes by signal. A finish time goes from
 * text through the parser to the next moment the clock shows it; text, deadline and validity are
 * all stored before the signal goes out, so a receiver reads a matching set.
 */
#include "mainwindow/runoptions.h"

#include <QRegularExpression>

RunOptions::RunOptions(QObject *parent)
    : QObject(parent)
{
}

std::optional<QTime> RunOptions::parseClockTime(const QString &text)
{
    static const QRegularExpression clock(
        QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*$"));
    const QRegularExpressionMatch m = clock.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    const int sec = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    // The pattern lets 24:00 and 12:75 through; this range check turns them away.
    if (!QTime::isValid(h, min, sec))
        return std::nullopt;
    return QTime(h, min, sec);
}

QDateTime RunOptions::nextOccurrence(const QTime &t, const QDateTime &now)
{
    QDateTime at(now.date(), t, now.timeSpec());
    // A time equal to now counts as past: at 06:00:00 sharp, "06:00" means tomorrow.
    if (at <= now)
        at = QDateTime(now.date().addDays(1), t, now.timeSpec());
    return at;
}

void RunOptions::setSkipFailedLines(bool f)
{
    if (f == m_skip)
        return;
    m_skip = f;
    emit skipFailedLinesChanged(f);
}

bool RunOptions::setFinishBy(const QString &text, const QDateTime &now)
{
    m_finishByText = text;
    m_deadline = QDateTime();
    m_finishByValid = true;
    if (!text.trimmed().isEmpty()) {
        const std::optional<QTime> t = parseClockTime(text);
        if (t)
            m_deadline = nextOccurrence(*t, now);
        else
            m_finishByValid = false;
    }
    emit finishByChanged();
    return m_finishByValid;
}

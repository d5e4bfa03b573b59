#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTime>

#include <optional>

// The run bar's settings for an unattended run, without widgets: whether a failed line is
// skipped, and the clock time by which the run must end. The widgets show and edit it; the
// run reads it.
class RunOptions : public QObject
{
    Q_OBJECT

public:
    explicit RunOptions(QObject *parent = nullptr);

    bool skipFailedLines() const { return m_skip; }
    QString finishByText() const { return m_finishByText; }
    // The moment the run must have ended; invalid when no (usable) time is set.
    QDateTime deadline() const { return m_deadline; }
    bool finishByValid() const { return m_finishByValid; }

    // "hh:mm" or "hh:mm:ss" (hours 0 to 23).
    static std::optional<QTime> parseClockTime(const QString &text);
    // The first moment after `now` that shows clock time t.
    static QDateTime nextOccurrence(const QTime &t, const QDateTime &now);

public slots:
    void setSkipFailedLines(bool f);
    // Empty text: no limit. The time is taken as the next time the clock shows it, counted
    // from now, so "06:00" typed at 23:00 means tomorrow morning. False when the text is
    // neither empty nor a clock time (there is no limit then).
    bool setFinishBy(const QString &text, const QDateTime &now = QDateTime::currentDateTime());

signals:
    void skipFailedLinesChanged(bool f);
    void finishByChanged();

private:
    bool m_skip = false;
    QString m_finishByText;
    QDateTime m_deadline;
    bool m_finishByValid = true;
};

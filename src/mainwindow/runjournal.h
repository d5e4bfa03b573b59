#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

class ScheduleEdit;

// The record of what ran: one CSV row per schedule line the executor started, appended when
// the line ends, to one file per day. The file is opened and closed for every row, so it is
// complete after every line even if the program dies.
class RunJournal : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Finished, Failed, Stopped };

    explicit RunJournal(QObject *parent = nullptr);

    void setDirectory(const QString &dir) { m_dir = dir; }
    QString directory() const { return m_dir; }
    QString filePath(const QDate &day) const;
    static QString header();

    bool isLineOpen() const { return m_open; }
    // What the row will say about the line is taken now: the operator may edit it while it
    // runs.
    void lineStarted(int idx, const ScheduleEdit *line,
                     const QDateTime &t = QDateTime::currentDateTime());
    // False when no line was open or the row could not be written (reported on log()).
    bool lineEnded(Outcome outcome, const QString &message = QString(),
                   const QDateTime &t = QDateTime::currentDateTime());

signals:
    void log(const QString &msg, const QColor &color);

private:
    QString m_dir;
    bool m_open = false;
    QDateTime m_start;
    int m_line = 0;
    QString m_holder;
    QString m_sample;
    QString m_edge;
    QString m_dataFile;
};

#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

class ScheduleLine;

// The record of what ran: one CSV row per schedule line the executor started, appended when
// the line ends, to one file per day. The file is opened and closed for every row, so it is
// complete after every line even if the program dies. While a line runs, a small file beside
// the journal names it, so that the next start of the program can tell a line that never
// ended.
class RunJournal : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Finished, Failed, Stopped, NotStarted };

    // The line a run had started when the program last ended, from the file beside the
    // journal.
    struct OpenLine
    {
        int line = 0; // 1-based
        QDateTime started;
        QString dataFile;
        QString autosave; // the autosave file of that session
    };
    // One file per autosave in use: programs running side by side (each with an autosave of
    // its own) do not take each other's running line for a crash.
    static QString openLineFileName(const QString &autosavePath = QString());
    // Reads and removes the file of that autosave: the line is reported once.
    static std::optional<OpenLine> takeOpenLine(const QString &dir,
                                                const QString &autosavePath = QString());

    explicit RunJournal(QObject *parent = nullptr);

    void setDirectory(const QString &dir) { m_dir = dir; }
    QString directory() const { return m_dir; }
    QString filePath(const QDate &day) const;
    static QString header();

    bool isLineOpen() const { return m_open; }
    // What the row will say about the line is taken now: the operator may edit it while it
    // runs.
    void lineStarted(int idx, const ScheduleLine *line,
                     const QDateTime &t = QDateTime::currentDateTime());
    // False when no line was open or the row could not be written (reported on log()).
    bool lineEnded(Outcome outcome, const QString &message = QString(),
                   const QDateTime &t = QDateTime::currentDateTime());
    // A row for a line the run did not start, with the reason.
    bool lineNotStarted(int idx, const ScheduleLine *line, const QString &reason,
                        const QDateTime &t = QDateTime::currentDateTime());
    // The message of the next line's row when nothing else is said about it (a resume).
    void setNote(const QString &note) { m_note = note; }
    void setAutosavePath(const QString &path) { m_autosave = path; }

signals:
    void log(const QString &msg, const QColor &color);

private:
    void takeLine(int idx, const ScheduleLine *line, const QDateTime &t);
    bool writeRow(const QString &record, const QDateTime &t);
    void writeOpenLine() const;
    void removeOpenLine() const;

    QString m_dir;
    QString m_openLineDir;
    QString m_note;
    QString m_autosave;
    bool m_open = false;
    QDateTime m_start;
    int m_line = 0;
    QString m_holder;
    QString m_sample;
    QString m_edge;
    QString m_dataFile;
};

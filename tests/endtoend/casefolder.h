#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One golden end-to-end case: a folder holding the configuration, the schedule, the journal
// the measurement node must receive, and optionally the lines to leave unchecked, extra
// options for the simulated node and the expected outcome of the run.
class CaseFolder
{
public:
    // Reads and checks every file of the folder; false with the reason in errorString().
    bool load(const QString &dir);

    QString dir() const { return m_dir; }
    QString name() const { return m_name; }
    QString configFile() const { return m_dir + QStringLiteral("/config.cfg"); }
    QString scheduleFile() const { return m_dir + QStringLiteral("/schedule.csv"); }
    const QStringList &expectedJournal() const { return m_journal; }
    const QList<int> &uncheckedLines() const { return m_unchecked; }
    const QStringList &simArgs() const { return m_simArgs; }
    // key = value pairs in file order.
    const QList<QPair<QString, QString>> &expectedResult() const { return m_result; }
    // What the run bar is set to before "Start" (file run-bar): key = value pairs.
    const QList<QPair<QString, QString>> &runBar() const { return m_runBar; }
    QString errorString() const { return m_error; }

    // The keys an expected-result file may use.
    static QStringList resultKeys();
    // The keys a run-bar file may use.
    static QStringList runBarKeys();

    // Every sub-folder of dir that holds a config.cfg, sorted by name; dir itself when it
    // holds one.
    static QStringList findCases(const QString &dir);

    // The lines of a text, without line-end characters and without the empty lines at its
    // end (a journal file ends with a line feed).
    static QStringList splitLines(const QString &text);

private:
    bool fail(const QString &reason);
    bool readText(const QString &file, bool required, QString &text);
    bool readPairs(const QString &file, const QStringList &keys,
                   QList<QPair<QString, QString>> &pairs);

    QString m_dir;
    QString m_name;
    QStringList m_journal;
    QList<int> m_unchecked;
    QStringList m_simArgs;
    QList<QPair<QString, QString>> m_result;
    QList<QPair<QString, QString>> m_runBar;
    QString m_error;
};

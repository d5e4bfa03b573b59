#pragma once

#include "exec/prompttype.h"
#include "mainwindow/runestimate.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QTextEdit;
class ScheduleLine;

// What a run from the first line will do and ask, before it is started: per line its errors
// and warnings, its crystal, the blocks that crystal cannot reach, the set-up prompts raised
// before it and its estimated time. Built with the executor's own decisions; it changes
// nothing in the schedule.
class PreRunReport : public QWidget
{
    Q_OBJECT

public:
    struct Line
    {
        int number = 0;    // 1-based position in the schedule
        bool runs = false; // its Exec box is checked
        QStringList errors;
        QStringList warnings;
        QString crystal; // name, empty when no crystal is configured
        bool automaticCrystal = false;
        QList<int> unreachableBlocks; // 1-based
        QList<PromptType> prompts;
        QStringList promptTexts;
        double seconds = 0;
    };

    explicit PreRunReport(QWidget *parent = nullptr);

    // The errors and warnings are those of the lines' last check.
    static QList<Line> analyse(const QList<ScheduleLine *> &lines,
                               const RunEstimate::Overheads &overheads);
    // With a valid deadline, the lines a run started now would leave unstarted are named.
    static QString render(const QList<Line> &report, const QDateTime &now,
                          const QDateTime &deadline = QDateTime());

    QString text() const;

public slots:
    void showReport(const QList<ScheduleLine *> &lines, const QDateTime &deadline = QDateTime());

private:
    QTextEdit *m_text = nullptr;
};

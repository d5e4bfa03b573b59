#pragma once

#include "exec/prompttype.h"
#include "mainwindow/runestimate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class ScheduleLine;

// What a run from the first line will do and ask, before it is started: per line its errors
// and warnings, its crystal, the blocks that crystal cannot reach, the set-up prompts raised
// before it and its estimated time. Built with the executor's own decisions; it changes
// nothing in the schedule. Qt Core only: the report window and "tolvane --check" both show it.
class PreRunAnalysis
{
    Q_DECLARE_TR_FUNCTIONS(PreRunAnalysis)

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

    // The errors and warnings are those of the lines' last check.
    static QList<Line> analyse(const QList<ScheduleLine *> &lines,
                               const RunEstimate::Overheads &overheads);
    // The estimated time of the lines that run, in seconds.
    static double runningSeconds(const QList<Line> &report);
    // With a valid deadline, the lines a run started now would leave unstarted are named.
    static QString render(const QList<Line> &report, const QDateTime &now,
                          const QDateTime &deadline = QDateTime());
};

/*
 * Reads a schedule file, checks its lines one by one, then prints the pre-run report and the
 * estimated duration. Csv and Schedule report through signals, which the lambdas sort by severity:
 * errors to err, everything else to out. Warnings leave the exit status at 0.
 */
#include "app/schedulecheck.h"

#include "mainwindow/prerunanalysis.h"
#include "mainwindow/runestimate.h"
#include "schedule/csv.h"
#include "schedule/schedule.h"
#include "schedule/scheduleline.h"

#include <QCoreApplication>
#include <QDateTime>

int ScheduleCheck::run(const QString &fileName, QTextStream &out, QTextStream &err)
{
    if (fileName.isEmpty()) {
        err << QCoreApplication::translate("ScheduleCheck",
                                           "--check needs the name of a schedule file.")
            << '\n';
        return 1;
    }
    Csv csv;
    Schedule schedule;
    // What reading says (a header row skipped, a record refused) is part of the answer.
    QObject::connect(&csv, &Csv::log, [&](const QString &msg, Severity s) {
        (s == Severity::Error ? err : out) << msg << '\n';
    });
    QObject::connect(&schedule, &Schedule::log, [&](const QString &msg, Severity s) {
        (s == Severity::Error ? err : out) << msg << '\n';
    });
    // Both logs are connected by now; messages emitted during the read would otherwise be lost.
    if (!csv.readCsv(fileName, schedule))
        return 1;

    const QList<ScheduleLine *> &lines = schedule.lines();
    // translate() replaces %n with the count before arg() fills in the name: a.csv with 3 lines
    // gives "a.csv: 3 lines."
    out << QCoreApplication::translate("ScheduleCheck", "%1: %n lines.", nullptr, int(lines.size()))
               .arg(fileName)
        << '\n';
    bool errors = false;
    for (int i = 0; i < lines.size(); ++i) {
        ScheduleLine *line = lines.at(i);
        line->checkValues();
        // Stays true once set, so a later good line can't hide an earlier error.
        errors = errors || line->hasErrors();
        // Lines are numbered from 1 for the reader. The message goes in last, so a "%1" within its
        // text is not taken for a place marker.
        for (const QString &msg : line->errorMessages())
            out << QCoreApplication::translate("ScheduleCheck", "Line %1: error: %2")
                       .arg(i + 1)
                       .arg(msg)
                << '\n';
        for (const QString &msg : line->warningMessages())
            out << QCoreApplication::translate("ScheduleCheck", "Line %1: warning: %2")
                       .arg(i + 1)
                       .arg(msg)
                << '\n';
    }

    // Runs even when lines have errors, so the report and the estimate are printed before the
    // closing notice.
    const RunEstimate::Overheads overheads = RunEstimate::Overheads::fromConfig();
    const QList<PreRunAnalysis::Line> report = PreRunAnalysis::analyse(lines, overheads);
    out << '\n' << PreRunAnalysis::render(report, QDateTime::currentDateTime()) << '\n';
    out << QCoreApplication::translate("ScheduleCheck",
                                       "Estimated duration of the lines to run: %1")
               .arg(RunEstimate::duration(PreRunAnalysis::runningSeconds(report)))
        << '\n';
    if (errors)
        out << QCoreApplication::translate("ScheduleCheck",
                                           "Some lines have errors: the schedule would not start.")
            << '\n';
    return errors ? 1 : 0;
}

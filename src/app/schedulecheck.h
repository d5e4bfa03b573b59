#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// "tolvane --check FILE": the schedule read and checked without a window, as Go and Check
// would see it. Needs only a QCoreApplication, so it runs without a display.
class ScheduleCheck
{
public:
    // The configuration, catalogue and element table must be loaded (ProgramSetup::prepare). Writes
    // each line's errors and warnings, the pre-run report and the estimated duration to out,
    // failures to read the file to err. 1 when the file cannot be read or a line has an error,
    // else 0.
    static int run(const QString &fileName, QTextStream &out, QTextStream &err);
};

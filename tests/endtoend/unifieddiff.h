#pragma once

#include <QString>
#include <QStringList>

// A line-by-line unified diff, as `diff -u` prints it, for showing how a received journal
// departs from its expectation.
class UnifiedDiff
{
public:
    // Empty when the two lists are equal; otherwise the "---"/"+++" header and hunks with
    // `context` unchanged lines around each change.
    static QString diff(const QStringList &expected, const QStringList &actual,
                        const QString &expectedName, const QString &actualName, int context = 3);
};

#pragma once

#include "schedule/csv.h"
#include "schedule/scheduleline.h"

#include <QList>
#include <QString>
#include <QTextStream>

namespace testsupport {

// The schedule body as Csv writes it for these lines.
inline QString csvText(const QList<ScheduleLine *> &lines)
{
    Csv csv;
    QString text;
    QTextStream out(&text);
    csv.writeBody(out, lines);
    out.flush();
    return text;
}

} // namespace testsupport

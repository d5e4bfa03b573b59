#pragma once

#include "schedule/scheduleline.h"

#include <QString>

namespace testsupport {

// A line's field by the object name of its widget ("HolderNo"); aborts the test on a typo.
inline ScheduleLine::Field field(const char *name)
{
    ScheduleLine::Field f{};
    if (!ScheduleLine::fieldNamed(QLatin1String(name), &f))
        qFatal("schedule lines have no field %s", name);
    return f;
}

// As a program sets a field: the value changes, nothing is checked.
inline void setText(ScheduleLine *line, const char *name, const QString &text)
{
    line->setText(field(name), text);
}

inline QString text(const ScheduleLine *line, const char *name)
{
    return line->text(field(name));
}

inline void setIndex(ScheduleLine *line, const char *name, int idx)
{
    line->setIndex(field(name), idx);
}

} // namespace testsupport

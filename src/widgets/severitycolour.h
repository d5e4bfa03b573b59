/*
 * Gives errors red and every other severity a dark orange.
 */
#pragma once

#include "core/severity.h"

#include <QColor>

inline QColor colourOf(Severity s)
{
    return s == Severity::Error ? QColor(Qt::red) : QColor(200, 100, 0);
}

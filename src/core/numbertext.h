#pragma once

#include <QString>
#include <QStringView>

#include <cstring>

// QString::toDouble() and QString::number(x, 'g', precision) with the very same results, made
// faster for the plain decimal texts a schedule consists of: Qt 6.4 takes every one of them
// through its locale machinery, which made up most of the cost of reading a schedule line.
// Anything else (blanks, '+', "inf", infinite, zero, subnormal) is left to Qt.
namespace NumberText {

double toDouble(QStringView text, bool *ok = nullptr);
QString number(double x, int precision = 6);

// Bit for bit: 0 and -0 differ, and a NaN is the same as itself.
inline bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace NumberText

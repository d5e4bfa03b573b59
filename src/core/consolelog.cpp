#include "core/consolelog.h"

#include <QDateTime>

#include <cstdio>

void printErr(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
}

void logLine(const QString &text)
{
    printErr(QDateTime::currentDateTime().toString(QStringLiteral("yy/MM/dd hh:mm:ss.zzz: ")) +
             text);
}

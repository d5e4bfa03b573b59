#pragma once

#include <QString>

// What the console stand-ins tell their operator goes to stderr, flushed at once so that a
// test or a log file sees it in order with the other process's output.
void printErr(const QString &text);
// The same, behind the time stamp the program's log window uses.
void logLine(const QString &text);

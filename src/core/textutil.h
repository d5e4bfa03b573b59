#pragma once

#include <QChar>
#include <QLoggingCategory>
#include <QString>
#include <QStringView>

Q_DECLARE_LOGGING_CATEGORY(lcTextUtil)

// Stateless helpers for the line-oriented text formats (configuration, relay lines, CSV).

// Takes the first blank-separated item off `line` into `item` and returns the rest, untrimmed.
// A double-quoted item may hold blanks; malformed quoting goes to the debug channel only.
QString nextItem(const QString &line, QString &item);
// The same on a view, returning a view of the rest: walking a long line item by item stays linear.
QStringView nextItem(QStringView line, QString &item);

// Splits at the first '#' outside quotes; `comment` is left unchanged when there is none.
QString splitComment(const QString &line, QString &comment);
QString stripComment(const QString &line);
bool isBlankLine(const QString &line);

// One CSV field off the front of `line`; no blank is ever trimmed.
QString readCsvItem(const QString &line, QString &item);
// The writer's counterpart: readCsvItem(quoteCsvItem(t)) gives t back with an empty rest.
QString quoteCsvItem(QString text);

QString padLeft(const QString &text, int width, QChar fill);
QString replaceSuffix(const QString &fileName, const QString &defSuffix, bool keepOwnSuffix,
                      bool absolute);

#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "core/severity.h"
#include "schedule/schedule.h"
#include "schedule/scheduleline.h"

// Schedule files: one comma-separated record per schedule line, no header. The lines turn
// themselves into fields and back (ScheduleLine::toStringList / fromStringList). No widget
// is made.
class Csv : public QObject
{
    Q_OBJECT
public:
    explicit Csv(QObject *parent = nullptr);

    // The schedule position the next file's first record will take, for the messages a line
    // gives about its own record; 1 unless the file is appended to lines already there.
    void setFirstLineNumber(int number) { m_firstLineNumber = number; }

signals:
    // Failed saves and loads, with the reason, for the operator's log.
    void log(const QString &msg, Severity severity);

public slots:
    void writeHeader(QTextStream &out);
    void writeBody(QTextStream &out, const QList<ScheduleLine *> &ses);
    // Appends one new line without parent per record; lines already in ses stay.
    void readBody(QTextStream &in, QList<ScheduleLine *> &ses);
    // The same from decoded text; source names it in the log. False, with nothing read, for
    // a text whose fields are not separated by commas.
    bool readText(const QString &text, const QString &source, QList<ScheduleLine *> &ses);
    void writeCsvLine(QTextStream &out, const QStringList &contents);
    QStringList readCsvLine(const QString &line);

    // Files are replaced atomically: a failed write leaves the old file as it was.
    bool writeCsv(const QString &filePath, const QList<ScheduleLine *> &ses);
    bool appendCsv(const QString &filePath, const QList<ScheduleLine *> &ses);
    // On failure ses is left unchanged.
    bool readCsv(const QString &filePath, QList<ScheduleLine *> &ses);

    // The same for a whole schedule: its lines are written; lines read are appended to it,
    // numbered after those it has.
    bool writeCsv(const QString &filePath, const Schedule &schedule);
    bool readCsv(const QString &filePath, Schedule &schedule);

public:
    // The names of fields 1 to 18, as the documentation gives them.
    static QStringList fieldNames();
    // A record made of those names (letter case and blanks aside): a spreadsheet's header row.
    static bool isHeaderRecord(const QStringList &fields);

private:
    static QString where(const QString &source, int line);
    bool saveFile(const QString &filePath, const QByteArray &head, const QList<ScheduleLine *> &ses,
                  bool append);
    void fail(const QString &msg);

    int m_firstLineNumber = 1;
};

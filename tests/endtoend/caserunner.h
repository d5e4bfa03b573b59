#pragma once

#include "casefolder.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTextStream>

class Body;

// Runs one golden case in this process: starts orvel-relay on a free port and kandor-sim
// with a journal, builds the main window offscreen against them, loads the schedule through
// the file dialog, presses "Start", acknowledges every prompt, waits for the end of the run
// and compares the node's journal and the outcome with the case's expectations.
class CaseRunner : public QObject
{
    Q_OBJECT

public:
    enum Result { Passed = 0, Mismatch = 1, CannotRun = 2 };

    struct Programs
    {
        QString relay;
        QString sim;
        QString elementTable;
    };

    CaseRunner(const CaseFolder &folder, const Programs &programs, QTextStream &out);
    ~CaseRunner() override;

    // Configuration, option tables and element table are process-wide: one run per process.
    Result run();

private:
    Result cannotRun(const QString &reason);
    bool writeKeys(const QString &dir);
    bool startRelay(const QString &keyDir);
    bool startSim(const QString &keyFile, const QString &dataDir, const QString &journal);
    bool configure(const QString &workDir, const QString &keyFile);
    bool loadSchedule(Body &body);
    void watch(Body &body);
    void acknowledgePrompts();
    QString outcome(const QString &key) const;
    void printDiagnostics() const;
    QString runJournalOutcomes() const;
    void stopProcess(QProcess &p, const QString &name);

    const CaseFolder &m_case;
    Programs m_programs;
    QTextStream &m_out;

    QProcess m_relay;
    QProcess m_sim;
    QString m_relayOutput;
    QString m_simOutput;
    quint16 m_port = 0;
    QString m_dataDir;

    Body *m_body = nullptr;
    int m_sentToTarget = 0;
    bool m_done = false;
    bool m_finishedOk = false;
    int m_lastLine = -1;
    int m_stopAfterLine = 0; // "Stop After This Line" is pressed when this line starts
    QStringList m_promptTypes;
};

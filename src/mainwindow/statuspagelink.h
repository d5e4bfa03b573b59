#pragma once

#include "exec/execctrl.h"
#include "exec/prompttype.h"
#include "mainwindow/runestimate.h"
#include "statuspage/statussnapshot.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>

class Body;
class ScheduleLine;
class StatusServer;

// Feeds the status page's snapshot from the main window, the executor, the prompts, the
// relay client and the log, and runs the page's server when the configuration asks for it
// (STATUS_HTTP_PORT, STATUS_HTTP_ADDRESS, STATUS_HTTP_TOKEN_FILE).
class StatusPageLink : public QObject
{
    Q_OBJECT

public:
    explicit StatusPageLink(Body *body);
    ~StatusPageLink() override;

    StatusSnapshot *snapshot() { return &m_snapshot; }
    // Null when the configuration asks for no page or it could not start.
    StatusServer *server() const { return m_server; }
    // The journal rows of the days the last run spans, under one header line.
    QByteArray journalCsv() const;

public slots:
    // Schedule lines and progress, read again now.
    void refresh();

private slots:
    void noticedExecuting(int idx);
    void noticedExecFinished(bool ok);
    void noticedStage(const QString &stage);
    void noticedPrompt(const QString &msg, PromptType type);
    void noticedPrompterStat(int count);
    void noticedFlag(ExecCtrl::Flag flag, bool on);
    void noticedLog(const QString &msg, const QColor &colour);

private:
    void startServer();
    void markLine(int idx, const QString &state);
    void updateRunState();
    void updateProgress();

    Body *m_body;
    StatusSnapshot m_snapshot;
    StatusServer *m_server = nullptr;
    RunEstimate::Overheads m_overheads;
    bool m_running = false;
    int m_openPrompts = 0;
    QString m_prompt;
    QDate m_runStartDay;
    // Per line of this run: "running", "done", "failed", "stopped", "skipped".
    QHash<const ScheduleLine *, QString> m_lineStates;
    const ScheduleLine *m_runningLine = nullptr;
    // The one line the main window colours, and how ("running", "finished", "failed").
    const ScheduleLine *m_colouredLine = nullptr;
    QString m_colour;
};

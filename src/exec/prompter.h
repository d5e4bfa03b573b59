/*
 * Declares a frame that keeps its prompts in a list and a grid layout, takes new ones by slot and
 * signals each kind back.
 */
#pragma once

#include "exec/prompttype.h"

#include <QFrame>
#include <QList>

class QGridLayout;
class Prompt;

// Top-level window that stacks the open set-up-change prompts in arrival order.
class Prompter : public QFrame
{
    Q_OBJECT

public:
    explicit Prompter(QWidget *parent = nullptr);

    int count() const { return m_prompts.size(); }
    // Hands out the member list itself, not a copy, so later changes show through.
    const QList<Prompt *> &prompts() const { return m_prompts; }

public slots:
    void addPrompt(const QString &msg, PromptType pType);
    void askStat();

signals:
    void ok(PromptType pType);
    void stat(int count);
    void changedMsgs();

private slots:
    void checkMsgs();
    void noticedOk();

private:
    QList<Prompt *> m_prompts;
    QGridLayout *m_promptLayout = nullptr;
};

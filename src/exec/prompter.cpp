/*
 * Keeps the list of open prompts and shows itself while there are some. Adding or confirming a
 * prompt emits changedMsgs(), which runs checkMsgs() to hide an empty list and report the new
 * count.
 */
#include "exec/prompter.h"

#include "exec/prompt.h"

#include <QGridLayout>

Prompter::Prompter(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("Prompter"));
    setWindowTitle(tr("Prompter"));
    resize(615, 491);

    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    m_promptLayout = new QGridLayout;
    m_promptLayout->setObjectName(QStringLiteral("PrompterLayout"));
    outer->addLayout(m_promptLayout, 0, 0);

    connect(this, &Prompter::changedMsgs, this, &Prompter::checkMsgs);
}

void Prompter::addPrompt(const QString &msg, PromptType pType)
{
    auto *p = new Prompt(msg, pType, this);
    m_prompts.append(p);
    // rowCount() only grows, so a new prompt always lands below the open ones.
    m_promptLayout->addWidget(p, m_promptLayout->rowCount(), 0);
    connect(p, &Prompt::ok, this, &Prompter::noticedOk);
    show();
    emit changedMsgs();
}

void Prompter::askStat()
{
    emit stat(m_prompts.size());
}

void Prompter::noticedOk()
{
    // Null unless a Prompt's signal led here; removeOne() then guards against one no longer
    // listed.
    auto *p = qobject_cast<Prompt *>(sender());
    if (p && m_prompts.removeOne(p)) {
        // Disconnect first: a second click before the deferred deletion must not count twice.
        disconnect(p, &Prompt::ok, this, &Prompter::noticedOk);
        p->hide();
        // The prompt has already left the list, so a slot calling askStat() gets the reduced
        // count.
        emit ok(p->type());
        p->deleteLater();
    }
    emit changedMsgs();
}

void Prompter::checkMsgs()
{
    if (m_prompts.isEmpty())
        hide();
    // Also sent when the count is 0.
    emit stat(m_prompts.size());
    resize(0, 0);
}

/*
 * Lays out one message beside an OK button and reports the click through ok(). The frame neither
 * hides nor deletes itself; Prompter does both on that signal.
 */
#include "exec/prompt.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

Prompt::Prompt(const QString &msg, PromptType pType, QWidget *parent)
    : QFrame(parent)
    , m_msg(msg)
    , m_type(pType)
{
    setObjectName(QStringLiteral("Prompt"));
    setWindowTitle(tr("Prompt"));
    resize(400, 42);
    setFrameShape(QFrame::StyledPanel);
    // Maximum makes the size hint the height limit, so a lone prompt doesn't stretch to fill the
    // list.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    m_label = new QLabel(tr("Prompt Msg."), this);
    m_label->setObjectName(QStringLiteral("PromptMsg"));
    m_label->setTextFormat(Qt::PlainText); // keeps the line breaks, never reads markup
    m_label->setText(msg);
    grid->addWidget(m_label, 0, 0);

    m_okButton = new QPushButton(tr("OK"), this);
    m_okButton->setObjectName(QStringLiteral("PromptOk"));
    m_okButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    grid->addWidget(m_okButton, 0, 1);

    connect(m_okButton, &QPushButton::clicked, this, &Prompt::ok);
}

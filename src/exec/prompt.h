#pragma once

#include "exec/prompttype.h"

#include <QFrame>

class QLabel;
class QPushButton;

// One open operator prompt: its message and an OK button.
class Prompt : public QFrame
{
    Q_OBJECT

public:
    Prompt(const QString &msg, PromptType pType, QWidget *parent = nullptr);

    QString message() const { return m_msg; }
    PromptType type() const { return m_type; }

signals:
    void ok();

private:
    QString m_msg;
    PromptType m_type;
    QLabel *m_label = nullptr;
    QPushButton *m_okButton = nullptr;
};

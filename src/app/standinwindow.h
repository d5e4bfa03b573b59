#pragma once

#include <QFrame>

// A plain top-level window in place of the main window while the program has no other.
class StandInWindow : public QFrame
{
    Q_OBJECT

public:
    explicit StandInWindow(QWidget *parent = nullptr);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
};

#pragma once

#include <QObject>

class QWidget;

// Keeps the mouse wheel from editing a value by accident. A combo box or spin box that the
// pointer merely crosses while the operator scrolls a list would otherwise take the wheel and
// change its value, and the list would stop scrolling. A guarded field takes the wheel only while
// it has keyboard focus (which the wheel itself no longer gives); otherwise the turn goes on to
// the scroll area around it.
class WheelGuard : public QObject
{
    Q_OBJECT

public:
    // Guards every combo box and spin box inside root (root itself included).
    static void protect(QWidget *root);
    static void protectField(QWidget *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WheelGuard(QObject *parent = nullptr);
    static WheelGuard *instance();
};

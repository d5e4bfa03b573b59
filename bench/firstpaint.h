#pragma once

#include <QObject>

class QWidget;

// Ends a start-up benchmark child the moment its window has painted for the first time: it
// writes "shown" to stdout, which the driver waits for, and leaves at once (teardown is not
// part of start-up).
class FirstPaint : public QObject
{
    Q_OBJECT
public:
    explicit FirstPaint(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

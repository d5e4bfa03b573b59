#include "firstpaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

FirstPaint::FirstPaint(QWidget *window)
    : QObject(window)
{
    window->installEventFilter(this);
    // A window that never paints must not hang the driver.
    QTimer::singleShot(30000, this, [] {
        std::fputs("bench: no paint within 30 s\n", stderr);
        _exit(3);
    });
}

bool FirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        // Let this paint finish first: the window is shown once its first frame is drawn.
        QTimer::singleShot(0, [] {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            _exit(0);
        });
        watched->removeEventFilter(this);
    }
    return false;
}

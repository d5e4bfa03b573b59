#include "app/standinwindow.h"

#include <QCloseEvent>

StandInWindow::StandInWindow(QWidget *parent)
    : QFrame(parent)
{
    setWindowTitle(tr("Tolvane"));
    resize(640, 360);
}

void StandInWindow::closeEvent(QCloseEvent *event)
{
    emit closed();
    event->accept();
}

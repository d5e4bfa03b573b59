#pragma once

#include <QString>
#include <QWidget>

// Qt re-polishes a widget, and every child of it, whenever a style sheet is set, even the one it
// already has. Lines are re-checked and re-coloured on every edit and every executor step, so
// colours are set only when they change.
inline void setStyleSheetIfChanged(QWidget *w, const QString &sheet)
{
    if (w->styleSheet() != sheet)
        w->setStyleSheet(sheet);
}

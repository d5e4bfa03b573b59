#pragma once

#include <QFrame>

class QGridLayout;
class QScrollArea;

// The cut-buffer window: a scrolled grid "Layout" that the main window fills with the lines
// it took out of the schedule.
class LayoutFrame : public QFrame
{
    Q_OBJECT

public:
    explicit LayoutFrame(QWidget *parent = nullptr);

    QGridLayout *layoutGrid() const { return m_layout; }
    // The widget that holds the grid; lines placed there become its children.
    QWidget *contents() const { return m_contents; }

private:
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_contents = nullptr;
    QGridLayout *m_layout = nullptr;
};

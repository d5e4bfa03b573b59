/*
 * Builds a frame whose content is one borderless scroll area around a nested, initially empty
 * grid, all of it created in the constructor and owned through Qt's parent chain.
 */
#include "mainwindow/layoutframe.h"

#include <QGridLayout>
#include <QScrollArea>

LayoutFrame::LayoutFrame(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("LayoutFrame"));
    resize(400, 300);
    setWindowTitle(tr("Frame"));

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);

    m_contents = new QWidget;
    m_contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto *inner = new QGridLayout(m_contents);
    inner->setObjectName(QStringLiteral("gridLayout_3"));
    inner->setContentsMargins(0, 0, 0, 0);

    // Has no parent here because addLayout() adopts it; widgets added to it later become children
    // of m_contents, on which the enclosing grid is installed.
    m_layout = new QGridLayout;
    m_layout->setObjectName(QStringLiteral("Layout"));
    inner->addLayout(m_layout, 0, 0);

    m_scrollArea->setWidget(m_contents);
    grid->addWidget(m_scrollArea, 0, 0);
}

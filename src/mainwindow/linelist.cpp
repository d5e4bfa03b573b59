/*
 * Keeps one widget as tall as all strips together and signals when other lines may have come on
 * screen. Strip positions are plain arithmetic on the count, the strip size and the spacing, so no
 * editor has to exist for a line to have a place. The setters, the scroll bars and viewport
 * resizes all lead to viewChanged(), and updatePlaceSize() keeps the scroll area's widget large
 * enough first.
 */
#include "mainwindow/linelist.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

LineList::LineList(QScrollArea *scroll, QWidget *parent)
    : QWidget(parent)
    , m_scroll(scroll)
{
    setObjectName(QStringLiteral("LineList"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_scroll) {
        connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
                &LineList::viewChanged);
        connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                &LineList::viewChanged);
        m_scroll->viewport()->installEventFilter(this);
        // The list sizes its place itself: a layout asked for a height of thousands of strips
        // would only be resized when the scroll area's layout request comes round.
        m_scroll->setWidgetResizable(false);
    }
}

void LineList::updatePlaceSize()
{
    QWidget *place = m_scroll ? m_scroll->widget() : nullptr;
    if (!place)
        return;
    // The place is at least as large as the viewport, so a short list still fills it, and grows
    // beyond it when the strips need more.
    const QSize need = sizeHint();
    const QSize size(qMax(m_scroll->viewport()->width(), need.width()),
                     qMax(m_scroll->viewport()->height(), need.height()));
    if (place->size() != size)
        place->resize(size);
}

void LineList::setLineCount(int n)
{
    if (n == m_count)
        return;
    // The count must be stored first, since sizeHint() reads it; viewChanged() comes last so that
    // its receivers get positions from the new geometry.
    m_count = n;
    setMinimumHeight(sizeHint().height());
    updateGeometry();
    updatePlaceSize();
    emit viewChanged();
}

void LineList::setStripSize(const QSize &size)
{
    if (size == m_strip)
        return;
    m_strip = size;
    setMinimumSize(sizeHint());
    updateGeometry();
    updatePlaceSize();
    emit viewChanged();
}

QRect LineList::stripRect(int i) const
{
    // With strips 40 high the pitch is 43, so strip 2 starts at y = 86.
    const int h = m_strip.height();
    return QRect(0, i * (h + spacing), qMax(width(), m_strip.width()), h);
}

QSize LineList::sizeHint() const
{
    const int h = m_strip.isValid() ? m_strip.height() : 0;
    // No gap follows the last strip: 3 strips of height 40 take 3 * 43 - 3 = 126 pixels.
    const int total = m_count > 0 ? m_count * (h + spacing) - spacing : 0;
    return QSize(m_strip.isValid() ? m_strip.width() : 0, total);
}

QSize LineList::minimumSizeHint() const
{
    return sizeHint();
}

void LineList::visibleLines(int *first, int *last) const
{
    *first = 0;
    *last = -1;
    if (m_count == 0 || !m_strip.isValid() || m_strip.height() <= 0)
        return;
    QRect shown = rect();
    if (m_scroll) {
        const QWidget *port = m_scroll->viewport();
        // The viewport's rectangle in this widget's coordinates, cut to the widget; it is empty
        // when the list is scrolled out of sight.
        shown = QRect(mapFrom(port, QPoint(0, 0)), port->size()) & rect();
    }
    if (shown.isEmpty())
        return;
    const int pitch = m_strip.height() + spacing;
    *first = qBound(0, shown.top() / pitch, m_count - 1);
    *last = qBound(0, shown.bottom() / pitch, m_count - 1);
}

void LineList::ensureLineVisible(int i)
{
    if (!m_scroll || i < 0 || i >= m_count)
        return;
    // The scroll range follows the place's size, so a line just added can be reached only after
    // this.
    updatePlaceSize();
    const QRect r = stripRect(i);
    const QPoint inPlace = mapTo(m_scroll->widget(), r.topLeft());
    // As QScrollArea::ensureWidgetVisible(): the whole strip when it fits, with 50 pixels.
    m_scroll->ensureVisible(inPlace.x(), inPlace.y() + r.height() / 2, 50,
                            qMin(50 + r.height() / 2, m_scroll->viewport()->height() / 2));
    emit viewChanged();
}

void LineList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit viewChanged();
}

bool LineList::event(QEvent *event)
{
    // An editor asks for another size (more block rows shown).
    if (event->type() == QEvent::LayoutRequest)
        emit viewChanged();
    return QWidget::event(event);
}

bool LineList::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        updatePlaceSize();
        emit viewChanged();
    }
    return QWidget::eventFilter(watched, event);
}

#include "widgets/lazypopupcombobox.h"

#include <QChildEvent>

LazyPopupComboBox::LazyPopupComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

QSize LazyPopupComboBox::sizeHint() const
{
    m_hintsAsked = true;
    return QComboBox::sizeHint();
}

QSize LazyPopupComboBox::minimumSizeHint() const
{
    m_hintsAsked = true;
    return QComboBox::minimumSizeHint();
}

void LazyPopupComboBox::changeEvent(QEvent *event)
{
    // QComboBox's handling makes the popup (to pick its item delegate) and drops the size
    // hints it has cached: with no popup and no hint yet there is nothing to update, and the
    // popup made later is made for the style of that moment.
    if (event->type() == QEvent::StyleChange && !m_hintsAsked && !m_hasChildWidget) {
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
}

void LazyPopupComboBox::childEvent(QChildEvent *event)
{
    if (event->added() && event->child()->isWidgetType())
        m_hasChildWidget = true;
    QComboBox::childEvent(event);
}

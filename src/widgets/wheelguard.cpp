#include "widgets/wheelguard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QWheelEvent>
#include <QWidget>

WheelGuard::WheelGuard(QObject *parent)
    : QObject(parent)
{
}

WheelGuard *WheelGuard::instance()
{
    // One filter for every field of the program; it lives as long as the application.
    static WheelGuard *guard = new WheelGuard(QCoreApplication::instance());
    return guard;
}

void WheelGuard::protectField(QWidget *field)
{
    // Qt's default for these boxes is WheelFocus: the first notch would focus the field and
    // then change it.
    field->setFocusPolicy(Qt::StrongFocus);
    field->removeEventFilter(instance());
    field->installEventFilter(instance());
}

void WheelGuard::protect(QWidget *root)
{
    const auto guardable = [](QWidget *w) {
        return qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w);
    };
    if (guardable(root))
        protectField(root);
    const QList<QWidget *> children = root->findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (guardable(w))
            protectField(w);
    }
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || !watched->isWidgetType())
        return false;
    auto *field = static_cast<QWidget *>(watched);
    if (field->hasFocus())
        return false;

    // Handed straight to the nearest scroll area: Qt passes a wheel event on to the parents only
    // when it came from the window system, and a turn must scroll the list either way.
    for (QWidget *w = field->parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            const QPointF pos = area->viewport()->mapFromGlobal(wheel->globalPosition());
            QWheelEvent copy(pos, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                             wheel->buttons(), wheel->modifiers(), wheel->phase(),
                             wheel->inverted(), wheel->source(), wheel->pointingDevice());
            QCoreApplication::sendEvent(area->viewport(), &copy);
            return true;
        }
        if (w->isWindow())
            break;
    }
    // No scroll area: the field ignores it and Qt offers it to the parents.
    event->ignore();
    return true;
}

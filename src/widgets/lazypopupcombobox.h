#pragma once

#include <QComboBox>

// A QComboBox that does not build its popup (a list view with scroll bars in a window of its
// own) when it merely gets a style sheet before it is laid out. QComboBox makes the popup on
// every style change, to choose the item delegate for the new style; a schedule line marks all
// its combo boxes while it is being built, and those popups were most of a line's widgets and
// memory.
//
// The popup is made, as by QComboBox, when it is first needed, with the style of that moment.
// Once a size hint has been asked for, or a popup exists, style changes are QComboBox's own.
class LazyPopupComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit LazyPopupComboBox(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    mutable bool m_hintsAsked = false;
    bool m_hasChildWidget = false; // the popup, or any other child widget
};

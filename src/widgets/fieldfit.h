#pragma once

#include <QStringList>

class QAbstractButton;
class QLineEdit;
class QWidget;

// The width a line edit needs to show each of texts whole, at its font and in its style.
int lineEditWidthFor(const QLineEdit *edit, const QStringList &texts);

// Makes the field exactly that wide, so that fields of the same texts line up in every strip.
void fitLineEdit(QLineEdit *edit, const QStringList &texts);

// Keeps the start of a field's text in view while the field has no focus (Qt shows the end once
// a text is set or typed), and shows the whole text as the field's tooltip while it is wider
// than the field; the field's own tooltip, if any, comes back once the text fits.
void showTextStart(QLineEdit *edit);

// The width a push button needs for its text (and icon) inside the style's margins.
int buttonWidthFor(const QAbstractButton *button);

// Widens what a translation has made too narrow for its texts, inside root: a button whose
// maximum width cuts its text, and a column frame of fixed width whose labels and fields need
// more. Sizes that already fit are left as they are.
void widenToTexts(QWidget *root);

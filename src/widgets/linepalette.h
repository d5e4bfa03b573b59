#pragma once

#include <QColor>
#include <QList>
#include <QPalette>

// WCAG 2 relative luminance of an sRGB colour, 0 (black) to 1 (white).
double relativeLuminance(const QColor &c);
// WCAG 2 contrast ratio of two colours, 1 (none) to 21 (black on white).
double contrastRatio(const QColor &a, const QColor &b);

// The colour closest to background, on the line from text to background, that still has at
// least minContrast against every one of backgrounds; text itself when even that falls short.
QColor fadedText(const QColor &text, const QList<QColor> &backgrounds, double minContrast);

// base with disabled texts (WindowText for labels and check boxes, ButtonText for buttons and
// combo boxes, Text for fields) that keep at least minContrast on every one of backgrounds and
// on base's own backgrounds, as faint as that allows. base is returned as it is when its
// enabled texts already fall short on one of them (a dark theme on light line colours).
//
// Set for the whole application, not per line: a widget polished by a style sheet gets its
// palette back from the application's whenever a style sheet changes.
QPalette legibleDisabledPalette(const QPalette &base, const QList<QColor> &backgrounds,
                                double minContrast);

#pragma once

#include <QLabel>

// A one-line label for texts that come from outside (the node, the relay, a schedule or a
// configuration file): shown as plain text, never read as markup, cut to MaxChars, drawn
// elided to the label's width with the whole text in the tooltip, and never asking for more
// width than it gets, so that no text can grow the window.
class ElidingLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget *parent = nullptr);

    // Longer texts are cut: a relay line may be a megabyte long.
    static constexpr int MaxChars = 4096;

    // text() gives the text as set (after the cut, line breaks made blanks).
    void setOutsideText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The plain-text form of an outside text for a tooltip, which Qt would read as markup when it
// looks like some; cut to ElidingLabel::MaxChars.
QString plainToolTip(const QString &text);

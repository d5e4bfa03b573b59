/*
 * Puts outside text on a single line that cannot stretch the layout. setOutsideText cuts and
 * flattens the text, then gives the same result to the label and, escaped, to the tooltip;
 * paintEvent elides text() afresh at each paint, so a new width needs no stored state.
 */
#include "widgets/elidinglabel.h"

#include <QPainter>
#include <QStyle>

namespace {
QString oneLine(const QString &text)
{
    // Cut before the loop, so that it visits at most MaxChars characters however long the text is.
    QString out = text.left(ElidingLabel::MaxChars);
    for (QChar &c : out) {
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    }
    return out;
}
} // namespace

QString plainToolTip(const QString &text)
{
    // Qt shows no tooltip for an empty string, but would take an empty paragraph for a text.
    if (text.isEmpty())
        return QString();
    // Escaped inside a paragraph: shown as the characters they are, wrapped to the screen.
    return QStringLiteral("<p style='white-space:pre-wrap'>%1</p>")
        .arg(text.left(ElidingLabel::MaxChars).toHtmlEscaped());
}

ElidingLabel::ElidingLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setTextInteractionFlags(Qt::NoTextInteraction);
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    setSizePolicy(policy);
}

void ElidingLabel::setOutsideText(const QString &text)
{
    const QString shown = oneLine(text);
    setText(shown);
    setToolTip(plainToolTip(shown));
}

QSize ElidingLabel::sizeHint() const
{
    // The height of one line; the width is whatever the layout gives.
    const QSize hint = QLabel::minimumSizeHint();
    return QSize(qMin(hint.width(), 200), hint.height());
}

QSize ElidingLabel::minimumSizeHint() const
{
    return QSize(0, QLabel::minimumSizeHint().height());
}

void ElidingLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // QLabel's own paintEvent is not called, so the frame has to be drawn here.
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

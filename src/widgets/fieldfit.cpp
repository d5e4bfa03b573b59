#include "widgets/fieldfit.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QHash>
#include <QIcon>
#include <QLayout>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

// QLineEdit keeps this many pixels free on each side of its text, for the cursor.
constexpr int lineEditTextMargin = 2;

} // namespace

int lineEditWidthFor(const QLineEdit *edit, const QStringList &texts)
{
    const QFontMetrics fm(edit->font());
    int text = 0;
    for (const QString &t : texts)
        text = std::max(text, fm.horizontalAdvance(t));
    const QMargins tm = edit->textMargins();
    const QMargins cm = edit->contentsMargins();
    // One pixel more for the cursor drawn after the last character.
    const int w =
        text + 2 * lineEditTextMargin + 1 + tm.left() + tm.right() + cm.left() + cm.right();
    const int h = fm.height() + tm.top() + tm.bottom() + cm.top() + cm.bottom();

    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    opt.features = QStyleOptionFrame::None;
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(w, h), edit).width();
}

void fitLineEdit(QLineEdit *edit, const QStringList &texts)
{
    const int w = lineEditWidthFor(edit, texts);
    if (edit->minimumWidth() != w || edit->maximumWidth() != w)
        edit->setFixedWidth(w);
}

namespace {

const char ownToolTip[] = "_tolvane_ownToolTip";

void updateTextStart(QLineEdit *edit)
{
    if (!edit->hasFocus() && edit->cursorPosition() != 0)
        edit->setCursorPosition(0);
    const QString own = edit->property(ownToolTip).toString();
    const bool fits = lineEditWidthFor(edit, {edit->text()}) <= edit->width();
    const QString tip = fits ? own
                             : QStringLiteral("<html><body><p>%1</p></body></html>")
                                   .arg(edit->text().toHtmlEscaped());
    if (edit->toolTip() != tip)
        edit->setToolTip(tip);
}

class TextStartKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A field being destroyed loses its focus while it is no longer a QLineEdit.
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (!edit)
            return false;
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::FocusOut:
            updateTextStart(edit);
            break;
        case QEvent::FocusIn:
            // Typing goes on at the end, as in any field; a click puts the cursor where it
            // points, the Tab key selects the whole text (both after this).
            edit->setCursorPosition(int(edit->text().size()));
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

void showTextStart(QLineEdit *edit)
{
    edit->setProperty(ownToolTip, edit->toolTip());
    // One keeper per field, deleted with it.
    edit->installEventFilter(new TextStartKeeper(edit));
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { updateTextStart(edit); });
    updateTextStart(edit);
}

int buttonWidthFor(const QAbstractButton *button)
{
    QString text = button->text();
    text.remove(QLatin1Char('&'));
    const QStyle *style = button->style();
    const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    int icon = 0;
    if (!button->icon().isNull())
        icon = button->iconSize().width() + 4;
    return button->fontMetrics().horizontalAdvance(text) + icon + 2 * (margin + frame);
}

void widenToTexts(QWidget *root)
{
    const QList<QAbstractButton *> buttons = root->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : buttons) {
        // The text and the style's margins around it; a size hint would ask for the style's
        // minimum button width as well, far more than the line's small buttons have.
        const int needed = buttonWidthFor(b);
        if (b->maximumWidth() < needed)
            b->setMaximumWidth(needed);
    }
    const QList<QFrame *> frames = root->findChildren<QFrame *>();
    for (QFrame *f : frames) {
        if (!f->layout() || f->minimumWidth() != f->maximumWidth())
            continue;
        const int needed = f->layout()->minimumSize().width();
        if (needed > f->maximumWidth())
            f->setFixedWidth(needed);
    }
}

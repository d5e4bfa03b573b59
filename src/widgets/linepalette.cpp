/*
 * Works out how far a text colour can fade and still be read. legibleDisabledPalette joins the
 * palette's own backgrounds with the caller's and asks fadedText for a colour per text role;
 * fadedText bisects the mix between the text and the first background, and readsOnAll tests each
 * step against the whole list. The order of that list matters: its first entry sets the direction
 * of the fade.
 */
#include "widgets/linepalette.h"

#include <cmath>

namespace {

double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

bool readsOnAll(const QColor &text, const QList<QColor> &backgrounds, double minContrast)
{
    for (const QColor &b : backgrounds) {
        if (contrastRatio(text, b) < minContrast)
            return false;
    }
    return true;
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

} // namespace

double relativeLuminance(const QColor &c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The 0.05 keeps the divisor above zero for black: with white it gives 1.05 / 0.05 = 21.
    // Swapping a and b changes nothing.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor fadedText(const QColor &text, const QList<QColor> &backgrounds, double minContrast)
{
    if (backgrounds.isEmpty() || !readsOnAll(text, backgrounds, minContrast))
        return text;
    // Contrast falls steadily from text towards the first background: halve the interval.
    double ok = 0;
    // At 1 the mix is the first background itself, whose contrast with itself is only 1; at 0 it
    // is text, which passed above.
    double bad = 1;
    // Twenty halvings leave an interval of about a millionth, far finer than one 8-bit channel
    // step.
    for (int i = 0; i < 20; ++i) {
        const double t = (ok + bad) / 2;
        if (readsOnAll(mix(text, backgrounds.first(), t), backgrounds, minContrast))
            ok = t;
        else
            bad = t;
    }
    const QColor c = mix(text, backgrounds.first(), ok);
    // Rounded to 8 bits per channel; one step darker if rounding took it below the limit.
    QColor rounded(c.red(), c.green(), c.blue());
    if (!readsOnAll(rounded, backgrounds, minContrast))
        rounded = mix(text, backgrounds.first(), ok * 0.95).toRgb();
    return rounded;
}

QPalette legibleDisabledPalette(const QPalette &base, const QList<QColor> &backgrounds,
                                double minContrast)
{
    QPalette p = base;
    // Faded towards the window's colour, the background of most texts.
    const QList<QColor> all =
        QList<QColor>{base.color(QPalette::Window), base.color(QPalette::Base),
                      base.color(QPalette::Button)} +
        backgrounds;
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        const QColor enabled = base.color(QPalette::Active, role);
        // Returns base, not p, so roles already changed in earlier rounds are dropped too.
        if (!readsOnAll(enabled, all, minContrast))
            return base;
        const QColor disabled = fadedText(enabled, all, minContrast);
        if (readsOnAll(base.color(QPalette::Disabled, role), all, minContrast))
            continue; // already legible
        p.setColor(QPalette::Disabled, role, disabled);
    }
    return p;
}

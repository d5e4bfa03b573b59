#include "app/windowfont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QList>

#include <fontconfig/fontconfig.h>

namespace WindowFont {

Families sansSerifFor(const char *lang)
{
    const auto *code = reinterpret_cast<const FcChar8 *>(lang);
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>("sans-serif"));
    FcLangSet *wanted = FcLangSetCreate();
    FcLangSetAdd(wanted, code);
    FcPatternAddLangSet(pattern, FC_LANG, wanted);
    FcLangSetDestroy(wanted);
    // The same substitutions as for any text the desktop shows: the user's and the system's
    // preferences for the language come in here.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Every font in the desktop's order, not trimmed: a proportional font that adds no letter
    // to a fixed-pitch one before it is still wanted.
    FcFontSet *fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    Families found;
    for (int i = 0; fonts && i < fonts->nfont && found.proportional.isEmpty(); ++i) {
        FcPattern *font = fonts->fonts[i];
        FcLangSet *covered = nullptr;
        FcChar8 *name = nullptr;
        if (FcPatternGetLangSet(font, FC_LANG, 0, &covered) != FcResultMatch ||
            FcLangSetHasLang(covered, code) == FcLangDifferentLang ||
            FcPatternGetString(font, FC_FAMILY, 0, &name) != FcResultMatch) {
            continue;
        }
        const QString family = QString::fromUtf8(reinterpret_cast<const char *>(name));
        if (found.first.isEmpty())
            found.first = family;
        // No spacing at all is how fontconfig says proportional.
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
        if (spacing == FC_PROPORTIONAL)
            found.proportional = family;
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    return found;
}

namespace {

// Qt's own view of a family decides: it draws with it. A generic name ("Sans Serif") is no
// family of Qt's.
bool qtSeesJapanese(const QString &family)
{
    return !family.isEmpty() &&
           QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese);
}

} // namespace

QFont forJapanese(const QFont &font, const Families &desktop)
{
    // A generic family is replaced, as a Japanese desktop would resolve it to its Japanese font.
    if (qtSeesJapanese(font.family()))
        return font;
    QFont chosen = font;
    if (qtSeesJapanese(desktop.proportional)) {
        chosen.setFamily(desktop.proportional);
    } else if (qtSeesJapanese(desktop.first)) {
        // A fixed-pitch Japanese font's Latin letters read as typewriter text, and its decimal
        // point as a comma at this size: the desktop's family first for those, the Japanese
        // one for every letter it lacks, before any fallback font.
        // The family Qt draws with, not a generic name: the second one would win over it.
        chosen.setFamilies({QFontInfo(font).family(), desktop.first});
    }
    return chosen;
}

QFont forJapanese(const QFont &font)
{
    // A font that is kept needs no sorted list of every font of the desktop.
    if (qtSeesJapanese(font.family()))
        return font;
    return forJapanese(font, sansSerifFor("ja"));
}

} // namespace WindowFont

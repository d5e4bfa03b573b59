#include "app/windowfont.h"

#include <QFontDatabase>
#include <QList>

#include <fontconfig/fontconfig.h>

namespace WindowFont {

QString sansSerifFor(const char *lang)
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
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return QString();
    QString family;
    FcLangSet *covered = nullptr;
    FcChar8 *name = nullptr;
    // fontconfig always answers with some font: the best one may not cover the language.
    if (FcPatternGetLangSet(match, FC_LANG, 0, &covered) == FcResultMatch &&
        FcLangSetHasLang(covered, code) != FcLangDifferentLang &&
        FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
        family = QString::fromUtf8(reinterpret_cast<const char *>(name));
    }
    FcPatternDestroy(match);
    return family;
}

QFont forJapanese(const QFont &font)
{
    // A generic name ("Sans Serif") is no family of Qt's: it is replaced by the desktop's
    // choice for Japanese, which is what it stands for on a Japanese desktop.
    if (QFontDatabase::writingSystems(font.family()).contains(QFontDatabase::Japanese))
        return font;
    const QString family = sansSerifFor("ja");
    // Qt's own view of the family decides: it draws with it.
    if (family.isEmpty() ||
        !QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese)) {
        return font;
    }
    QFont japanese = font;
    japanese.setFamily(family);
    return japanese;
}

} // namespace WindowFont

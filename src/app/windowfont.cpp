#include "app/windowfont.h"

#include <QFontDatabase>
#include <QList>

#include <fontconfig/fontconfig.h>

namespace WindowFont {

namespace {

// The family of the font fontconfig chooses for `family` (with text in `lang` when
// `forLang`), as the desktop's substitutions and preferences give it, when that font covers
// `lang`; empty otherwise. Asked of fontconfig rather than of Qt: Qt would open the font to
// say which family it is.
QString matchCovering(const QByteArray &family, const char *lang, bool forLang)
{
    const auto *code = reinterpret_cast<const FcChar8 *>(lang);
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.constData()));
    if (forLang) {
        FcLangSet *wanted = FcLangSetCreate();
        FcLangSetAdd(wanted, code);
        FcPatternAddLangSet(pattern, FC_LANG, wanted);
        FcLangSetDestroy(wanted);
    }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return QString();
    QString matched;
    FcLangSet *covered = nullptr;
    FcChar8 *name = nullptr;
    // fontconfig always answers with some font: the best one may not cover the language.
    if (FcPatternGetLangSet(match, FC_LANG, 0, &covered) == FcResultMatch &&
        FcLangSetHasLang(covered, code) != FcLangDifferentLang &&
        FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
        matched = QString::fromUtf8(reinterpret_cast<const char *>(name));
    }
    FcPatternDestroy(match);
    return matched;
}

} // namespace

QString sansSerifFor(const char *lang)
{
    return matchCovering(QByteArrayLiteral("sans-serif"), lang, true);
}

QFont forJapanese(const QFont &font)
{
    if (!matchCovering(font.family().toUtf8(), "ja", false).isEmpty())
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

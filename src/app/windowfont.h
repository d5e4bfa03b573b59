#pragma once

#include <QFont>
#include <QString>

// The font of a window whose texts are Japanese.
namespace WindowFont {

// Sans-serif families that fontconfig gives for text in the language `lang` (a code such as
// "ja"), in the desktop's order, following the user's own font settings: the first one that
// covers the language, and the first one of those with proportional Latin letters (not a
// fixed-pitch font such as IPAGothic). Empty when there is none.
struct Families
{
    QString first;
    QString proportional;
};
Families sansSerifFor(const char *lang);

// `font` when its family has Japanese glyphs. Otherwise the same font (size, weight, style) in
// the desktop's first proportional Japanese sans-serif family; without one, with the first
// Japanese family after its own, so that what its family lacks comes from that one; `font`
// again when no Japanese font is installed. A font without Japanese glyphs would draw every
// Kanji and Kana of the window through fallback fonts that Qt looks up per script with the
// machine's locale: on a machine whose locale is not Japanese, Kanji may then come in Chinese
// glyph forms.
QFont forJapanese(const QFont &font);
// The same choice among the given families, with fontconfig not asked.
QFont forJapanese(const QFont &font, const Families &desktop);

} // namespace WindowFont

#pragma once

#include <QFont>
#include <QString>

// The font of a window whose texts are Japanese.
namespace WindowFont {

// The sans-serif family that fontconfig gives for text in the language `lang` (a code such as
// "ja"), as the desktop chooses it, following the user's own font settings; empty when no
// installed font covers the language.
QString sansSerifFor(const char *lang);

// `font` when its family has Japanese glyphs; otherwise the same font (size, weight, style) in the
// desktop's Japanese sans-serif family, or `font` again when no Japanese font is installed.
// A font without Japanese glyphs would draw every Kanji and Kana of the window through a
// fallback font, which Qt looks up per script with the machine's locale: on a machine whose
// locale is not Japanese, Kanji may then come in Chinese glyph forms.
QFont forJapanese(const QFont &font);

} // namespace WindowFont

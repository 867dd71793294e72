#pragma once
// System-font text: where each glyph of a UTF-8 string goes, and its pixels.
//
// - The font name goes to the host's FontLocator as written (on the desktop
//   fontconfig, where a misspelt name simply gets the best match). Each
//   character is then drawn from the first font, in the locator's order of
//   preference, that has a glyph for it, so a Latin font name still shows
//   Chinese text from a CJK font.
// - Layout works in design units from the fonts' outline metrics, unhinted, so
//   the measured size does not depend on the scale the text is later
//   rasterised at. Inside a layout, positions run from the box's top-left
//   corner with y growing DOWN (the way bitmaps are stored).
// - "\n" starts a new line. With a fixed width, lines wrap: between any two
//   CJK characters, at spaces in Latin text, and inside a word only when the
//   word alone is wider than the box.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/render/Image.h"

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// How a piece of text is set. Start from the defaults and change what differs.
struct TextStyle {
  std::string fontName = "Arial";
  float fontSize = 24;  // design units (the em size)
  // Width 0: no wrapping, the box is as wide as the longest line.
  // Height 0: the box is as tall as its lines.
  Size dimensions;
  TextHAlignment hAlign = TextHAlignment::Left;
  TextVAlignment vAlign = TextVAlignment::Top;
  float outlineWidth = 0;  // design units around every glyph; 0 = no outline
};

struct PlacedGlyph {
  char32_t character = 0;
  int face = -1;             // a face id (see describeFontFace); -1 when no font is available
  std::uint32_t glyphIndex = 0;  // 0 means the face has no glyph for the character
  Vec2 origin;               // pen position on the baseline, design units, y down
  float advance = 0;
};

struct TextLine {
  float top = 0;       // y down from the top of the content
  float height = 0;
  float baseline = 0;  // y down from the top of the content
  float width = 0;     // without trailing spaces
  std::size_t firstGlyph = 0;
  std::size_t glyphCount = 0;
};

struct TextLayout {
  // The content size: the box (fixed or measured) plus the outline width on
  // every side.
  Size size;
  std::vector<TextLine> lines;
  std::vector<PlacedGlyph> glyphs;  // spaces included, line breaks not
};

struct FontFaceInfo {
  std::string file;
  int index = 0;  // face inside a collection file (.ttc)
};

// Lays the text out. Never fails: without usable fonts the glyphs have no size.
TextLayout layoutText(const std::string& utf8, const TextStyle& style);

// The font file behind a face id of PlacedGlyph; nullptr for an unknown id.
const FontFaceInfo* describeFontFace(int face);

// Renders a layout into straight-alpha RGBA at pixelsPerUnit pixels per design
// unit: the outline (when the style has one) in outlineColor under the glyphs
// in textColor. The image is the layout's size times the scale, rounded up;
// empty for an empty layout.
Image rasterizeText(const TextLayout& layout, const TextStyle& style, Color4B textColor, Color4B outlineColor,
                    float pixelsPerUnit);

}  // namespace engine

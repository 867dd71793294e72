// Which font file the desktop draws each character from, by the engine's own
// lookup (fontconfig's sorted list, the first font with the glyph), so the web
// build can ship exactly those fonts cut down to exactly those characters and
// lay text out as the desktop does.
//
// Usage: starfall_font_picks CHARACTERS_FILE FAMILY...
// The file holds the characters as UTF-8 (line breaks are ignored). For each
// family, tab-separated lines on standard output:
//   font      FAMILY RANK FILE INDEX   the family's fonts, best first (RANK from 0)
//   primary   FAMILY FILE INDEX        the font drawing missing glyphs and empty lines
//   char      FAMILY CODEPOINT FILE INDEX   (FILE "-" when no font has the glyph)

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "engine/native/FontconfigLocator.h"
#include "engine/text/TextLayout.h"
#include "text/Utf8.h"

namespace {

// A private-use code point fonts do not map: what the lookup does with it is
// what it does with any missing glyph.
constexpr char32_t kUnmapped = 0x10FFFD;

// The face the engine draws c with, or nullptr; *hasGlyph says whether it
// really has one (else it shows its missing-glyph box).
const engine::FontFaceInfo* faceOf(const std::string& family, char32_t c, bool* hasGlyph) {
  engine::TextStyle style;
  style.fontName = family;
  engine::TextLayout layout = engine::layoutText(engine::text::encodeUtf8(c), style);
  if (layout.glyphs.size() != 1) return nullptr;
  *hasGlyph = layout.glyphs[0].glyphIndex != 0;
  return engine::describeFontFace(layout.glyphs[0].face);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: " << argv[0] << " CHARACTERS_FILE FAMILY...\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "error: cannot read " << argv[1] << "\n";
    return 2;
  }
  std::u32string characters = engine::text::decodeUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
  engine::FontLocator::setShared(std::make_unique<engine::native::FontconfigLocator>());

  for (int a = 2; a < argc; ++a) {
    std::string family = argv[a];
    int rank = 0;
    for (const engine::FontFile& font : engine::FontLocator::shared().fontsFor(family))
      std::printf("font\t%s\t%d\t%s\t%d\n", family.c_str(), rank++, font.path.c_str(), font.index);
    bool hasGlyph = false;
    const engine::FontFaceInfo* primary = faceOf(family, kUnmapped, &hasGlyph);
    if (!primary || hasGlyph) {
      std::cerr << "error: no usable font for '" << family << "' (install fonts-wqy-microhei)\n";
      return 1;
    }
    std::printf("primary\t%s\t%s\t%d\n", family.c_str(), primary->file.c_str(), primary->index);
    for (char32_t c : characters) {
      if (c == '\n' || c == '\r') continue;
      const engine::FontFaceInfo* face = faceOf(family, c, &hasGlyph);
      if (face && hasGlyph) {
        std::printf("char\t%s\t%u\t%s\t%d\n", family.c_str(), static_cast<unsigned>(c), face->file.c_str(), face->index);
      } else {
        std::printf("char\t%s\t%u\t-\t0\n", family.c_str(), static_cast<unsigned>(c));
      }
    }
  }
  return 0;
}

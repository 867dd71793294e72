/*
 * Places text as glyphs on lines, then paints such a layout into an RGBA bitmap. layoutText
 * decodes the string, measures each character through FontLibrary, wraps paragraphs and aligns the
 * lines in a box, with y growing downward from the top. rasterizeText takes that result and a
 * pixel scale and blends the glyph shapes, outline pass first. Both clamp font size and outline
 * width alike, so they must be given the same style.
 */
#include "engine/text/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "text/FontLibrary.h"
#include "text/Utf8.h"

#include FT_GLYPH_H
#include FT_STROKER_H

namespace engine {
namespace {

using text::FontLibrary;

// Guards against hostile or runaway strings: nothing the game shows comes near.
constexpr std::size_t kMaxCharacters = 20000;
constexpr float kMaxFontSize = 2000;
// Longest bitmap side in pixels. Larger text is painted at a lower scale instead of being cut off.
constexpr int kMaxBitmapSide = 4096;

// These characters may hang past the wrap width, are left out of a line's width at its end, do not
// affect its height and are skipped when painting.
bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// A line may break beside these characters without a space. Hangul (0xAC00 to 0xD7AF) is among
// them, so Korean can break inside a word.
bool isCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Punctuation that must not start a line ("，" at the head of a line reads as
// a mistake) or end one (an opening bracket).
bool forbidsBreakBefore(char32_t c) {
  static const std::u32string kClosing = U"，。、！？；：）》」』】〕〉…％,.!?;:)]}%";
  return kClosing.find(c) != std::u32string::npos;
}
bool forbidsBreakAfter(char32_t c) {
  static const std::u32string kOpening = U"（《「『【〔〈([{";
  return kOpening.find(c) != std::u32string::npos;
}

// The punctuation bans win over the rest. A break may follow a run of spaces but not precede or
// split it, so the spaces stay on the upper line. Otherwise one CJK neighbour is enough, and Latin
// words hold together.
bool canBreakBetween(char32_t before, char32_t after) {
  if (forbidsBreakBefore(after) || forbidsBreakAfter(before)) return false;
  if (isSpace(before)) return !isSpace(after);
  if (isSpace(after)) return false;
  return isCjk(before) || isCjk(after);
}

// Half-open: end is one past the last glyph, and begin == end is an empty line.
struct LineRange {
  std::size_t begin = 0, end = 0;  // glyphs of the paragraph
};

// Splits one paragraph into lines no wider than width (when width > 0).
std::vector<LineRange> wrapParagraph(const std::vector<PlacedGlyph>& glyphs, float width) {
  std::vector<LineRange> lines;
  std::size_t start = 0;
  std::size_t lastBreak = 0;  // 0: no break opportunity inside the current line yet
  float pen = 0;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const PlacedGlyph& g = glyphs[i];
    if (i > start && canBreakBetween(glyphs[i - 1].character, g.character)) lastBreak = i;
    // A space does not overflow, and neither does the first glyph of a line, so a glyph wider than
    // the box still gets a line and the loop moves on. The small tolerance absorbs rounding in the
    // summed advances.
    bool overflows = width > 0 && i > start && !isSpace(g.character) && pen + g.advance > width + 1e-3f;
    if (overflows) {
      // With no break opportunity the word is split right before glyph i.
      std::size_t at = lastBreak > start ? lastBreak : i;
      lines.push_back({start, at});
      start = at;
      lastBreak = 0;
      pen = 0;
      // Glyphs between the break and i move to the new line and are counted again. With width 5
      // and advances of 1, "abc defg" overflows at e (i = 5) and breaks at 4, so pen restarts at 1
      // for the d.
      for (std::size_t k = start; k < i; ++k) pen += glyphs[k].advance;
    }
    pen += g.advance;
  }
  // Runs for an empty paragraph too and yields one empty line, which is how blank lines get their
  // height.
  lines.push_back({start, glyphs.size()});
  return lines;
}

float widthWithoutTrailingSpaces(const std::vector<PlacedGlyph>& glyphs, LineRange range) {
  std::size_t end = range.end;
  while (end > range.begin && isSpace(glyphs[end - 1].character)) --end;
  float width = 0;
  for (std::size_t k = range.begin; k < end; ++k) width += glyphs[k].advance;
  return width;
}

}  // namespace

TextLayout layoutText(const std::string& utf8, const TextStyle& style) {
  FontLibrary& fonts = FontLibrary::shared();
  // Non-finite values become 0 first, because NaN would slip through std::clamp. An infinite size
  // therefore counts as 0, not as the maximum.
  float fontSize = std::clamp(std::isfinite(style.fontSize) ? style.fontSize : 0.0f, 0.0f, kMaxFontSize);
  float outline = std::clamp(std::isfinite(style.outlineWidth) ? style.outlineWidth : 0.0f, 0.0f, fontSize);
  float boxWidthFixed = std::isfinite(style.dimensions.width) ? std::max(0.0f, style.dimensions.width) : 0.0f;
  float boxHeightFixed = std::isfinite(style.dimensions.height) ? std::max(0.0f, style.dimensions.height) : 0.0f;

  std::u32string characters = text::decodeUtf8(utf8);
  if (characters.size() > kMaxCharacters) characters.resize(kMaxCharacters);

  struct PendingLine {
    std::vector<PlacedGlyph> glyphs;
    float width = 0;
  };
  std::vector<PendingLine> pending;
  std::vector<PlacedGlyph> paragraph;
  auto flushParagraph = [&] {
    for (LineRange range : wrapParagraph(paragraph, boxWidthFixed)) {
      PendingLine line;
      line.width = widthWithoutTrailingSpaces(paragraph, range);
      line.glyphs.assign(paragraph.begin() + static_cast<std::ptrdiff_t>(range.begin),
                         paragraph.begin() + static_cast<std::ptrdiff_t>(range.end));
      pending.push_back(std::move(line));
    }
    paragraph.clear();
  };
  for (char32_t c : characters) {
    if (c == U'\n') {
      flushParagraph();
      continue;
    }
    if (c < 0x20 && c != U'\t') continue;  // carriage returns and other controls take no room
    PlacedGlyph g;
    g.character = c;
    // A tab takes the width of one space but keeps its own character in the glyph.
    char32_t drawn = c == U'\t' ? U' ' : c;
    g.face = fonts.faceFor(style.fontName, drawn);
    g.glyphIndex = fonts.glyphIndex(g.face, drawn);
    g.advance = fonts.advance(g.face, g.glyphIndex) * fontSize;
    paragraph.push_back(g);
  }
  // The last paragraph has no newline to flush it. So "a\n" gives two lines, the second empty, and
  // an empty string gives one.
  flushParagraph();

  TextLayout layout;
  float widest = 0;
  for (const PendingLine& line : pending) widest = std::max(widest, line.width);
  float boxWidth = boxWidthFixed > 0 ? boxWidthFixed : widest;

  int primary = fonts.primaryFace(style.fontName);
  float top = 0;
  for (const PendingLine& pendingLine : pending) {
    // A line is as tall as the tallest face it uses, so a Chinese line set in
    // a Latin font name gets the CJK font's height.
    std::unordered_set<int> used;
    for (const PlacedGlyph& g : pendingLine.glyphs)
      if (!isSpace(g.character)) used.insert(g.face);
    if (used.empty()) used.insert(primary);
    float ascender = 0, descender = 0, height = 0;
    for (int face : used) {
      text::FaceMetrics m = fonts.metrics(face);
      ascender = std::max(ascender, m.ascender * fontSize);
      descender = std::max(descender, m.descender * fontSize);
      height = std::max(height, m.lineHeight * fontSize);
    }
    // A font's line height can be less than its ascender plus descender: at size 20, fractions
    // 0.9, 0.3 and 1.0 give 18 + 6 = 24 against 20, and 24 is used so that neighbouring lines do
    // not overlap.
    height = std::max(height, ascender + descender);

    TextLine line;
    line.top = top;
    line.height = height;
    line.baseline = top + ascender;
    line.width = pendingLine.width;
    line.firstGlyph = layout.glyphs.size();
    line.glyphCount = pendingLine.glyphs.size();
    float x = 0;
    switch (style.hAlign) {
      case TextHAlignment::Left: x = 0; break;
      // Negative when a single glyph is wider than the fixed box; it then hangs over both sides
      // equally.
      case TextHAlignment::Center: x = (boxWidth - line.width) / 2; break;
      case TextHAlignment::Right: x = boxWidth - line.width; break;
    }
    for (PlacedGlyph g : pendingLine.glyphs) {
      g.origin = Vec2(x, line.baseline);
      x += g.advance;
      layout.glyphs.push_back(g);
    }
    layout.lines.push_back(line);
    top += height;
  }
  float textHeight = top;
  float boxHeight = boxHeightFixed > 0 ? boxHeightFixed : textHeight;
  float shiftY = 0;
  switch (style.vAlign) {
    case TextVAlignment::Top: shiftY = 0; break;
    // Text taller than a fixed box is kept whole: 100 of text in a box of 60 moves up by 20 and
    // sticks out equally above and below.
    case TextVAlignment::Center: shiftY = (boxHeight - textHeight) / 2; break;
    case TextVAlignment::Bottom: shiftY = boxHeight - textHeight; break;
  }
  for (TextLine& line : layout.lines) {
    // The outline is added once here and twice to the size below, which leaves an equal margin on
    // all four sides.
    line.top += shiftY + outline;
    line.baseline += shiftY + outline;
  }
  for (PlacedGlyph& g : layout.glyphs) g.origin = Vec2(g.origin.x + outline, g.origin.y + shiftY + outline);
  bool empty = characters.empty();
  // Empty text without a fixed box has no size, though it still holds one empty line. If one side
  // is fixed, the other comes from the measured text.
  layout.size = empty && boxWidthFixed == 0 && boxHeightFixed == 0
                    ? Size()
                    : Size(boxWidth + 2 * outline, boxHeight + 2 * outline);
  return layout;
}

const FontFaceInfo* describeFontFace(int face) { return FontLibrary::shared().info(face); }

namespace {

// std::lround of a value in [0, 255], without the call: in double, adding a
// half to a float is exact, so truncating rounds halves away from zero too.
inline std::uint8_t roundedByte(float value) {
  return static_cast<std::uint8_t>(static_cast<double>(std::clamp(value, 0.0f, 255.0f)) + 0.5);
}

// Straight-alpha "over": coverage scales the colour's alpha.
void blendPixel(std::uint8_t* px, Color4B color, unsigned coverage) {
  float sa = static_cast<float>(color.a) * static_cast<float>(coverage) / (255.0f * 255.0f);
  if (sa <= 0) return;
  if (px[3] == 0) {
    // Over nothing the colour is the source's: the general sum below gives
    // it back within a float's error, which rounding removes.
    px[0] = color.r;
    px[1] = color.g;
    px[2] = color.b;
    px[3] = roundedByte(sa * 255.0f);
    return;
  }
  float da = static_cast<float>(px[3]) / 255.0f;
  // Channels are not premultiplied, so the weighted sum is divided by the combined alpha, which is
  // above 0 because sa is. A channel of 200 at sa 0.5 over an opaque 100 gives (100 + 50) / 1 =
  // 150.
  float oa = sa + da * (1 - sa);
  const std::uint8_t source[3] = {color.r, color.g, color.b};
  for (int k = 0; k < 3; ++k) {
    px[k] = roundedByte((static_cast<float>(source[k]) * sa + static_cast<float>(px[k]) * da * (1 - sa)) / oa);
  }
  px[3] = roundedByte(oa * 255.0f);
}

// left and top may be negative or past the edge; pixels outside the image are dropped one by one.
void blendBitmap(Image& image, const FT_Bitmap& bitmap, int left, int top, Color4B color) {
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || !bitmap.buffer) return;
  int rows = static_cast<int>(bitmap.rows), cols = static_cast<int>(bitmap.width);
  int pitch = bitmap.pitch;
  for (int r = 0; r < rows; ++r) {
    int y = top + r;
    if (y < 0 || y >= image.height) continue;
    // A negative pitch stores the rows bottom up.
    const unsigned char* row = pitch >= 0 ? bitmap.buffer + r * pitch : bitmap.buffer + (rows - 1 - r) * -pitch;
    for (int c = 0; c < cols; ++c) {
      int x = left + c;
      if (x < 0 || x >= image.width || row[c] == 0) continue;
      blendPixel(&image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4], color, row[c]);
    }
  }
}

}  // namespace

Image rasterizeText(const TextLayout& layout, const TextStyle& style, Color4B textColor, Color4B outlineColor,
                    float pixelsPerUnit) {
  Image image;
  if (!(pixelsPerUnit > 0) || layout.size.width <= 0 || layout.size.height <= 0) return image;
  // A layout 8192 wide asked for at scale 2 is painted at 4096 / 8192 = 0.5.
  float scale = std::min({pixelsPerUnit, kMaxBitmapSide / layout.size.width, kMaxBitmapSide / layout.size.height});
  // Subtracting a little before rounding up keeps float noise from adding a pixel: 101.00001 gives
  // 101, not 102.
  image.width = std::max(1, static_cast<int>(std::ceil(layout.size.width * scale - 1e-3f)));
  image.height = std::max(1, static_cast<int>(std::ceil(layout.size.height * scale - 1e-3f)));
  image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);

  FontLibrary& fonts = FontLibrary::shared();
  float fontSize = std::clamp(std::isfinite(style.fontSize) ? style.fontSize : 0.0f, 0.0f, kMaxFontSize);
  float pixelSize = fontSize * scale;
  if (pixelSize < 1 || !fonts.freetype()) return image;
  float outline = std::clamp(std::isfinite(style.outlineWidth) ? style.outlineWidth : 0.0f, 0.0f, fontSize);

  FT_Stroker stroker = nullptr;
  // The radius is in 1/64 pixel: an outline of 1.5 at scale 2 is 3 pixels, or 192. If no stroker
  // can be made, only the fill is drawn.
  if (outline > 0 && FT_Stroker_New(fonts.freetype(), &stroker) == 0)
    FT_Stroker_Set(stroker, static_cast<FT_Fixed>(std::lround(outline * scale * 64)), FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);

  // Faces are shared and keep the size set by an earlier call, so each is sized again at its first
  // use here. Both passes share this set.
  std::unordered_set<int> sized;
  auto drawPass = [&](bool strokePass, Color4B color) {
    for (const PlacedGlyph& g : layout.glyphs) {
      // Index 0 is the font's missing glyph. It keeps its advance from the layout, so it leaves a
      // gap.
      if (g.glyphIndex == 0 || isSpace(g.character)) continue;
      FT_Face face = fonts.ftFace(g.face);
      if (!face) continue;
      if (sized.insert(g.face).second &&
          FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(pixelSize * 64)), 72, 72) != 0)
        continue;
      // Hinting would snap shapes to the pixel grid and work against the sub-pixel shift below,
      // and embedded bitmaps could not be stroked.
      if (FT_Load_Glyph(face, g.glyphIndex, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) continue;
      FT_Glyph glyph = nullptr;
      // The glyph is a copy that belongs to this loop, so each way out from here has to release
      // it.
      if (FT_Get_Glyph(face->glyph, &glyph) != 0) continue;
      if (strokePass) {
        if (glyph->format != FT_GLYPH_FORMAT_OUTLINE || FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1) != 0) {
          FT_Done_Glyph(glyph);
          continue;
        }
      }
      float px = g.origin.x * scale, py = g.origin.y * scale;
      // A pen at x = 10.25 becomes whole pixel 10 and a shift of 16/64.
      float ix = std::floor(px), iy = std::floor(py);
      // The sub-pixel rest of the pen position moves the outline before it is
      // rendered (FreeType's y points up, the bitmap's down).
      FT_Vector shift{static_cast<FT_Pos>(std::lround((px - ix) * 64)), static_cast<FT_Pos>(-std::lround((py - iy) * 64))};
      // On success the bitmap glyph replaces the outline one and frees it; on failure glyph is
      // unchanged. One release below fits both cases.
      if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, &shift, 1) == 0) {
        auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        blendBitmap(image, bitmapGlyph->bitmap, static_cast<int>(ix) + bitmapGlyph->left,
                    static_cast<int>(iy) - bitmapGlyph->top, color);
      }
      FT_Done_Glyph(glyph);
    }
  };
  // Stroking the whole text before filling it keeps one letter's outline from covering its
  // neighbour.
  if (stroker) drawPass(true, outlineColor);
  drawPass(false, textColor);
  if (stroker) FT_Stroker_Done(stroker);
  return image;
}

}  // namespace engine

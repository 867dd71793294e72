/*
 * Shows a string as one textured quad, built in two stages. Changes that affect geometry go
 * through relayout, which measures at once and marks the bitmap stale; colour changes only mark it
 * stale. The bitmap is painted in draw, where the device scale is known, and kept until text,
 * style, colour or scale changes.
 */
#include "engine/text/Label.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

Label::Label() { anchorPoint = Vec2(0.5f, 0.5f); }

Label::~Label() = default;

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
  auto* label = new Label();
  label->init();
  label->text = text;
  label->style.fontName = fontName;
  label->style.fontSize = fontSize;
  label->style.dimensions = dimensions;
  label->style.hAlign = hAlign;
  label->style.vAlign = vAlign;
  label->relayout();
  return autoreleased(label);
}

// The content size is up to date as soon as this returns, before any draw. Style fields must be
// set first, since the layout reads them here.
void Label::relayout() {
  layout = layoutText(text, style);
  setContentSize(layout.size);
  bitmapStale = true;
}

void Label::setString(const std::string& value) {
  if (value == text) return;
  text = value;
  relayout();
}

void Label::setTextColor(const Color4B& color) {
  if (color == textColor) return;
  textColor = color;
  bitmapStale = true;
}

void Label::enableOutline(const Color4B& color, int width) {
  // The width is part of the layout's size, so a new width needs a relayout while a new colour
  // only needs a repaint. Zero or less turns the outline off.
  float newWidth = width > 0 ? static_cast<float>(width) : 0.0f;
  bool colourChanged = !(color == outlineColor);
  outlineColor = color;
  if (newWidth != style.outlineWidth) {
    style.outlineWidth = newWidth;
    relayout();
  } else if (colourChanged) {
    bitmapStale = true;
  }
}

void Label::setDimensions(float width, float height) {
  // Clamping before the comparison makes -5 equal to 0, so it causes no relayout. With 0 as first
  // argument, std::max also turns NaN into 0.
  Size dimensions(std::max(0.0f, width), std::max(0.0f, height));
  if (dimensions == style.dimensions) return;
  style.dimensions = dimensions;
  relayout();
}

void Label::setAlignment(TextHAlignment hAlign) { setAlignment(hAlign, style.vAlign); }

void Label::setAlignment(TextHAlignment hAlign, TextVAlignment vAlign) {
  if (hAlign == style.hAlign && vAlign == style.vAlign) return;
  style.hAlign = hAlign;
  style.vAlign = vAlign;
  relayout();
}

void Label::setSystemFontName(const std::string& fontName) {
  if (fontName == style.fontName) return;
  style.fontName = fontName;
  relayout();
}

void Label::setSystemFontSize(float fontSize) {
  if (fontSize == style.fontSize) return;
  style.fontSize = fontSize;
  relayout();
}

void Label::draw(Renderer& renderer, const Affine& transform, std::uint8_t drawnOpacity) {
  float scale = renderer.pixelsPerUnit();
  // Written as !(scale > 0) so that NaN is refused too.
  if (!(scale > 0) || drawnOpacity == 0 || layout.size.width <= 0 || layout.size.height <= 0) return;
  if (bitmapStale || scale != bitmapScale || !texture) {
    Image image = rasterizeText(layout, style, textColor, outlineColor, scale);
    if (texture)
      texture->replacePixels(std::move(image));
    else
      texture = Texture::createFromImage(std::move(image));
    bitmapStale = false;
    bitmapScale = scale;
  }
  if (texture->width() <= 0 || texture->height() <= 0) return;
  // The bitmap is whole pixels, a little larger than size × scale; map it at
  // its exact scale from the top-left corner so no glyph is stretched.
  float shownScale = std::min({scale, texture->width() / layout.size.width, texture->height() / layout.size.height});
  // A layout 10.3 wide at scale 2 has a 21-pixel bitmap; 21 / 10.3 is above 2, so 2 is used and
  // the quad is 10.5 wide. For a bitmap painted below the requested scale the ratio is smaller and
  // wins.
  float width = static_cast<float>(texture->width()) / shownScale;
  float height = static_cast<float>(texture->height()) / shownScale;
  float top = layout.size.height;
  // The quad hangs from the layout's top edge, so the rounded-up part of a pixel spills out at the
  // bottom and right.
  Vec2 corners[4] = {transform.apply(Vec2(0, top - height)), transform.apply(Vec2(width, top - height)),
                     transform.apply(Vec2(width, top)), transform.apply(Vec2(0, top))};
  Rect all(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
  renderer.drawQuad(texture.get(), corners, all, Color4B{color.r, color.g, color.b, drawnOpacity});
}

}  // namespace engine

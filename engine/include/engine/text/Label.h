#pragma once
// A line or block of text in a system font (see TextLayout.h for how the font
// name is resolved and how lines wrap).
//
// - The content size is the measured text (or the fixed box), in design
//   units, updated at once by every change of text, font, size, dimensions or
//   outline. The default anchor is the centre.
// - The bitmap is made only when the label is first drawn after a change, at
//   the renderer's pixels per design unit, so text stays crisp on any window
//   and a renderer without pixels (headless) never pays for it.
// - The text colour (default opaque white) and the outline colour are part of
//   the bitmap; the node's colour and drawn opacity multiply it as for any node.

#include <string>

#include "engine/base/Ref.h"
#include "engine/node/Node.h"
#include "engine/text/TextLayout.h"

namespace engine {

class Texture;

class Label : public Node {
 public:
  // Auto-released. dimensions: width 0 = no wrapping; height 0 = automatic.
  static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                     const Size& dimensions = Size(),
                                     TextHAlignment hAlign = TextHAlignment::Left,
                                     TextVAlignment vAlign = TextVAlignment::Top);
  ~Label() override;

  void setString(const std::string& text);  // UTF-8, "\n" breaks lines
  const std::string& getString() const { return text; }
  void setTextColor(const Color4B& color);
  const Color4B& getTextColor() const { return textColor; }
  // A border of `width` design units in `color` around every glyph; the
  // content size grows by the width on each side. width <= 0 removes it.
  void enableOutline(const Color4B& color, int width);
  // width 0 = no wrapping; height 0 = as tall as the text.
  void setDimensions(float width, float height);
  void setAlignment(TextHAlignment hAlign);
  void setAlignment(TextHAlignment hAlign, TextVAlignment vAlign);
  TextHAlignment getHorizontalAlignment() const { return style.hAlign; }
  void setSystemFontName(const std::string& fontName);
  const std::string& getSystemFontName() const { return style.fontName; }
  void setSystemFontSize(float fontSize);
  float getSystemFontSize() const { return style.fontSize; }

  // Where every glyph sits (measurement, tests, the runner).
  const TextLayout& getLayout() const { return layout; }
  std::size_t getLineCount() const { return layout.lines.size(); }
  // The bitmap of the last draw; nullptr before the first draw.
  Texture* getTexture() const { return texture.get(); }

  void draw(Renderer& renderer, const Affine& transform, std::uint8_t drawnOpacity) override;

 protected:
  Label();

 private:
  void relayout();

  std::string text;
  TextStyle style;
  Color4B textColor;
  Color4B outlineColor;
  TextLayout layout;
  RefPtr<Texture> texture;
  bool bitmapStale = true;
  float bitmapScale = 0;  // pixels per design unit of the current bitmap
};

}  // namespace engine

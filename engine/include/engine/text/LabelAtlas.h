#pragma once
// A digit-atlas label: text drawn from a picture of equally sized glyph cells.
//
// - Cell k of the picture is at column k % (picture width / itemWidth), row
//   k / that, counted from the top-left; character c shows cell
//   c - startCharMap. A character without a cell keeps its place but draws
//   nothing.
// - The content size is (characters × itemWidth) by itemHeight, in design
//   units (one picture pixel each). The default anchor is the bottom-left
//   corner.
// - A missing or unreadable picture gives one log line and a label that
//   keeps its size but draws nothing.

#include <cstddef>
#include <optional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/node/Node.h"

namespace engine {

class Texture;

class LabelAtlas : public Node {
 public:
  // Auto-released. startCharMap is the character code of cell 0 (e.g. '0').
  static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                            int startCharMap);
  ~LabelAtlas() override;

  void setString(const std::string& text);  // UTF-8; one cell per character
  const std::string& getString() const { return text; }

  // The cell (picture pixels, y down from the top) that character `index` of
  // the text shows; nothing when the character has no cell or there is no
  // picture.
  std::optional<Rect> getGlyphRect(std::size_t index) const;

  void draw(Renderer& renderer, const Affine& transform, std::uint8_t drawnOpacity) override;

 protected:
  LabelAtlas() = default;

 private:
  std::string text;
  std::u32string characters;
  RefPtr<Texture> texture;
  int itemWidth = 0, itemHeight = 0;
  int startCharMap = 0;
};

}  // namespace engine

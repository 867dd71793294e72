#pragma once
// Texture atlases in the libgdx text format that skeletons ship with.
// Internal to the engine.
//
// Pages are separated by blank lines; a page starts with its image file name
// and "key: value" lines (size, format, filter, repeat), followed by regions:
// a name line, then "key: value" lines (rotate, xy, size, orig, offset, index;
// the newer bounds and offsets forms are read too). Page pixel coordinates run
// from the top-left corner, y down; "offset" counts from the bottom-left of
// the original picture, y up.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace engine::spine {

struct AtlasPage {
  std::string file;  // relative to the atlas's folder
  int width = 0, height = 0;  // 0 when the atlas does not say
};

struct AtlasRegion {
  std::string name;
  int page = 0;
  float x = 0, y = 0;                  // top-left corner in the page, pixels
  float width = 0, height = 0;         // the packed picture, as it shows (before any rotation in the page)
  float originalWidth = 0, originalHeight = 0;  // before blank borders were stripped
  float offsetX = 0, offsetY = 0;      // where the packed picture sits in the original, from its bottom-left
  int degrees = 0;                     // 0, 90, 180 or 270: turned counter-clockwise in the page
};

struct Atlas {
  std::vector<AtlasPage> pages;
  std::vector<AtlasRegion> regions;
  const AtlasRegion* findRegion(const std::string& name) const;
};

// Nothing (and *error set, naming the line) when the text is not an atlas.
// The largest atlas file read: the game's own is under 1 KB, so anything past
// this is damage, refused before it is read into memory.
constexpr std::size_t kLargestAtlasFile = 4 * 1024 * 1024;

std::optional<Atlas> parseAtlas(const std::string& text, std::string* error = nullptr);

}  // namespace engine::spine

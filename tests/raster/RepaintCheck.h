#pragma once
// What a repaint of only the changed rectangles must leave: inside them the
// pixels a full repaint gives, outside them nothing written; and the full
// repaint itself.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/director/Director.h"
#include "engine/raster/FrameFit.h"
#include "engine/raster/RasterRenderer.h"

namespace raster_test {

// No picture the tests draw has this colour, so a pixel that still holds it
// was never written.
constexpr std::uint32_t kUntouched = 0x12345678u;

inline bool inside(const std::vector<engine::raster::PixelRect>& rects, int x, int y) {
  for (const engine::raster::PixelRect& r : rects) {
    if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) return true;
  }
  return false;
}

struct RepaintFaults {
  std::size_t wrongInside = 0;     // pixels in the changed rectangles unlike the full repaint's
  std::size_t writtenOutside = 0;  // pixels outside them no longer kUntouched
};

// The director's picture as a full repaint by a renderer of its own draws it.
inline std::vector<std::uint32_t> fullRepaint(int width, int height) {
  engine::raster::RasterRenderer reference;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  engine::raster::drawDirectorFrame(engine::Director::getInstance(), reference,
                                    engine::raster::PixelTarget{pixels.data(), width, height, width}, true);
  return pixels;
}

// shown(x, y): the pixel the repaint left; expected: a full repaint, row by row.
template <class Shown>
RepaintFaults repaintFaults(const std::vector<engine::raster::PixelRect>& changed, int width, int height, Shown shown,
                            const std::vector<std::uint32_t>& expected) {
  RepaintFaults faults;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t p = shown(x, y);
      if (inside(changed, x, y)) {
        faults.wrongInside += p != expected[static_cast<std::size_t>(y) * width + x];
      } else {
        faults.writtenOutside += p != kUntouched;
      }
    }
  }
  return faults;
}

}  // namespace raster_test

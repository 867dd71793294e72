// The painter in the browser's worker, a program of its own (painter.wasm,
// no runtime around it): it paints the frames the game sends as messages
// (FrameMessage) and hands back the repainted rectangles as canvas bytes.
// The worker's script calls these in turn for each message:
//
//   painter_message(words)   room for the next message's words; write them there
//   painter_paint(words)     paints it: the number of rectangles, or -1 for a
//                            message it cannot trust (it then paints no more)
//   painter_rects()          [x, y, w, h] for each rectangle painted
//   painter_pixels()         their RGBA bytes, one rectangle after another

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../CanvasPixels.h"
#include "engine/raster/FrameMessage.h"

namespace {

struct Painter {
  engine::raster::FrameMessagePainter painter;
  std::vector<std::uint32_t> message;
  std::vector<int> rects;
  std::vector<std::uint32_t> packed;
  bool failed = false;
};

Painter& painter() {
  static Painter* shared = new Painter();
  return *shared;
}

void pack(Painter& p) {
  const engine::raster::PixelTarget& target = p.painter.target();
  std::size_t total = 0;
  p.rects.clear();
  for (const engine::raster::PixelRect& r : p.painter.painted()) {
    p.rects.insert(p.rects.end(), {r.x, r.y, r.width, r.height});
    total += static_cast<std::size_t>(r.width) * r.height;
  }
  p.packed.resize(total);
  std::uint32_t* to = p.packed.data();
  for (const engine::raster::PixelRect& r : p.painter.painted()) {
    for (int y = r.y; y < r.y + r.height; ++y, to += r.width) {
      engine::web::convertRow(target.pixels + static_cast<std::size_t>(y) * target.pitch + r.x, to, r.width);
    }
  }
}

}  // namespace

extern "C" {

__attribute__((export_name("painter_message"))) std::uint32_t* painter_message(std::size_t words) {
  Painter& p = painter();
  p.message.resize(words);
  return p.message.data();
}

__attribute__((export_name("painter_paint"))) int painter_paint(std::size_t words) {
  Painter& p = painter();
  if (p.failed || words > p.message.size() || !p.painter.paint(p.message.data(), words)) {
    p.failed = true;
    return -1;
  }
  pack(p);
  return static_cast<int>(p.painter.painted().size());
}

__attribute__((export_name("painter_rects"))) const int* painter_rects() { return painter().rects.data(); }

__attribute__((export_name("painter_pixels"))) const std::uint32_t* painter_pixels() {
  return painter().packed.data();
}

}  // extern "C"

/*
 * Keeps a sorted list of cells and draws a bar along each cell side whose neighbour is not in it.
 * The binary searches in draw depend on the order setCells establishes. Setting the same cells
 * again marks no visual change.
 */
#include "board/HoverOutline.h"

#include <algorithm>

#include "engine/render/Renderer.h"

namespace {

constexpr float kCell = 64;
// Inside the cells, so that two groups side by side keep two lines.
constexpr float kThickness = 4;
constexpr engine::Color4B kLine{255, 255, 255, 235};

}  // namespace

HoverOutline* HoverOutline::create() {
  auto* outline = new HoverOutline();
  if (!outline->init()) {
    delete outline;
    return nullptr;
  }
  return engine::autoreleased(outline);
}

void HoverOutline::setCells(std::vector<board::Cell> outlined) {
  // Sorted first, so the same group handed over in another order compares equal below.
  std::sort(outlined.begin(), outlined.end());
  if (outlined == cells) return;
  cells = std::move(outlined);
  markVisualChange();
}

void HoverOutline::draw(engine::Renderer& renderer, const engine::Affine& transform, std::uint8_t drawnOpacity) {
  if (cells.empty() || drawnOpacity == 0) return;
  auto has = [this](int c, int r) { return std::binary_search(cells.begin(), cells.end(), board::Cell{c, r}); };
  auto bar = [&](float x0, float y0, float x1, float y1) {
    engine::Vec2 corners[4] = {transform.apply({x0, y0}), transform.apply({x1, y0}), transform.apply({x1, y1}),
                               transform.apply({x0, y1})};
    engine::Color4B colour = kLine;
    // The product is computed as an int, so it cannot wrap at 255: opacity 128 gives 235 * 128 /
    // 255 = 117.
    colour.a = static_cast<std::uint8_t>(colour.a * drawnOpacity / 255);
    renderer.drawQuad(nullptr, corners, engine::Rect(), colour);
  };
  for (auto [c, r] : cells) {
    float x0 = c * kCell, y0 = r * kCell, x1 = (c + 1) * kCell, y1 = (r + 1) * kCell;
    // With cells (0, 0) and (1, 0), the shared side at x = 64 gets no bar from either.
    if (!has(c - 1, r)) bar(x0, y0, x0 + kThickness, y1);
    if (!has(c + 1, r)) bar(x1 - kThickness, y0, x1, y1);
    if (!has(c, r - 1)) bar(x0, y0, x1, y0 + kThickness);
    if (!has(c, r + 1)) bar(x0, y1 - kThickness, x1, y1);
  }
}

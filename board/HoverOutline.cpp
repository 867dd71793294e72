#include "board/HoverOutline.h"

#include <algorithm>

#include "engine/render/Renderer.h"

namespace {

constexpr float kCell = 64;
// Inside the cells, so that two groups side by side keep two lines.
constexpr float kThickness = 4;
constexpr engine::Color4B kLine{255, 255, 255, 235};

bool onBoard(int column, int row) { return column >= 0 && column < 10 && row >= 0 && row < 10; }

}  // namespace

std::vector<BoardCell> sameColourGroup(const BoardColours& colours, int column, int row) {
  std::vector<BoardCell> group;
  if (!onBoard(column, row) || colours[row][column] == 0) return group;
  int colour = colours[row][column];
  bool seen[10][10] = {};
  std::vector<BoardCell> waiting{{column, row}};
  seen[row][column] = true;
  while (!waiting.empty()) {
    auto [c, r] = waiting.back();
    waiting.pop_back();
    group.push_back({c, r});
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& step : steps) {
      int nc = c + step[0], nr = r + step[1];
      if (onBoard(nc, nr) && !seen[nr][nc] && colours[nr][nc] == colour) {
        seen[nr][nc] = true;
        waiting.push_back({nc, nr});
      }
    }
  }
  std::sort(group.begin(), group.end());
  return group;
}

HoverOutline* HoverOutline::create() {
  auto* outline = new HoverOutline();
  if (!outline->init()) {
    delete outline;
    return nullptr;
  }
  return engine::autoreleased(outline);
}

void HoverOutline::setCells(std::vector<BoardCell> outlined) {
  std::sort(outlined.begin(), outlined.end());
  if (outlined == cells) return;
  cells = std::move(outlined);
  markVisualChange();
}

void HoverOutline::draw(engine::Renderer& renderer, const engine::Affine& transform, std::uint8_t drawnOpacity) {
  if (cells.empty() || drawnOpacity == 0) return;
  auto has = [this](int c, int r) { return std::binary_search(cells.begin(), cells.end(), BoardCell{c, r}); };
  auto bar = [&](float x0, float y0, float x1, float y1) {
    engine::Vec2 corners[4] = {transform.apply({x0, y0}), transform.apply({x1, y0}), transform.apply({x1, y1}),
                               transform.apply({x0, y1})};
    engine::Color4B colour = kLine;
    colour.a = static_cast<std::uint8_t>(colour.a * drawnOpacity / 255);
    renderer.drawQuad(nullptr, corners, engine::Rect(), colour);
  };
  for (auto [c, r] : cells) {
    float x0 = c * kCell, y0 = r * kCell, x1 = (c + 1) * kCell, y1 = (r + 1) * kCell;
    if (!has(c - 1, r)) bar(x0, y0, x0 + kThickness, y1);
    if (!has(c + 1, r)) bar(x1 - kThickness, y0, x1, y1);
    if (!has(c, r - 1)) bar(x0, y0, x1, y0 + kThickness);
    if (!has(c, r + 1)) bar(x0, y1 - kThickness, x1, y1);
  }
}

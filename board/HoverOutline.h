#pragma once
// The outline a desktop player sees around the group under the mouse pointer:
// what a tap there would remove. Hover only (engine/input/Hover.h); touch
// devices never show it, and nothing in play depends on it.

#include <vector>

#include "board/Board.h"
#include "engine/node/Node.h"

// Draws the border of a set of board cells (64 x 64 design units each, cell
// (c, r) from (64c, 64r)): the sides of its cells that no other cell of the
// set shares. Drawn in the parent's coordinates; an empty set draws nothing.
class HoverOutline : public engine::Node {
 public:
  static HoverOutline* create();
  void setCells(std::vector<board::Cell> cells);  // replaces the outlined cells
  const std::vector<board::Cell>& getCells() const { return cells; }
  void draw(engine::Renderer& renderer, const engine::Affine& transform, std::uint8_t drawnOpacity) override;

 protected:
  HoverOutline() = default;

 private:
  std::vector<board::Cell> cells;
};

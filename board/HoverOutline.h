#pragma once
// The outline a desktop player sees around the group under the mouse pointer:
// what a tap there would remove. Hover only (engine/input/Hover.h); touch
// devices never show it, and nothing in play depends on it.

#include <array>
#include <utility>
#include <vector>

#include "engine/node/Node.h"

// Colour codes of a board, [row][column] as boxGrid, row 0 the bottom; 0 = empty.
using BoardColours = std::array<std::array<int, 10>, 10>;
using BoardCell = std::pair<int, int>;  // (column, row)

// The cells of the same colour connected to (column, row) through their
// sides, (column, row) included; empty when that cell is empty or off the board.
std::vector<BoardCell> sameColourGroup(const BoardColours& colours, int column, int row);

// Draws the border of a set of board cells (64 x 64 design units each, cell
// (c, r) from (64c, 64r)): the sides of its cells that no other cell of the
// set shares. Drawn in the parent's coordinates; an empty set draws nothing.
class HoverOutline : public engine::Node {
 public:
  static HoverOutline* create();
  void setCells(std::vector<BoardCell> cells);  // replaces the outlined cells
  const std::vector<BoardCell>& getCells() const { return cells; }
  void draw(engine::Renderer& renderer, const engine::Affine& transform, std::uint8_t drawnOpacity) override;

 protected:
  HoverOutline() = default;

 private:
  std::vector<BoardCell> cells;
};

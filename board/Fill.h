#pragma once
// Filling a new board: three planted clusters (6, 5 and 5 stars), then one
// random star for every cell still empty. The draws, in order, are the
// board: the same generator state gives the same board.

#include <vector>

#include "board/Board.h"
#include "board/Draws.h"

namespace board {

// The sizes of the clusters a new board is planted with, in planting order.
constexpr int kClusterSizes[] = {6, 5, 5};

struct Placement {
  Cell cell;
  int colour = 0;
  auto operator<=>(const Placement&) const = default;
};

// A connected cluster of `stars` stars of one colour in cells that `board`
// leaves empty, in planting order. The start cell keeps two cells from one
// pair of edges; a cluster walled in by the edges and earlier stars plants
// its missing stars as a cluster of their own elsewhere. The board must have
// room for them.
std::vector<Placement> plantCluster(const Board& board, int stars, Draws& draws);

// One star of a random colour for every cell `board` leaves empty, bottom row
// first, left to right.
std::vector<Placement> fillEmptyCells(const Board& board, Draws& draws);

}  // namespace board

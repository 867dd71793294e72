#include "board/Fill.h"

namespace board {

namespace {

// The step in `direction` (0 right, 1 left, 2 up, 3 down), or the cell itself
// when the step would leave the board.
Cell stepFrom(Cell cell, long direction) {
  switch (direction) {
    case 0: if (cell.column < kSize - 1) ++cell.column; break;
    case 1: if (cell.column > 0) --cell.column; break;
    case 2: if (cell.row < kSize - 1) ++cell.row; break;
    default: if (cell.row > 0) --cell.row; break;
  }
  return cell;
}

int randomColour(Draws& draws) { return static_cast<int>(draws.next() % 5) + 1; }

bool hasFreeNeighbour(const Board& board, Cell cell) {
  for (long direction = 0; direction < 4; ++direction) {
    if (!board.holdsStar(stepFrom(cell, direction))) return true;
  }
  return false;
}

void plant(Board& board, int stars, Draws& draws, std::vector<Placement>& planted) {
  // An occupied start cell means a fresh start, all draws anew.
  Cell start{};
  do {
    bool awayFromSides = draws.next() % 2 == 0;
    long first = draws.next();
    long second = draws.next();
    start = awayFromSides ? Cell{static_cast<int>(first % 6) + 2, static_cast<int>(second % 10)}
                          : Cell{static_cast<int>(first % 10), static_cast<int>(second % 6) + 2};
  } while (board.holdsStar(start));

  const int colour = randomColour(draws);
  board.set(start, colour);
  planted.push_back({start, colour});
  std::vector<Cell> cluster{start};

  for (int grown = 1; grown < stars; ++grown) {
    // A cluster that could never grow hands its missing stars to a new one.
    // The check draws nothing, so every other board keeps its draws.
    bool canGrow = false;
    for (Cell cell : cluster) canGrow = canGrow || hasFreeNeighbour(board, cell);
    if (!canGrow) {
      plant(board, stars - grown, draws, planted);
      return;
    }
    Cell next{};
    do {
      Cell picked = cluster[static_cast<unsigned long>(draws.next()) % cluster.size()];
      next = stepFrom(picked, draws.next() % 4);
    } while (board.holdsStar(next));
    board.set(next, colour);
    planted.push_back({next, colour});
    cluster.push_back(next);
  }
}

}  // namespace

std::vector<Placement> plantCluster(const Board& board, int stars, Draws& draws) {
  std::vector<Placement> planted;
  if (stars <= 0 || board.starCount() + stars > kSize * kSize) return planted;
  Board growing = board;
  plant(growing, stars, draws, planted);
  return planted;
}

std::vector<Placement> fillEmptyCells(const Board& board, Draws& draws) {
  std::vector<Placement> filled;
  for (int row = 0; row < kSize; ++row) {
    for (int column = 0; column < kSize; ++column) {
      if (!board.holdsStar({column, row})) filled.push_back({{column, row}, randomColour(draws)});
    }
  }
  return filled;
}

}  // namespace board

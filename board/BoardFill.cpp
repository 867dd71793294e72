// Filling a new board: three planted clusters (6, 5 and 5 stars), then one
// random star for every cell still empty. Every board draws from the C
// library's 48-bit generator, reseeded from the wall clock at each fill, so two
// fills within one second (or a fixed --clock) give the same board.

#include <cstdlib>
#include <vector>

#include "engine/director/Director.h"
#include "engine/time/Clock.h"
#include "stage/GameRunScene.h"

namespace {

struct Cell {
  int column, row;
};

// The step in `direction` (0 right, 1 left, 2 up, 3 down), or the cell itself
// when the step would leave the board.
Cell stepFrom(Cell cell, long direction) {
  switch (direction) {
    case 0: if (cell.column < 9) ++cell.column; break;
    case 1: if (cell.column > 0) --cell.column; break;
    case 2: if (cell.row < 9) ++cell.row; break;
    default: if (cell.row > 0) --cell.row; break;
  }
  return cell;
}

int randomColour() { return static_cast<int>(lrand48() % 5) + 1; }

}  // namespace

void GameRunScene::resetBoxArray() {
  for (auto& row : boxGrid) {
    for (auto& cell : row) cell = nullptr;
  }
}

ColorBox* GameRunScene::placeNewBox(int column, int row, int colour) {
  float top = engine::Director::getInstance().getVisibleSize().height;
  ColorBox* box = ColorBox::create(colour);
  box->setPosition(kCellSize * static_cast<float>(column), top);
  addChild(box, 3);
  boxGrid[row][column] = box;
  return box;
}

void GameRunScene::createBoxes() {
  srand48(engine::wallTime(nullptr));
  if (isMysteryStage) {
    createBouseMession();
    return;
  }
  getPointsWithNumber(6);
  getPointsWithNumber(5);
  getPointsWithNumber(5);
  for (int row = 0; row < kBoardSize; ++row) {
    for (int column = 0; column < kBoardSize; ++column) {
      if (!boxGrid[row][column]) placeNewBox(column, row, randomColour());
    }
  }
}

void GameRunScene::getPointsWithNumber(int n) {
  // Start cells keep two cells from one pair of edges. An occupied start cell
  // means a fresh start, all draws anew (a loop for the design's recursion).
  Cell start{};
  do {
    bool awayFromSides = lrand48() % 2 == 0;
    long first = lrand48();
    long second = lrand48();
    start = awayFromSides ? Cell{static_cast<int>(first % 6) + 2, static_cast<int>(second % 10)}
                          : Cell{static_cast<int>(first % 10), static_cast<int>(second % 6) + 2};
  } while (boxGrid[start.row][start.column]);

  const int colour = randomColour();
  placeNewBox(start.column, start.row, colour);
  std::vector<Cell> cluster{start};

  auto hasFreeNeighbour = [this](Cell cell) {
    for (long direction = 0; direction < 4; ++direction) {
      Cell next = stepFrom(cell, direction);
      if (!boxGrid[next.row][next.column]) return true;
    }
    return false;
  };

  for (int grown = 1; grown < n; ++grown) {
    // A cluster walled in by earlier clusters and the edges could never grow:
    // its missing stars start a cluster of their own elsewhere instead. The
    // check draws nothing, so every other board keeps its draws.
    bool canGrow = false;
    for (Cell cell : cluster) canGrow = canGrow || hasFreeNeighbour(cell);
    if (!canGrow) {
      getPointsWithNumber(n - grown);
      return;
    }
    Cell next{};
    do {
      Cell picked = cluster[static_cast<unsigned long>(lrand48()) % cluster.size()];
      next = stepFrom(picked, lrand48() % 4);
    } while (boxGrid[next.row][next.column]);
    placeNewBox(next.column, next.row, colour);
    cluster.push_back(next);
  }
}

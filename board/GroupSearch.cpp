// The connected same-coloured group of a cell, collected depth first, and the
// stars left over when a stage ends.

#include "stage/GameRunScene.h"

// Recurses through getNextBoxWithDirection, so the branch above is finished before the one below
// is tried. The cell must hold a star.
void GameRunScene::getdestroyBox(int column, int row) {
  ColorBox* box = boxGrid[row][column];
  // Marked before the neighbours are tried; otherwise two adjacent stars of one colour would keep
  // calling each other without end.
  box->visited = true;
  addDestroyBox(box, engine::Vec2(static_cast<float>(column), static_cast<float>(row)));
  for (int direction = 1; direction <= 4; ++direction) {
    getNextBoxWithDirection(direction, engine::Vec2(static_cast<float>(column), static_cast<float>(row)),
                            box->getColor());
  }
}

void GameRunScene::getNextBoxWithDirection(int direction, engine::Vec2 cell, int colour) {
  int column = static_cast<int>(cell.x);
  int row = static_cast<int>(cell.y);
  switch (direction) {
    case 1: ++row; break;
    case 2: --row; break;
    case 3: --column; break;
    default: ++column; break;
  }
  if (column < 0 || column >= kBoardSize || row < 0 || row >= kBoardSize) return;
  ColorBox* neighbour = boxGrid[row][column];
  if (!neighbour || neighbour->visited || neighbour->getColor() != colour) return;
  getdestroyBox(column, row);
}

void GameRunScene::addDestroyBox(ColorBox* box, engine::Vec2 cell) {
  destroyBoxes.pushBack(box);
  ++groupSize;
  destroyPoints.push_back(cell);
}

// Finds the marked stars through destroyBoxes, so it has to run before cleanData empties that
// list; a star left marked would be skipped by the next search.
void GameRunScene::cleanBox() {
  for (ColorBox* box : destroyBoxes) box->visited = false;
}

void GameRunScene::cleanData() {
  groupSize = 0;
  destroyBoxes.clear();
  destroyPoints.clear();
}

int GameRunScene::getLostBoxes() {
  for (auto& row : boxGrid) {
    for (auto& cell : row) {
      if (!cell) continue;
      destroyBoxes.pushBack(cell);
      cell = nullptr;
    }
  }
  // Counts the whole list, so it equals the stars left on the board only when the list was empty
  // beforehand.
  leftStarCount = static_cast<int>(destroyBoxes.size());
  return leftStarCount;
}

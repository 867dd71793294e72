// The group being removed, as the scene holds it between a tap and its last
// pop, and the stars left over when a stage ends.

#include "stage/GameRunScene.h"

void GameRunScene::getdestroyBox(int column, int row) {
  for (board::Cell cell : board::groupAt(currentBoard(), {column, row})) {
    addDestroyBox(boxGrid[cell.row][cell.column], cell);
  }
}

void GameRunScene::addDestroyBox(ColorBox* box, board::Cell cell) {
  destroyBoxes.pushBack(box);
  ++groupSize;
  destroyPoints.push_back(cell);
}

void GameRunScene::cleanData() {
  groupSize = 0;
  destroyBoxes.clear();
  destroyPoints.clear();
}

int GameRunScene::getLostBoxes() {
  for (board::Cell cell : board::starsLeft(currentBoard())) {
    destroyBoxes.pushBack(boxGrid[cell.row][cell.column]);
    boxGrid[cell.row][cell.column] = nullptr;
  }
  leftStarCount = static_cast<int>(destroyBoxes.size());
  return leftStarCount;
}

// Filling a new board (board/Fill.h): every board draws from the game's
// generator, reseeded from the wall clock at each fill, so two fills within
// one second (or a fixed --clock) give the same board.

#include <cstdlib>

#include "board/Fill.h"
#include "engine/director/Director.h"
#include "engine/time/Clock.h"
#include "stage/GameRunScene.h"
#include "stage/ZOrder.h"

board::Board GameRunScene::currentBoard() const {
  board::Board::Colours colours{};
  for (int row = 0; row < kBoardSize; ++row) {
    for (int column = 0; column < kBoardSize; ++column) {
      if (const ColorBox* box = boxGrid[row][column]) colours[row][column] = box->getColor();
    }
  }
  return board::Board(colours);
}

void GameRunScene::resetBoxArray() {
  for (auto& row : boxGrid) row.fill(nullptr);
}

ColorBox* GameRunScene::placeNewBox(int column, int row, int colour) {
  float top = engine::Director::getInstance().getVisibleSize().height;
  ColorBox* box = ColorBox::create(colour);
  box->setPosition(kCellSize * static_cast<float>(column), top);
  addChild(box, ZOrder::kStars);
  boxGrid[row][column] = box;
  return box;
}

void GameRunScene::createBoxes() {
  srand48(engine::wallTime(nullptr));
  if (isMysteryStage) {
    createBouseMession();
    return;
  }
  for (int stars : board::kClusterSizes) getPointsWithNumber(stars);
  for (const board::Placement& star : board::fillEmptyCells(currentBoard(), board::gameDraws())) {
    placeNewBox(star.cell.column, star.cell.row, star.colour);
  }
}

void GameRunScene::getPointsWithNumber(int n) {
  for (const board::Placement& star : board::plantCluster(currentBoard(), n, board::gameDraws())) {
    placeNewBox(star.cell.column, star.cell.row, star.colour);
  }
}

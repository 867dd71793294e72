// After a removal: the stars fall to the cells the grid already gives them,
// then empty columns close up from the right. Straight moves at 0.08 s per
// cell; each step waits for its longest move plus a 0.05 s margin.

#include <cmath>

#include "engine/time/Action.h"
#include "stage/BoardTiming.h"
#include "stage/GameRunScene.h"

namespace {

using BoardTiming::kSecondsPerCell;
using BoardTiming::kSettleMargin;

// The distance in cells is taken in single precision and the time in double,
// then back to single, so the durations come out exactly as designed.
float moveSeconds(float from, float to) {
  float cells = std::fabs(from - to) / GameRunScene::kCellSize;
  return static_cast<float>(cells * kSecondsPerCell);
}

float afterLongest(float longest) { return static_cast<float>(longest + kSettleMargin); }

}  // namespace

void GameRunScene::moveBoxOne() {
  float longest = 0;
  for (int row = 0; row < kBoardSize; ++row) {
    for (int column = 0; column < kBoardSize; ++column) {
      ColorBox* box = boxGrid[row][column];
      float restY = kCellSize * static_cast<float>(row);
      if (!box || box->getPositionY() == restY) continue;
      float seconds = moveSeconds(box->getPositionY(), restY);
      box->runAction(engine::MoveTo::create(seconds, engine::Vec2(kCellSize * static_cast<float>(column), restY)));
      if (seconds > longest) longest = seconds;
    }
  }
  scheduleOnce([this](float dt) { moveBoxTwo(dt); }, afterLongest(longest), "moveBoxTwo");
}

void GameRunScene::moveBoxTwo(float) {
  board::ColumnClosing closing = board::closeEmptyColumns(currentBoard(), columnCount);
  const bool moved = closing.columnCount != columnCount;
  board::rearrange(boxGrid, closing.moves);
  columnCount = closing.columnCount;

  float longest = 0;
  if (moved) {
    for (int row = 0; row < kBoardSize; ++row) {
      for (int column = 0; column < kBoardSize; ++column) {
        ColorBox* box = boxGrid[row][column];
        float restX = kCellSize * static_cast<float>(column);
        if (!box || box->getPositionX() == restX) continue;
        float seconds = moveSeconds(box->getPositionX(), restX);
        box->runAction(engine::MoveTo::create(seconds, engine::Vec2(restX, kCellSize * static_cast<float>(row))));
        if (seconds > longest) longest = seconds;
      }
    }
  }
  scheduleOnce([this](float dt) { setPrompt(dt); }, afterLongest(longest), "setPrompt");
}

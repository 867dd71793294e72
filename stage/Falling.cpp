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

// Sends each star not yet at its cell's place there, down (vertical) or to
// the left; the longest time one takes.
float slideToCells(GameRunScene& game, bool vertical) {
  float longest = 0;
  for (int row = 0; row < GameRunScene::kBoardSize; ++row) {
    for (int column = 0; column < GameRunScene::kBoardSize; ++column) {
      ColorBox* box = game.boxGrid[row][column];
      if (!box) continue;
      engine::Vec2 rest(GameRunScene::kCellSize * static_cast<float>(column),
                        GameRunScene::kCellSize * static_cast<float>(row));
      float from = vertical ? box->getPositionY() : box->getPositionX(), to = vertical ? rest.y : rest.x;
      if (from == to) continue;
      float seconds = moveSeconds(from, to);
      box->runAction(engine::MoveTo::create(seconds, rest));
      if (seconds > longest) longest = seconds;
    }
  }
  return longest;
}

}  // namespace

void GameRunScene::moveBoxOne() {
  float longest = slideToCells(*this, true);
  scheduleOnce([this](float dt) { moveBoxTwo(dt); }, afterLongest(longest), "moveBoxTwo");
}

void GameRunScene::moveBoxTwo(float) {
  board::ColumnClosing closing = board::closeEmptyColumns(currentBoard(), columnCount);
  const bool moved = closing.columnCount != columnCount;
  board::rearrange(boxGrid, closing.moves);
  columnCount = closing.columnCount;

  float longest = moved ? slideToCells(*this, false) : 0;
  scheduleOnce([this](float dt) { setPrompt(dt); }, afterLongest(longest), "setPrompt");
}

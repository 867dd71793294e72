// Taps are accepted from the first end-of-turn check, 0.8 s after the drop
// starts, while the top stars are still landing (up to 0.99 s). A removal then
// gives a still-dropping star a new cell while its drop still runs; the fall
// starts after the pops and outlasts the drop, so the star must end in its new
// cell.

#include <gtest/gtest.h>

#include "stage/RunSceneFixture.h"

namespace run_scene_test {
namespace {

class LateLandingTest : public RunSceneTest {};

// The lowest removable pair under a star that is still moving, or false.
bool findPairUnderAMovingStar(GameRunScene* game, int& column, int& row) {
  for (int c = 0; c < 10; ++c) {
    if (!game->boxGrid[9][c] || game->boxGrid[9][c]->getNumberOfRunningActions() == 0) continue;
    for (int r = 0; r < 8; ++r) {
      ColorBox* star = game->boxGrid[r][c];
      ColorBox* above = game->boxGrid[r + 1][c];
      if (star && above && star->getColor() == above->getColor()) {
        column = c;
        row = r;
        return true;
      }
    }
  }
  return false;
}

TEST_F(LateLandingTest, AStarStillDroppingWhenItsColumnFallsEndsInItsNewCell) {
  int tapped = 0;
  for (std::int64_t clock = kFixedClock; clock < kFixedClock + 40 && tapped < 10; ++clock) {
    SCOPED_TRACE(clock);
    engine::Clock::shared().fixWallClock(clock);
    GameRunScene* game = startGame();
    while (!game->touchEnabled) step();
    int column = 0, row = 0;
    if (!findPairUnderAMovingStar(game, column, row)) continue;
    ++tapped;
    tapCell(column, row);
    advance(3.0);
    for (int r = 0; r < 10; ++r) {
      for (int c = 0; c < 10; ++c) {
        if (ColorBox* star = game->boxGrid[r][c]) {
          EXPECT_EQ(star->getPosition(), engine::Vec2(64.0f * c, 64.0f * r)) << "star of cell " << c << "," << r;
        }
      }
    }
  }
  EXPECT_GE(tapped, 5) << "too few boards had a pair under a landing star";
}

}  // namespace
}  // namespace run_scene_test

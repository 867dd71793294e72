// The idle hint: ten seconds after a turn settles, the largest group (the
// first met in scan order on a tie) pulses until a move changes the board.

#include "stage/RunSceneFixture.h"

namespace run_scene_test {
namespace {

// Two groups of four 3s (bottom left, then top right) and a pair of 4s.
const Picture kTie = {"1212123333", "2121212121", "1212121212", "2121212121", "1212121212",
                      "2121212121", "1212121212", "2121214421", "3312121212", "3321212121"};

class IdleHintTest : public RunSceneTest {
 protected:
  static bool pulsing(const ColorBox* box) { return box->getNumberOfRunningActions() > 0; }
};

TEST_F(IdleHintTest, TheFirstLargestGroupPulsesAfterTenSeconds) {
  GameRunScene* game = gameWithBoard(kTie);
  ASSERT_EQ(game->promptBoxes.size(), 4u);
  for (ColorBox* box : {game->boxGrid[0][0], game->boxGrid[0][1], game->boxGrid[1][0], game->boxGrid[1][1]}) {
    EXPECT_TRUE(game->promptBoxes.contains(box)) << "the bottom-left group comes first";
  }
  advance(9.9);
  EXPECT_FALSE(game->promptShowing);
  EXPECT_FALSE(pulsing(game->boxGrid[0][0]));
  advance(0.2);
  EXPECT_TRUE(game->promptShowing);
  for (ColorBox* box : game->promptBoxes) EXPECT_TRUE(pulsing(box));
  EXPECT_FALSE(pulsing(game->boxGrid[9][9])) << "the other group of four";
  advance(1.0);
  EXPECT_NEAR(game->boxGrid[0][0]->getScale(), 0.8f, 0.02f);
}

TEST_F(IdleHintTest, ALoneStarTapLeavesTheHintAlone) {
  GameRunScene* game = gameWithBoard(kTie);
  advance(5);
  tapCell(5, 5);
  advance(5.1);
  EXPECT_TRUE(game->promptShowing) << "the wait was not restarted";
  tapCell(4, 4);
  EXPECT_TRUE(game->promptShowing);
  EXPECT_TRUE(pulsing(game->boxGrid[0][0]));
}

TEST_F(IdleHintTest, ARemovalTakesAShowingHintDown) {
  GameRunScene* game = gameWithBoard(kTie);
  advance(10.5);
  ColorBox* hinted = game->boxGrid[0][0];
  engine::RefPtr<ColorBox> keep(hinted);
  tapCell(6, 2);  // the pair of 4s
  EXPECT_FALSE(game->promptShowing);
  EXPECT_TRUE(game->promptBoxes.empty());
  EXPECT_FALSE(pulsing(hinted));
  EXPECT_EQ(hinted->getScale(), 1.0f);
}

TEST_F(IdleHintTest, ARemovalCancelsAPendingHintAndTheNextTurnArmsANewOne) {
  GameRunScene* game = gameWithBoard(kTie);
  advance(3);
  tapCell(6, 2);
  EXPECT_FALSE(game->isScheduled("doPrompt"));
  EXPECT_TRUE(game->promptBoxes.empty());
  waitFor([game] { return game->touchEnabled; });
  EXPECT_TRUE(game->isScheduled("doPrompt"));
  EXPECT_EQ(game->promptBoxes.size(), 4u);
  advance(10.1);
  EXPECT_TRUE(game->promptShowing);
}

}  // namespace
}  // namespace run_scene_test

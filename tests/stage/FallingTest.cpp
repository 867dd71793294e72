// After the last pop: stars fall at 0.08 s a cell, empty columns close from
// the right in one pass, each step waiting for its longest move + 0.05 s.

#include "stage/RunSceneFixture.h"

namespace run_scene_test {
namespace {

constexpr double kFrame = 1.0 / 60;

class FallingTest : public RunSceneTest {
 protected:
  // Removes the group at a cell; the game time of its last pop.
  double removeGroupAt(GameRunScene* game, int column, int row) {
    tapCell(column, row);
    return waitFor([game] { return game->destroyBoxes.empty(); });
  }
};

TEST_F(FallingTest, StarsFallThreeRowsInAQuarterSecondThenTheBoardIsChecked) {
  // A column of three 3s at the bottom left; everything else without a group.
  GameRunScene* game = gameWithBoard({"1212121212", "2121212121", "1212121212", "2121212121", "1212121212",
                                      "2121212121", "1212121212", "3121212121", "3212121212", "3121212121"});
  ColorBox* top = game->boxGrid[9][0];
  double lastPop = removeGroupAt(game, 0, 0);
  ASSERT_GT(lastPop, 0);
  EXPECT_EQ(game->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(top->getNumberOfRunningActions(), 1u);

  double landed = waitFor([top] { return top->getPositionY() == 64 * 6; });
  EXPECT_NEAR(landed - lastPop, 0.24, kFrame);
  double closing = waitFor([game] { return !game->isScheduled("moveBoxTwo"); });
  EXPECT_NEAR(closing - lastPop, 0.24 + 0.05, kFrame);
  double checked = waitFor([game] { return !game->isScheduled("setPrompt"); });
  EXPECT_NEAR(checked - closing, 0.05, kFrame) << "nothing slid";
  EXPECT_TRUE(game->touchEnabled);
  EXPECT_EQ(game->columnCount, 10);
}

TEST_F(FallingTest, TwoEmptyColumnsCloseInOnePass) {
  // The 5s fill columns 2 and 4 and join over the top of column 3; removing
  // them empties two columns with a full one between them.
  GameRunScene* game = gameWithBoard({"1255521212", "2153521121", "1254512212", "2153521121", "1254512212",
                                      "2153521121", "1254512212", "2153521121", "1254512212", "2153521121"});
  ColorBox* middle = game->boxGrid[0][3];
  ColorBox* right = game->boxGrid[0][9];
  double lastPop = removeGroupAt(game, 2, 0);
  ASSERT_GT(lastPop, 0);
  double closing = waitFor([game] { return !game->isScheduled("moveBoxTwo"); });
  EXPECT_NEAR(closing - lastPop, 0.05, kFrame) << "nothing had to fall";
  EXPECT_EQ(game->columnCount, 8);
  EXPECT_EQ(pictureOf(game), (Picture{"12.21212..", "21321121..", "12412212..", "21321121..", "12412212..",
                                      "21321121..", "12412212..", "21321121..", "12412212..", "21321121.."}));
  EXPECT_EQ(game->boxGrid[0][2], middle);
  EXPECT_EQ(game->boxGrid[0][7], right);

  double middleAt = waitFor([middle] { return middle->getPositionX() == 64 * 2; });
  EXPECT_NEAR(middleAt - closing, 0.08, kFrame) << "one place";
  double rightAt = waitFor([right] { return right->getPositionX() == 64 * 7; });
  EXPECT_NEAR(rightAt - closing, 0.16, kFrame) << "two places";
  double checked = waitFor([game] { return !game->isScheduled("setPrompt"); });
  EXPECT_NEAR(checked - closing, 0.16 + 0.05, kFrame);
}

TEST_F(FallingTest, StarsAlreadyInPlaceGetNoMove) {
  GameRunScene* game = gameWithBoard({"1255521212", "2153521121", "1254512212", "2153521121", "1254512212",
                                      "2153521121", "1254512212", "2153521121", "1254512212", "2153521121"});
  removeGroupAt(game, 2, 0);
  waitFor([game] { return !game->isScheduled("moveBoxTwo"); });
  EXPECT_EQ(game->boxGrid[0][0]->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(game->boxGrid[0][1]->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(game->boxGrid[0][2]->getNumberOfRunningActions(), 1u);
}

}  // namespace
}  // namespace run_scene_test

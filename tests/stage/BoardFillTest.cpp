// New boards: reproducible from the wall clock, always full, and a cluster
// walled in by the others never stalls the fill.

#include "engine/director/Director.h"
#include "stage/RunSceneFixture.h"

namespace run_scene_test {
namespace {

class BoardFillTest : public RunSceneTest {
 protected:
  // A run scene not yet running a stage, on an empty board.
  GameRunScene* emptyBoard() {
    GameRunScene* game = GameRunScene::create();
    scene()->addChild(game);
    return game;
  }
  static int starCount(const GameRunScene* game) {
    int count = 0;
    for (const auto& row : game->boxGrid) {
      for (const ColorBox* box : row) count += box ? 1 : 0;
    }
    return count;
  }
};

struct KnownBoard {
  std::int64_t clock;
  Picture board;
};

// Worked out apart from the game from the generator's recurrence and the
// planting rules; the second clock is a board whose third cluster starts
// walled in by the first two and finishes elsewhere.
const KnownBoard kKnownBoards[] = {
    {1700000000,
     {"5235132332", "4234431524", "4331433251", "3333443411", "1154412122", "3555355514", "1355541153", "2314352215",
      "1124314522", "2114253421"}},
    {1700000113,
     {"4545422245", "5555522312", "4553231321", "5131234353", "1233535522", "1254121334", "1153223323", "3351224511",
      "3241232514", "3251535155"}},
};

TEST_F(BoardFillTest, AFixedClockGivesTheBoardItsDrawsDescribe) {
  for (const KnownBoard& known : kKnownBoards) {
    SCOPED_TRACE(known.clock);
    engine::Clock::shared().fixWallClock(known.clock);
    GameRunScene* game = emptyBoard();
    game->createBoxes();
    EXPECT_EQ(pictureOf(game), known.board);
    game->removeFromParent();
  }
}

TEST_F(BoardFillTest, TwoFillsWithinOneSecondAreEqualAndFull) {
  GameRunScene* first = emptyBoard();
  first->createBoxes();
  advance(0.5);
  GameRunScene* second = emptyBoard();
  second->createBoxes();
  EXPECT_EQ(starCount(first), 100);
  EXPECT_EQ(pictureOf(first), pictureOf(second));
}

TEST_F(BoardFillTest, NewStarsWaitAboveTheScreenInTheirColumns) {
  GameRunScene* game = emptyBoard();
  game->createBoxes();
  float top = engine::Director::getInstance().getVisibleSize().height;
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 10; ++column) {
      ColorBox* box = game->boxGrid[row][column];
      EXPECT_EQ(box->getPosition(), engine::Vec2(64.0f * static_cast<float>(column), top)) << column << "," << row;
      EXPECT_EQ(box->getParent(), game);
      EXPECT_EQ(box->getLocalZOrder(), 3);
    }
  }
}

// Every cell taken but a walled-in start cell (2, 0) and a free corner of
// three at (5, 5), (6, 5), (5, 6). Whichever start the draws pick, the
// cluster of three is placed; from the walled-in cell it goes on elsewhere.
TEST_F(BoardFillTest, AWalledInClusterPlantsItsMissingStarsElsewhere) {
  const Picture walled = {"1111111111", "1111111111", "1111111111", "11111.1111", "11111..111",
                          "1111111111", "1111111111", "1111111111", "1111111111", "11.1111111"};
  int startedWalledIn = 0;
  for (std::int64_t clock = kFixedClock; clock < kFixedClock + 40; ++clock) {
    SCOPED_TRACE(clock);
    GameRunScene* game = emptyBoard();
    setBoard(game, walled);
    srand48(clock);
    game->getPointsWithNumber(3);
    EXPECT_EQ(starCount(game), 96 + 3);
    if (game->boxGrid[0][2]) ++startedWalledIn;
    game->removeFromParent();
  }
  EXPECT_GT(startedWalledIn, 0) << "no draw started in the walled-in cell; pick another board";
}

}  // namespace
}  // namespace run_scene_test

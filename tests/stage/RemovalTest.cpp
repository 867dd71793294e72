// A tap on a group: removed at once from the grid, popped one star every
// 0.06 s, the k-th star earning 10k - 5; lone stars and busy boards ignore taps.

#include <vector>

#include "engine/input/EventDispatcher.h"
#include "engine/text/Label.h"
#include "stage/RunSceneFixture.h"

namespace run_scene_test {
namespace {

// Tolerance for pop times: the clock moves in whole frames, so an event that falls due between two
// frames is seen up to one frame late.
constexpr double kFrame = 1.0 / 60;

// No group anywhere but these: a column of 3s of three at the left, a row of
// five along the top, and a block of thirteen 4s on the right.
const Picture kGroups = {"1233333121", "2121212121", "1212121212", "2121212121", "1212121212",
                         "2121212144", "1212121444", "3121212444", "3212121444", "3121212144"};

class RemovalTest : public RunSceneTest {
 protected:
  // Counts direct children with exactly this z order, not grandchildren; the tests use it with 20
  // to see whether a praise picture was added.
  static int childrenAtZ(GameRunScene* game, int z) {
    int count = 0;
    for (engine::Node* child : game->getChildren()) count += child->getLocalZOrder() == z ? 1 : 0;
    return count;
  }
};

// Names a group by one of its cells, with row 0 at the bottom: {3, 9} is the second 3 of the top
// row's five, and {8, 2} lies inside the block of 4s.
struct GroupCase {
  int column, row;
  int size;
  bool praised;
};

// The total follows from the single pops: the sum of 10k - 5 for k = 1 to n is 5n², so three stars
// earn 5 + 15 + 25 = 45 and thirteen earn 845.
TEST_F(RemovalTest, AGroupPopsOneStarEveryTickAndScoresFiveTimesItsSizeSquared) {
  const GroupCase cases[] = {{0, 0, 3, false}, {3, 9, 5, true}, {8, 2, 13, true}};
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.size);
    GameRunScene* game = gameWithBoard(kGroups);
    ASSERT_TRUE(game->touchEnabled);
    touchDown(cellCentre(c.column, c.row));
    double tapped = now();  // timers set during a frame count from its end
    EXPECT_FALSE(game->touchEnabled);
    EXPECT_EQ(game->destroyBoxes.size(), static_cast<std::size_t>(c.size));
    EXPECT_EQ(childrenAtZ(game, 20), c.praised ? 1 : 0) << "praise picture";
    touchUp(cellCentre(c.column, c.row));

    std::vector<unsigned> scores;
    std::vector<double> popTimes;
    // The 2 s limit ends the loop if pops stop coming; the largest group needs 13 × 0.06 = 0.78 s.
    while (!game->destroyBoxes.empty() && now() < tapped + 2) {
      std::size_t left = game->destroyBoxes.size();
      step();
      // A frame counts as one pop however many stars left in it, so two stars going in the same
      // frame would leave the list short and fail the size check after the loop.
      if (game->destroyBoxes.size() < left) {
        scores.push_back(game->score);
        popTimes.push_back(now() - tapped);
      }
    }
    ASSERT_EQ(scores.size(), static_cast<std::size_t>(c.size));
    for (int k = 1; k <= c.size; ++k) {
      // The game starts at 0 points, so the first star has no earlier entry; star k is at index k
      // - 1 and its predecessor at k - 2.
      unsigned before = k == 1 ? 0 : scores[static_cast<std::size_t>(k - 2)];
      EXPECT_EQ(scores[static_cast<std::size_t>(k - 1)] - before, static_cast<unsigned>(10 * k - 5)) << "star " << k;
      EXPECT_NEAR(popTimes[static_cast<std::size_t>(k - 1)], 0.06 * k, kFrame) << "star " << k;
    }
    EXPECT_EQ(game->score, static_cast<unsigned>(5 * c.size * c.size));
    EXPECT_EQ(game->scoreLabel->getString(), std::to_string(5 * c.size * c.size));
    EXPECT_TRUE(game->isScheduled("moveBoxTwo")) << "the fall starts with the last pop";
  }
}

TEST_F(RemovalTest, TheGridTakesItsFallenStateAtTheTap) {
  GameRunScene* game = gameWithBoard(kGroups);
  // Cell (0, 1) is the middle of the column of 3s, so the group has to be found both upwards and
  // downwards. The seven stars above it move down three rows in the grid.
  tapCell(0, 1);
  EXPECT_EQ(pictureOf(game), (Picture{".233333121", ".121212121", ".212121212", "1121212121", "2212121212",
                                      "1121212144", "2212121444", "1121212444", "2212121444", "1121212144"}));
  // The star now filed under row 0 came from row 3 and is still drawn there, at y = 192, because
  // the fall waits for the last pop.
  EXPECT_EQ(game->boxGrid[0][0]->getPositionY(), 64 * 3) << "the star itself has not moved yet";
}

// The star at (5, 5) is a 2 with 1s on all four sides. The second tap shows that the ignored one
// left no half-found group or lock behind.
TEST_F(RemovalTest, ALoneStarChangesNothingAndTheNextGroupStillGoes) {
  GameRunScene* game = gameWithBoard(kGroups);
  ASSERT_TRUE(game->isScheduled("doPrompt"));
  tapCell(5, 5);
  EXPECT_TRUE(game->touchEnabled);
  EXPECT_EQ(pictureOf(game), kGroups);
  EXPECT_EQ(game->groupSize, 0);
  EXPECT_TRUE(game->destroyBoxes.empty());
  EXPECT_TRUE(game->isScheduled("doPrompt")) << "the hint's wait goes on";
  // The hint still holds the thirteen 4s, the largest group on the board.
  EXPECT_EQ(game->promptBoxes.size(), 13u);

  tapCell(0, 0);
  EXPECT_FALSE(game->touchEnabled);
  EXPECT_EQ(game->destroyBoxes.size(), 3u);
}

TEST_F(RemovalTest, TapsOffTheBoardOrWhileBusyAreLeftAlone) {
  // This has to come before the game is built, which lays itself out on the current view. At this
  // shape the height is fixed, so x = 700 is on the screen but right of the board's 640.
  useScreen(1000, 960);  // wider than the board
  GameRunScene* game = gameWithBoard(kGroups);
  engine::Touch touch;
  // One point to the right of the board, one above it and one left of it. The handler is called
  // directly because its return value is what matters here.
  for (engine::Vec2 off : {engine::Vec2(700, 32), engine::Vec2(320, 700), engine::Vec2(-5, 10)}) {
    touch.location = off;
    EXPECT_TRUE(game->onTouchBegan(&touch, nullptr)) << off.x << "," << off.y;
  }
  EXPECT_TRUE(game->touchEnabled);
  EXPECT_EQ(pictureOf(game), kGroups);

  tapCell(0, 0);
  // This cell belongs to the block of 4s, so on an idle board the tap would take thirteen stars.
  // The two frames of the first tap are shorter than 0.06 s, so its three stars are still waiting.
  touch.location = cellCentre(8, 2);
  EXPECT_FALSE(game->onTouchBegan(&touch, nullptr)) << "a busy board does not claim the tap";
  EXPECT_EQ(game->destroyBoxes.size(), 3u);
}

struct TargetCase {
  const char* what;
  std::uint32_t target;
  int stampAtStar;  // 0: no stamp
};

// With a target of 30 the running scores 5 and 20 fall short and 45 passes at the third star. With
// a target of 5 the first star only equals it, so the stamp comes with the second.
TEST_F(RemovalTest, TheStampComesWithTheStarThatFirstPassesTheTarget) {
  // The column of three earns 5, 20, 45.
  const TargetCase cases[] = {{"passed at the third star", 30, 3},
                              {"passed at the second", 5, 2},
                              {"equal is not passed", 45, 0}};
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameRunScene* game = gameWithBoard(kGroups);
    // Set after the game has begun, since starting a game gives it the first stage's own target.
    game->targetScore = c.target;
    tapCell(0, 0);
    int stampedAt = 0;
    for (int popped = 0; popped < 3;) {
      std::size_t left = game->destroyBoxes.size();
      step();
      // Frames without a pop are skipped, so popped counts stars and not frames.
      if (game->destroyBoxes.size() == left) continue;
      ++popped;
      if (!stampedAt && game->levelClearSprite) stampedAt = popped;
    }
    EXPECT_EQ(stampedAt, c.stampAtStar);
    EXPECT_EQ(game->targetReached, c.stampAtStar != 0);
  }
}

// The praise picture still appears for five stars, so the flag takes away the points and not the
// effects. Half a second covers the five pops, which end at 0.30 s.
TEST_F(RemovalTest, AMysteryStageRemovesWithoutPoints) {
  GameRunScene* game = gameWithBoard(kGroups);
  game->isMysteryStage = true;
  tapCell(3, 9);
  EXPECT_EQ(childrenAtZ(game, 20), 1);
  advance(0.5);
  EXPECT_TRUE(game->destroyBoxes.empty());
  EXPECT_EQ(game->score, 0u);
}

}  // namespace
}  // namespace run_scene_test

// The treasure chest: its chance after removing 7 or 8 and more stars, the
// reward for each range of the draw, the skeleton's 1.3 s and the tip's 1.5 s,
// and a chest beside a bomb and beside the target.
//
// A removal of five or more draws the praise first; then come the chance, the
// skeleton's track, the reward and, for a prop, which one.

#include <string>
#include <vector>

#include "engine/media/SkeletonAnimation.h"
#include "engine/node/Sprite.h"
#include "engine/text/Label.h"
#include "stage/DrawSeeds.h"
#include "stage/RunSceneFixture.h"

namespace run_scene_test {
namespace {

// Six 3s along the top, seven 4s in row 7, eight 5s in row 5; no other group.
const Picture kGroups = {"3333332121", "1212121212", "4444444121", "1212121212", "5555555521",
                         "1212121212", "2121212121", "1212121212", "2121212121", "1212121212"};

// Helpers shared by the chest tests: each test fixes the profile's balances with own(), builds a
// scene on kGroups, then seeds the generator so the draws it cares about are known.
class ChestTest : public RunSceneTest {
 protected:
  static UserInfo* profile() { return UserInfo::sharedUserInfo(); }
  // Looks at direct children of the scene only. The pointers are good only until the chest leaves
  // the scene, so call it again after advancing time.
  static std::vector<engine::SkeletonAnimation*> chests(GameRunScene* game) {
    std::vector<engine::SkeletonAnimation*> found;
    for (engine::Node* child : game->getChildren()) {
      if (auto* chest = dynamic_cast<engine::SkeletonAnimation*>(child)) found.push_back(chest);
    }
    return found;
  }
  // Sets totals rather than adding to them, so a loop can call it per case and expect exact
  // balances. Every test calls it before building its scene.
  void own(int diamonds, int bombs = 0) {
    profile()->changeDiamond(diamonds);
    profile()->changeBomb(bombs);
    profile()->changePaint(0);
    profile()->changeRainBow(0);
  }
};

struct ChanceCase {
  const char* what;
  int column, row;
  // The seven-star and eight-star rows sit either side of their limits: 29 opens and 30 does not
  // for seven stars, 39 and 40 for eight.
  long chanceDraw;  // mod 100
  bool chest;
};

TEST_F(ChestTest, SevenStarsOpenAChestOnDrawsBelow30AndEightOrMoreBelow40) {
  const ChanceCase cases[] = {
      {"six stars never", 0, 9, 0, false},  {"seven at 29", 0, 7, 29, true}, {"seven at 30", 0, 7, 30, false},
      {"eight at 39", 0, 5, 39, true},      {"eight at 40", 0, 5, 40, false},
  };
  for (const ChanceCase& c : cases) {
    SCOPED_TRACE(c.what);
    own(0);
    GameRunScene* game = gameWithBoard(kGroups);
    // d[0] is the praise and d[1] the chance. Seed after the scene is built and just before the
    // tap, since any draw in between would shift these positions.
    srand48(seedWhere(2, [&c](const std::vector<long>& d) { return d[1] % 100 == c.chanceDraw; }));
    tapCell(c.column, c.row);
    // Without this, the rows expecting no chest would also pass if the tap had removed nothing.
    ASSERT_FALSE(game->touchEnabled) << "the group was removed";
    EXPECT_EQ(chests(game).size(), c.chest ? 1u : 0u);
    EXPECT_EQ(game->tipBox->isVisible(), c.chest);
    EXPECT_EQ(game->tipLabel->getString().empty(), !c.chest);
  }
}

struct RewardCase {
  // The rows probe both ends of each range: 50 to 99 gives one diamond, 30 to 49 two, 15 to 29
  // three, 5 to 14 500 points, and 0 to 4 a prop.
  long draw;      // mod 100
  // 0 gives the paint, 1 the rainbow, 2 the bomb.
  long propDraw;  // mod 3, for draws below 5
  int diamonds;
  unsigned points;
  int paints, rainbows, bombs;
  const char* tip;
};

TEST_F(ChestTest, TheDrawDecidesTheRewardAndItsTip) {
  const RewardCase cases[] = {
      {99, 0, 1, 0, 0, 0, 0, "1颗星钻!"},  {50, 0, 1, 0, 0, 0, 0, "1颗星钻!"},  {49, 0, 2, 0, 0, 0, 0, "2颗星钻!"},
      {30, 0, 2, 0, 0, 0, 0, "2颗星钻!"},  {29, 0, 3, 0, 0, 0, 0, "3颗星钻!"},  {15, 0, 3, 0, 0, 0, 0, "3颗星钻!"},
      {14, 0, 0, 500, 0, 0, 0, "500分!"},  {5, 0, 0, 500, 0, 0, 0, "500分!"},   {4, 0, 0, 0, 1, 0, 0, "魔法刷子!"},
      {2, 1, 0, 0, 0, 1, 0, "天旋地转!"},  {0, 2, 0, 0, 0, 0, 1, "魔法炸弹!"},
  };
  for (const RewardCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.draw) + "/" + std::to_string(c.propDraw));
    own(0);
    GameRunScene* game = gameWithBoard(kGroups);
    RecordingBridge::clear();
    // Draws: the skeleton's track, the reward, the prop.
    srand48(seedWhere(3, [&c](const std::vector<long>& d) {
      // getChest() is called directly, so no praise or chance is drawn and the reward is d[1], not
      // d[3] as after a large removal. The third draw matters only for props: the row {2, 1} needs
      // d[1] % 100 == 2 and d[2] % 3 == 1.
      return d[1] % 100 == c.draw && (c.draw >= 5 || d[2] % 3 == c.propDraw);
    }));
    game->getChest();
    EXPECT_EQ(game->tipLabel->getString(), c.tip);
    EXPECT_TRUE(game->tipBox->isVisible());
    EXPECT_EQ(profile()->getDiamond(), c.diamonds);
    EXPECT_EQ(game->diamondLabel->getString(), std::to_string(c.diamonds));
    // Two or three diamonds still raise a single toast; points and props raise none.
    EXPECT_EQ(RecordingBridge::toasts().size(), c.diamonds > 0 ? 1u : 0u) << "the profile's gain toast";
    EXPECT_EQ(game->score, c.points);
    EXPECT_EQ(game->scoreLabel->getString(), std::to_string(c.points));
    // Each prop is checked in the scene's count, the profile and the label, and the zeros in a row
    // show that no other reward was granted with it.
    EXPECT_EQ(game->paintCount, c.paints);
    EXPECT_EQ(profile()->getPaint(), c.paints);
    EXPECT_EQ(game->paintCountLabel->getString(), std::to_string(c.paints));
    EXPECT_EQ(game->rainbowCount, c.rainbows);
    EXPECT_EQ(profile()->getRainBow(), c.rainbows);
    EXPECT_EQ(game->rainbowCountLabel->getString(), std::to_string(c.rainbows));
    EXPECT_EQ(game->bombCount, c.bombs);
    EXPECT_EQ(profile()->getBomb(), c.bombs);
    EXPECT_EQ(game->bombCountLabel->getString(), std::to_string(c.bombs));
  }
}

TEST_F(ChestTest, TheChestOpensForOnePointThreeSecondsAndItsTipStaysOnePointFive) {
  own(0);
  GameRunScene* game = gameWithBoard(kGroups);
  // Pins the track to 37 so the animation can be looked up there below; a reward draw of 50 or
  // more is one diamond.
  srand48(seedWhere(2, [](const std::vector<long>& d) { return d[0] % 100 == 37 && d[1] % 100 >= 50; }));
  game->getChest();
  double opened = now();
  ASSERT_EQ(chests(game).size(), 1u);
  engine::SkeletonAnimation* chest = chests(game)[0];
  EXPECT_FALSE(chest->isEmpty());
  EXPECT_EQ(chest->getLocalZOrder(), 49);
  EXPECT_EQ(chest->getPosition(), engine::Vec2(320, 320));
  EXPECT_EQ(chest->getCurrentAnimationName(37), "ui_20_1") << "on the drawn track";
  EXPECT_EQ(game->tipBox->getOpacity(), 255);

  // Waits are measured from the opening, so frame rounding does not add up. The checks at 1.25 and
  // 1.35 s straddle the chest's 1.3 s, those at 1.45 and 1.55 s the tip's 1.5 s.
  advance(opened + 1.25 - now());
  EXPECT_EQ(chests(game).size(), 1u);
  advance(0.1);
  EXPECT_TRUE(chests(game).empty());
  advance(opened + 1.45 - now());
  EXPECT_TRUE(game->tipBox->isVisible());
  advance(0.1);
  EXPECT_FALSE(game->tipBox->isVisible());

  SCOPED_TRACE("a second chest within the tip's time");
  // Left unseeded, as this reward does not matter: the next chest replaces its tip.
  game->getChest();
  opened = now();
  advance(1.0);
  srand48(seedWhere(2, [](const std::vector<long>& d) { return d[1] % 100 == 10; }));
  game->getChest();
  EXPECT_EQ(chests(game).size(), 2u) << "chests overlap";
  EXPECT_EQ(game->tipLabel->getString(), "500分!");
  // The second chest opened at about 1.0 s, so its tip should end near 2.5 s; the first chest's
  // timer alone would have hidden it at 1.5 s.
  advance(opened + 2.45 - now());
  EXPECT_TRUE(game->tipBox->isVisible()) << "the second chest restarted the tip's time";
  advance(0.1);
  EXPECT_FALSE(game->tipBox->isVisible());
}

TEST_F(ChestTest, ABombsChestGrantsItsRewardButShowsNoTip) {
  own(0, 1);
  GameRunScene* game = gameWithBoard(kGroups);
  ASSERT_TRUE(press("GameRunScene.doBomb"));
  // Drops whatever was recorded during setup and arming, so the toast counted below comes from the
  // chest.
  RecordingBridge::clear();
  // Nine stars: the praise, a chance below 40, the track, one diamond.
  srand48(seedWhere(4, [](const std::vector<long>& d) { return d[1] % 100 < 40 && d[3] % 100 >= 50; }));
  tapCell(4, 3);
  EXPECT_EQ(game->groupSize, 9);
  EXPECT_EQ(chests(game).size(), 1u);
  EXPECT_EQ(profile()->getDiamond(), 1);
  EXPECT_EQ(RecordingBridge::toasts().size(), 1u);
  EXPECT_EQ(game->tipLabel->getString(), "");
  EXPECT_FALSE(game->tipBox->isVisible());
  // Looks again later, in case the tip were merely delayed.
  advance(1.0);
  EXPECT_FALSE(game->tipBox->isVisible());
}

TEST_F(ChestTest, FiveHundredPointsFromAChestCanPassTheTargetAtOnce) {
  own(0);
  GameRunScene* game = gameWithBoard(kGroups);
  // Below 500, so the chest's points are enough without any from the stars.
  game->targetScore = 400;
  // Eight stars: the praise, a chance below 40, the track, 500 points.
  srand48(seedWhere(4, [](const std::vector<long>& d) {
    return d[1] % 100 < 40 && d[3] % 100 >= 5 && d[3] % 100 < 15;
  }));
  // Only the touch down is sent, to look before the stars pop: a score of exactly 500 shows that
  // the eight stars have added nothing yet.
  touchDown(cellCentre(0, 5));
  EXPECT_EQ(game->destroyBoxes.size(), 8u) << "before any star has popped";
  EXPECT_EQ(game->score, 500u);
  EXPECT_TRUE(game->targetReached);
  EXPECT_NE(game->levelClearSprite, nullptr);
  EXPECT_EQ(game->tipLabel->getString(), "500分!");
}

TEST_F(ChestTest, ArmingAPropDuringAChestsTipKeepsThePropsTipUp) {
  own(0, 1);
  GameRunScene* game = gameWithBoard(kGroups);
  game->getChest();
  advance(0.3);
  ASSERT_TRUE(press("GameRunScene.doBomb"));
  // Ends about 2.3 s after the chest opened, well past the 1.5 s at which its tip would have been
  // hidden. A chest timer left running would take the bomb's tip down with it.
  advance(2.0);
  EXPECT_TRUE(game->bombArmed);
  EXPECT_TRUE(game->tipBox->isVisible());
  EXPECT_EQ(game->tipLabel->getString(), "点击投放炸弹！");
}

}  // namespace
}  // namespace run_scene_test

/*
 * Checks the prize wheel at three levels: the arithmetic from a draw to an angle and from an angle
 * to a prize, the dialog that charges for a turn and spins the disc, and the reward dialog that
 * pays. A press takes 5 diamonds at once and settles the landing; the prize follows when the turn
 * ends, or when the wheel is closed before that. The dialog tests predict a landing by repeating
 * the seeded draws, so the prediction and the press must see the same clock second. Balances, prop
 * counts and recorded toasts then show what was paid.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "MenuFixture.h"
#include "menu/WheelSegments.h"
#include "menu/ZPLayer.h"
#include "menu/ZPRewardLayer.h"

namespace menu_test {
namespace {

// One turn's length, in the unit advance takes; a reward is expected once this much has passed
// since the press.
constexpr double kTurn = 4.0;

TEST(WheelSegmentsTest, DrawsPickSegmentsInRunsAsWideAsTheirChances) {
  struct Row {
    int c, base;
  };
  // The rows are the first and last draw of each run, so a shifted boundary fails. Draws 5 to 29
  // give 45 degrees, 25 chances in 10000, while 110 to 9884 give 225 degrees, 9775 chances.
  const Row rows[] = {{0, 0},     {4, 0},       {5, 45},      {29, 45},     {30, 90},    {44, 90},
                      {45, 135},  {94, 135},    {95, 180},    {109, 180},   {110, 225},  {9884, 225},
                      {9885, 270}, {9899, 270}, {9900, 315},  {9999, 315}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.c);
    EXPECT_EQ(wheel::baseAngleForDraw(row.c), row.base);
  }
}

TEST(WheelSegmentsTest, TheFinalRotationPicksThePrize) {
  struct Row {
    int degrees, prize;
  };
  // A segment is 45 degrees wide and whole turns drop out: 1125 is 3 * 360 + 45, so prize 2. A
  // negative angle wraps as well: -10 counts as 350, prize 8.
  const Row rows[] = {{0, 1},   {44, 1},  {45, 2},  {89, 2},   {90, 3},   {134, 3},  {135, 4},
                      {179, 4}, {180, 5}, {224, 5}, {225, 6},  {269, 6},  {270, 7},  {314, 7},
                      {315, 8}, {359, 8}, {360, 1}, {1125, 2}, {1169, 2}, {-10, 8}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.degrees);
    EXPECT_EQ(wheel::prizeForRotation(row.degrees), row.prize);
  }
}

class WheelTest : public MenuTest {
 protected:
  ZPLayer* openWheel(int diamonds) {
    GameLoginScene* menu = openMenuSignedIn();
    // Sets the balance outright rather than adding to it, so a test knows exactly what the player
    // can spend.
    profile()->changeDiamond(diamonds);
    EXPECT_TRUE(press("GameLoginScene.getZP"));
    auto* wheelDialog = topDialog<ZPLayer>();
    // The ASSERT macros need a function returning void, so this helper can only use EXPECT and
    // carries on after a failure.
    EXPECT_TRUE(wheelDialog && wheelDialog->getParent() == menu);
    // Drops whatever signing in and opening the dialog recorded, so later toast checks see the
    // spin alone.
    RecordingBridge::clear();
    return wheelDialog;
  }
  // Where the wall clock's current second makes a spin land, past the whole
  // turns, for a player who has spun before.
  static int expectedLanding() {
    // Seeding again before the second draw makes both draws the same number, reduced in two ways.
    // If it were 123456, c would be 3456 (base 225) and e would be 21, landing at 246. Since e
    // stays below 45, it never leaves the segment that c chose.
    srand48(engine::wallTime(nullptr));
    int c = static_cast<int>(lrand48() % 10000);
    srand48(engine::wallTime(nullptr));
    int e = static_cast<int>(lrand48() % 45);
    return wheel::baseAngleForDraw(c) + e;
  }
  std::vector<ZPRewardLayer*> rewards(ZPLayer* wheelDialog) { return childrenOf<ZPRewardLayer>(wheelDialog); }
};

TEST_F(WheelTest, TheFirstSpinCostsFiveAndPaysTenDiamonds) {
  ZPLayer* wheelDialog = openWheel(5);
  ASSERT_TRUE(press("ZPLayer.buyClick"));
  EXPECT_EQ(profile()->getDiamond(), 0) << "paid before the prize";
  EXPECT_TRUE(profile()->getZP());
  advance(kTurn);
  float rotation = wheelDialog->getWheelSprite()->getRotation();
  // A first spin lands in segment 2 whatever the draws say: 1080 for three whole turns, plus 45,
  // plus an offset of 0 to 44.
  EXPECT_GE(rotation, 1125);
  EXPECT_LE(rotation, 1169);
  ASSERT_EQ(rewards(wheelDialog).size(), 1u);
  EXPECT_EQ(rewards(wheelDialog).front()->getRewardType(), 2);
  EXPECT_EQ(profile()->getDiamond(), 10);
  EXPECT_EQ(RecordingBridge::toasts(), std::vector<std::string>{"成功获得10颗星钻"});

  ASSERT_TRUE(press("ZPRewardLayer.exitClick"));
  EXPECT_TRUE(rewards(wheelDialog).empty());
  EXPECT_EQ(topDialog<ZPLayer>(), wheelDialog) << "the wheel stays open";
}

TEST_F(WheelTest, BelowFiveDiamondsTheStartButtonDoesNothing) {
  ZPLayer* wheelDialog = openWheel(4);
  ASSERT_TRUE(press("ZPLayer.buyClick"));
  // Waits longer than a turn, so a spin started by mistake would have ended and shown its reward.
  advance(kTurn + 0.5);
  EXPECT_EQ(profile()->getDiamond(), 4);
  EXPECT_FALSE(profile()->getZP());
  EXPECT_EQ(wheelDialog->getWheelSprite()->getRotation(), 0);
  EXPECT_TRUE(rewards(wheelDialog).empty());
}

TEST_F(WheelTest, LaterSpinsLandWhereTheSecondsDrawsSay) {
  // Marks the player as having spun before; otherwise the fixed first prize would replace the
  // drawn one.
  profile()->setZP(true);
  ZPLayer* wheelDialog = openWheel(20);
  // Must come before any advance, while the clock still shows the second in which the press will
  // seed its draws.
  int landing = expectedLanding();
  ASSERT_TRUE(press("ZPLayer.buyClick"));
  advance(kTurn);
  EXPECT_EQ(wheelDialog->getWheelSprite()->getRotation(), 1080 + landing);
  ASSERT_EQ(rewards(wheelDialog).size(), 1u);
  EXPECT_EQ(rewards(wheelDialog).front()->getRewardType(), wheel::prizeForRotation(landing));
}

TEST_F(WheelTest, TwoSpinsInOneSecondLandAlike) {
  profile()->setZP(true);
  setClock(noonUtc(2024, 6, 10));
  ZPLayer* wheelDialog = openWheel(20);
  ASSERT_TRUE(press("ZPLayer.buyClick"));
  advance(kTurn);
  float first = wheelDialog->getWheelSprite()->getRotation();
  ASSERT_TRUE(press("ZPRewardLayer.exitClick"));

  // Puts the clock back to the first press's second, so the seed, and with it the landing,
  // repeats. The 20 diamonds cover both charges even if the first prize was a prop.
  setClock(noonUtc(2024, 6, 10));
  ASSERT_TRUE(press("ZPLayer.buyClick"));
  advance(kTurn);
  EXPECT_EQ(wheelDialog->getWheelSprite()->getRotation(), first);
}

TEST_F(WheelTest, APressDuringATurnPaysAgainAndEachTurnEndsInItsOwnReward) {
  profile()->setZP(true);
  // Exactly two charges of 5, so a balance of 0 after the second press proves that both were
  // taken.
  ZPLayer* wheelDialog = openWheel(10);
  int firstLanding = expectedLanding();
  ASSERT_TRUE(press("ZPLayer.buyClick"));
  advance(1.5);
  // Another second gives the second press its own seed, so its landing has to be predicted
  // separately.
  setClock(noonUtc(2024, 6, 10) + 7);
  int secondLanding = expectedLanding();
  ASSERT_TRUE(press("ZPLayer.buyClick"));
  step();
  EXPECT_LT(wheelDialog->getWheelSprite()->getRotation(), 360) << "the disc starts again from 0";
  EXPECT_EQ(profile()->getDiamond(), 0) << "both spins were charged before either prize";

  // The first turn is now just past 4.0 (1.5 + 2.5 and a step), but the second has run only a
  // little over 2.5.
  advance(2.5);
  ASSERT_EQ(rewards(wheelDialog).size(), 1u) << "the first turn has ended";
  EXPECT_EQ(rewards(wheelDialog)[0]->getRewardType(), wheel::prizeForRotation(firstLanding));
  advance(1.6);
  ASSERT_EQ(rewards(wheelDialog).size(), 2u) << "and then the second";
  EXPECT_EQ(rewards(wheelDialog)[1]->getRewardType(), wheel::prizeForRotation(secondLanding));
  EXPECT_EQ(wheelDialog->getWheelSprite()->getRotation(), 1080 + secondLanding);
}

TEST_F(WheelTest, PropPrizesAddOnePieceWithoutAToastOrDiamonds) {
  struct Row {
    int prize;
    int (UserInfo::*count)();
  };
  const Row rows[] = {{3, &UserInfo::getBomb}, {5, &UserInfo::getPaint}, {7, &UserInfo::getRainBow}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.prize);
    profile()->changeDiamond(7);
    // Reading the count first matters: a missing count is stocked with one by the read, so before
    // already includes that piece.
    int before = (profile()->*row.count)();
    RecordingBridge::clear();
    ZPRewardLayer* reward = ZPRewardLayer::create();
    // Setting the type is what pays; the dialog needs neither a parent nor a button press for it.
    reward->setRewardType(row.prize);
    EXPECT_EQ((profile()->*row.count)(), before + 1);
    EXPECT_EQ(profile()->getDiamond(), 7);
    EXPECT_TRUE(RecordingBridge::toasts().empty());
  }
}

TEST_F(WheelTest, DiamondPrizesPayTheirAmountWithTheToast) {
  struct Row {
    int prize, diamonds;
  };
  const Row rows[] = {{1, 50}, {2, 10}, {4, 5}, {6, 1}, {8, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.prize);
    profile()->changeDiamond(2);
    RecordingBridge::clear();
    ZPRewardLayer::create()->setRewardType(row.prize);
    EXPECT_EQ(profile()->getDiamond(), 2 + row.diamonds);
    EXPECT_EQ(RecordingBridge::toasts(), std::vector<std::string>{"成功获得" + std::to_string(row.diamonds) + "颗星钻"});
  }
}

TEST_F(WheelTest, ClosingMidTurnPaysEveryTurnUnderWayWithoutARewardDialog) {
  openWheel(10);
  ASSERT_TRUE(press("ZPLayer.buyClick"));  // a first spin: segment 2, 10 diamonds
  advance(1.0);
  setClock(noonUtc(2024, 6, 11));
  int landing = expectedLanding();
  ASSERT_TRUE(press("ZPLayer.buyClick"));
  // Both charges are taken and nothing is paid yet, so whatever the balance shows after closing
  // came from the close.
  ASSERT_EQ(profile()->getDiamond(), 0);
  int bombs = profile()->getBomb(), paints = profile()->getPaint(), rainbows = profile()->getRainBow();
  advance(1.0);

  ASSERT_TRUE(press("ZPLayer.exitClick"));
  EXPECT_TRUE(dialogs().empty());
  const wheel::Segment& second = wheel::segment(wheel::prizeForRotation(landing));
  // Gives the second prize's amount for its own kind and 0 for the others, so one set of checks
  // fits any landing. If the segment pays 1 diamond, the balance must be 10 + 1 and the props
  // unchanged.
  auto paid = [&](wheel::PrizeKind kind) { return second.kind == kind ? second.amount : 0; };
  EXPECT_EQ(profile()->getDiamond(), 10 + paid(wheel::PrizeKind::Diamonds));
  EXPECT_EQ(profile()->getBomb(), bombs + paid(wheel::PrizeKind::Bomb));
  EXPECT_EQ(profile()->getPaint(), paints + paid(wheel::PrizeKind::Paint));
  EXPECT_EQ(profile()->getRainBow(), rainbows + paid(wheel::PrizeKind::Rainbow));

  int afterClose = profile()->getDiamond();
  // Outlasts what was left of both turns, about 2 and 3, so a leftover end-of-turn action would
  // show itself here.
  advance(kTurn);
  EXPECT_TRUE(dialogs().empty()) << "no reward dialog comes later";
  EXPECT_EQ(profile()->getDiamond(), afterClose) << "nothing is paid twice";
}

TEST_F(WheelTest, ClosingAfterTheTurnsEndedPaysNothingMore) {
  openWheel(5);
  ASSERT_TRUE(press("ZPLayer.buyClick"));
  advance(kTurn);
  ASSERT_TRUE(press("ZPRewardLayer.exitClick"));
  // 5 paid and 10 won; closing the wheel must leave this as it is, because the finished turn has
  // already been settled.
  ASSERT_EQ(profile()->getDiamond(), 10);
  ASSERT_TRUE(press("ZPLayer.exitClick"));
  EXPECT_EQ(profile()->getDiamond(), 10);
  EXPECT_TRUE(dialogs().empty());
}

}  // namespace
}  // namespace menu_test

// Props from the HUD: arming and dropping bomb and brush, the bomb's 3 x 3
// block through the ordinary removal, the brush's recolouring with its
// immediate end-of-turn check, the rainbow's colour-keeping shuffle, and
// paying with an owned piece first and diamonds second.

#include <array>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "engine/media/AudioEngine.h"
#include "engine/node/Sprite.h"
#include "engine/node/SpriteFrame.h"
#include "engine/text/Label.h"
#include "stage/DrawSeeds.h"
#include "stage/RunSceneFixture.h"

namespace run_scene_test {
namespace {

// No group but the pair of 3s at the bottom right.
const Picture kChecker = {"2121212121", "1212121212", "2121212121", "1212121212", "2121212121",
                          "1212121212", "2121212121", "1212121212", "2121212121", "1212121233"};
// A star without neighbours at the bottom left; the pair keeps the stage going.
const Picture kLoneStar = {"..........", "..........", "..........", "..........", "..........",
                           "..........", "..........", "..........", "..........", "3.....11.."};
// The pair of 3s is the only move; the other two stars stand alone.
const Picture kNearlyEmpty = {"..........", "..........", "..........", "..........", "..........",
                              "..........", "..........", "..........", "..........", "33.1.2...."};

// The HUD tips expected while a prop is armed. The tests compare them with tipLabel character for
// character, so a change of wording in the game must be repeated here.
const char* const kBombTip = "点击投放炸弹！";
const char* const kPaintTip = "点击转换符文！";

// How a test reaches one prop: its button, its count in the scene and in the
// profile, its HUD label.
struct Prop {
  // The name given to press() to push the button; it also labels the failing case in SCOPED_TRACE.
  const char* handler;
  // Pointers to members rather than to values, because the cases start a game each:
  // `game->*prop->count` reads the field of whichever scene is current.
  int GameRunScene::*count;
  engine::Label* GameRunScene::*label;
  // The profile's getter and setter for the same prop. A call needs parentheses, as in
  // `(profile()->*prop->stored)()`, since the call operator binds more tightly than `->*`.
  int (UserInfo::*stored)();
  void (UserInfo::*store)(int);
};
// The cases hold addresses of these three constants and one test compares against &kRainbow, so
// they must be passed by pointer and not copied.
const Prop kBomb{"GameRunScene.doBomb", &GameRunScene::bombCount, &GameRunScene::bombCountLabel, &UserInfo::getBomb,
                 &UserInfo::changeBomb};
const Prop kPaint{"GameRunScene.doPaint", &GameRunScene::paintCount, &GameRunScene::paintCountLabel,
                  &UserInfo::getPaint, &UserInfo::changePaint};
const Prop kRainbow{"GameRunScene.dorainBow", &GameRunScene::rainbowCount, &GameRunScene::rainbowCountLabel,
                    &UserInfo::getRainBow, &UserInfo::changeRainBow};

// Shared helpers for setting up the profile and reading the scene. The profile outlives a single
// game, so a test that spends something sets it again before the next case.
class PropsTest : public RunSceneTest {
 protected:
  static UserInfo* profile() { return UserInfo::sharedUserInfo(); }
  // What the player owns when the next game starts.
  static void own(int bombs, int paints, int rainbows, int diamonds) {
    // All four balances are written on each call, so nothing left over from an earlier case can
    // pay for a prop in the next one.
    profile()->changeBomb(bombs);
    profile()->changePaint(paints);
    profile()->changeRainBow(rainbows);
    profile()->changeDiamond(diamonds);
  }
  // Sound files started since the last call, by file name.
  static std::vector<std::string> effectsPlayed() {
    std::vector<std::string> names;
    // Only the NullAudioEngine records what it was asked to play; with another engine in place the
    // list stays empty.
    auto* audio = dynamic_cast<engine::NullAudioEngine*>(&engine::AudioEngine::shared());
    if (!audio) return names;
    // Keeps the part after the last slash. For a path without one, rfind returns npos, and npos +
    // 1 wraps round to 0, so the whole path is kept.
    for (const auto& effect : audio->takeEffects()) names.push_back(effect.path.substr(effect.path.rfind('/') + 1));
    return names;
  }
  // Looks at direct children only. The tests find effects by their z order: 8 for the bomb's
  // explosion and 9 for the rainbow's swirl, while the stars lie at 3.
  static std::vector<engine::Node*> childrenAtZ(GameRunScene* game, int z) {
    std::vector<engine::Node*> found;
    for (engine::Node* child : game->getChildren()) {
      if (child->getLocalZOrder() == z) found.push_back(child);
    }
    return found;
  }
  // Index 0 counts the empty cells and 1 to 5 the colours: '.' goes to 0 and '3' to '3' - '0' = 3.
  // A digit above 5 would index past the array.
  static std::array<int, 6> colourCounts(const Picture& picture) {
    std::array<int, 6> counts{};
    for (const std::string& line : picture) {
      for (char code : line) counts[code == '.' ? 0 : code - '0'] += 1;
    }
    return counts;
  }
  // The board has 10 x 10 cells, so the stars are whatever is not empty: kLoneStar has 97 dots and
  // gives 3.
  static int starCount(const Picture& picture) { return 100 - colourCounts(picture)[0]; }
  // True when each star stands exactly on its cell's position, 64 units per column and row. Empty
  // cells are skipped, so an empty board counts as at rest.
  static bool allAtRest(GameRunScene* game) {
    for (int row = 0; row < 10; ++row) {
      for (int column = 0; column < 10; ++column) {
        ColorBox* box = game->boxGrid[row][column];
        if (box && box->getPosition() != engine::Vec2(64.0f * column, 64.0f * row)) return false;
      }
    }
    return true;
  }
  // Draws that open no chest for any block or group (the praise draw, then
  // the chance).
  static long noChestSeed() {
    // Both draws must be 40 or more modulo 100: remainders of 40 and 99 pass, 39 and 99 do not.
    // The seed does not depend on the board, so one search serves all cases of a test.
    return seedWhere(2, [](const std::vector<long>& d) { return d[0] % 100 >= 40 && d[1] % 100 >= 40; });
  }
};

// Buttons pressed in order on a fresh game, and the state expected after the last press.
struct PressCase {
  std::vector<const Prop*> presses;
  bool bombArmed, paintArmed;
  const char* tip;
};

TEST_F(PropsTest, ButtonsArmSwitchAndDropForNothingAndLeaveTheHintAlone) {
  // The cases cover a first press that arms, a second press on the same button that disarms, a
  // press on the other button that switches, and a rainbow press that disarms either prop.
  const PressCase cases[] = {
      {{&kBomb}, true, false, kBombTip},
      {{&kBomb, &kBomb}, false, false, ""},
      {{&kPaint}, false, true, kPaintTip},
      {{&kPaint, &kPaint}, false, false, ""},
      {{&kBomb, &kPaint}, false, true, kPaintTip},
      {{&kPaint, &kBomb}, true, false, kBombTip},
      {{&kBomb, &kRainbow}, false, false, ""},
      {{&kPaint, &kRainbow}, false, false, ""},
  };
  for (const PressCase& c : cases) {
    std::string names;
    for (const Prop* prop : c.presses) names += std::string(prop->handler) + " ";
    SCOPED_TRACE(names);
    // One piece of each lets every press in the table be paid for without diamonds. It is renewed
    // per case because the rainbow cases use theirs up.
    own(1, 1, 1, 0);
    GameRunScene* game = gameWithBoard(kChecker);
    // Drops the events sent while the game was starting, so the count at the end covers the
    // presses alone.
    RecordingBridge::clear();
    for (const Prop* prop : c.presses) ASSERT_TRUE(press(prop->handler));
    EXPECT_EQ(game->bombArmed, c.bombArmed);
    EXPECT_EQ(game->paintArmed, c.paintArmed);
    EXPECT_EQ(game->tipLabel->getString(), c.tip);
    EXPECT_EQ(game->tipBox->isVisible(), std::string(c.tip) != "");
    EXPECT_EQ(game->bombCount, 1) << "arming is free";
    EXPECT_EQ(game->paintCount, 1);
    EXPECT_EQ(profile()->getBomb(), 1);
    EXPECT_TRUE(game->isScheduled("doPrompt"));
    // The hint is still kChecker's pair of 3s. That holds for the rainbow cases too, because the
    // shuffle does not choose a new hint.
    EXPECT_EQ(game->promptBoxes.size(), 2u);
    // One event per press, including the press that disarms.
    EXPECT_EQ(RecordingBridge::events().size(), c.presses.size());
  }
}

// The diamonds are one short of the price: 9 where bomb and brush cost 10, and 14 where the
// rainbow costs 15.
struct BrokeCase {
  const Prop* prop;
  const char* event;
  int diamonds;
};

TEST_F(PropsTest, WithoutPiecesOrDiamondsAButtonOnlySendsItsEvent) {
  const BrokeCase cases[] = {{&kBomb, "game_bomb", 9}, {&kPaint, "game_color", 9}, {&kRainbow, "game_fresh", 14}};
  for (const BrokeCase& c : cases) {
    SCOPED_TRACE(c.prop->handler);
    own(0, 0, 0, c.diamonds);
    GameRunScene* game = gameWithBoard(kChecker);
    // Called for its side effect: taking the list empties it, so the later check sees only sounds
    // started by the press.
    effectsPlayed();
    RecordingBridge::clear();
    ASSERT_TRUE(press(c.prop->handler));
    EXPECT_EQ(RecordingBridge::events(), std::vector<std::string>{c.event});
    EXPECT_FALSE(game->bombArmed);
    EXPECT_FALSE(game->paintArmed);
    EXPECT_FALSE(game->tipBox->isVisible());
    EXPECT_TRUE(effectsPlayed().empty());
    EXPECT_TRUE(childrenAtZ(game, 9).empty()) << "no rainbow";
    tapCell(4, 4);  // a lone star: nothing is armed to take it
    EXPECT_EQ(pictureOf(game), kChecker);
    EXPECT_EQ(profile()->getDiamond(), c.diamonds);
    EXPECT_EQ(game->diamondLabel->getString(), std::to_string(c.diamonds));
  }
}

// A bomb on one cell, and the number of stars its 3 x 3 block holds once clipped to the board and
// its empty cells.
struct BlockCase {
  const char* where;
  const Picture* board;
  int column, row;
  int removed;
};

TEST_F(PropsTest, ABombRemovesTheBlockAroundTheStarLikeAGroup) {
  // On the full board a corner keeps 2 x 2 = 4 cells of the block, an edge 2 x 3 = 6 and the
  // middle 9. The lone star's neighbours are empty, which leaves 1.
  const BlockCase cases[] = {
      {"a lone star", &kLoneStar, 0, 0, 1},      {"bottom-left corner", &kChecker, 0, 0, 4},
      {"top-right corner", &kChecker, 9, 9, 4},  {"left edge", &kChecker, 0, 5, 6},
      {"top edge", &kChecker, 5, 9, 6},          {"the middle", &kChecker, 4, 4, 9},
  };
  const long seed = noChestSeed();
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.where);
    own(5, 0, 0, 0);
    GameRunScene* game = gameWithBoard(*c.board);
    ASSERT_TRUE(press(kBomb.handler));
    effectsPlayed();
    // Seeded directly before the touch, since any draw in between would shift the sequence the
    // seed was chosen for.
    srand48(seed);
    // The bomb goes off on touch down, not on release. Splitting the tap lets the checks below see
    // the state before the finger lifts.
    touchDown(cellCentre(c.column, c.row));
    EXPECT_EQ(game->groupSize, c.removed);
    EXPECT_EQ(game->destroyBoxes.size(), static_cast<std::size_t>(c.removed));
    EXPECT_FALSE(game->touchEnabled);
    EXPECT_FALSE(game->bombArmed);
    EXPECT_EQ(game->tipLabel->getString(), "");
    EXPECT_FALSE(game->tipBox->isVisible());
    EXPECT_TRUE(game->promptBoxes.empty()) << "the hint is taken down";
    EXPECT_FALSE(game->isScheduled("doPrompt"));
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"Props_Bomb.ogg"});
    std::vector<engine::Node*> explosions = childrenAtZ(game, 8);
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_EQ(explosions[0]->getPosition(), cellCentre(c.column, c.row));
    // The piece is paid for at the drop, before the removal has run its course.
    EXPECT_EQ(game->bombCount, 4);
    touchUp(cellCentre(c.column, c.row));

    ASSERT_GT(waitFor([game] { return game->touchEnabled; }), 0);
    // Five times the square of the number removed: 1 star gives 5, 4 give 80, 6 give 180 and 9
    // give 405. Even a single star scores, though a plain tap would not remove it.
    EXPECT_EQ(game->score, static_cast<unsigned>(5 * c.removed * c.removed)) << "scored like a group";
    EXPECT_EQ(starCount(pictureOf(game)), starCount(*c.board) - c.removed);
    EXPECT_TRUE(allAtRest(game));
  }
}

TEST_F(PropsTest, TheExplosionPlaysItsThreeFramesOnceAndGoes) {
  own(1, 0, 0, 0);
  GameRunScene* game = gameWithBoard(kChecker);
  ASSERT_TRUE(press(kBomb.handler));
  srand48(noChestSeed());
  touchDown(engine::Vec2(100, 200));
  double dropped = now();
  ASSERT_EQ(childrenAtZ(game, 8).size(), 1u);
  auto* explosion = dynamic_cast<engine::Sprite*>(childrenAtZ(game, 8)[0]);
  ASSERT_NE(explosion, nullptr);
  // Holds a reference so that the sprite can still be asked for its parent after the scene has let
  // it go.
  engine::RefPtr<engine::Sprite> keep(explosion);
  engine::SpriteFrameCache& frames = engine::SpriteFrameCache::shared();
  for (const char* name : {"01.png", "02.png", "03.png"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(frames.getSpriteFrameByName(name), nullptr);
    // Moves to the middle of each 0.1 s frame: 0.05, 0.15 and 0.25 s after the drop. Aiming at a
    // time computed from the start, rather than advancing a fixed 0.1 s, keeps step rounding from
    // adding up.
    advance(dropped + 0.05 - now());
    EXPECT_EQ(explosion->getTextureRect(), frames.getSpriteFrameByName(name)->getRect());
    dropped += 0.1;
  }
  // From about 0.25 s to 0.35 s, past the end of the third frame at 0.3 s.
  advance(0.1);
  EXPECT_EQ(explosion->getParent(), nullptr);
}

// Pieces and diamonds before one use of a prop, and what must remain of each afterwards.
struct PayCase {
  const Prop* prop;
  int owned, diamonds;
  int ownedAfter, diamondsAfter;
};

TEST_F(PropsTest, APropIsPaidWithAPieceFirstThenDiamondsAndStoredAtOnce) {
  // With 2 bombs and 30 diamonds a piece goes and the diamonds stay: 1 and 30. With no brush and
  // 25 diamonds the price of 10 is taken, leaving 15.
  const PayCase cases[] = {
      {&kBomb, 1, 0, 0, 0},     {&kBomb, 0, 10, 0, 0},     {&kBomb, 2, 30, 1, 30},
      {&kPaint, 1, 0, 0, 0},    {&kPaint, 0, 10, 0, 0},    {&kPaint, 0, 25, 0, 15},
      {&kRainbow, 1, 0, 0, 0},  {&kRainbow, 0, 15, 0, 0},  {&kRainbow, 3, 40, 2, 40},
  };
  const long seed = noChestSeed();
  for (const PayCase& c : cases) {
    SCOPED_TRACE(std::string(c.prop->handler) + " owning " + std::to_string(c.owned) + " with " +
                 std::to_string(c.diamonds));
    // Starts with no pieces at all and then stores the tested prop's count through its setter, so
    // a charge to the wrong prop cannot pass unnoticed.
    own(0, 0, 0, c.diamonds);
    (profile()->*c.prop->store)(c.owned);
    GameRunScene* game = gameWithBoard(kChecker);
    ASSERT_TRUE(press(c.prop->handler));
    // The rainbow is used and charged by its press. Bomb and brush are only armed by theirs and
    // are charged when the tap lands on a star.
    if (c.prop != &kRainbow) {
      EXPECT_EQ(profile()->getDiamond(), c.diamonds) << "nothing is paid for arming";
      srand48(seed);
      tapCell(4, 4);
    }
    // The scene's count, the stored profile and the label are separate copies of the number, and
    // all three must agree right after the use.
    EXPECT_EQ(game->*c.prop->count, c.ownedAfter);
    EXPECT_EQ((profile()->*c.prop->stored)(), c.ownedAfter);
    EXPECT_EQ((game->*c.prop->label)->getString(), std::to_string(c.ownedAfter));
    EXPECT_EQ(profile()->getDiamond(), c.diamondsAfter);
    EXPECT_EQ(game->diamondLabel->getString(), std::to_string(c.diamondsAfter));
  }
}

TEST_F(PropsTest, AnArmedPropWhoseFundsWentMeanwhileIsDroppedNotUsed) {
  // A paid retry can spend the diamonds an armed prop was counting on.
  for (const Prop* prop : {&kBomb, &kPaint}) {
    SCOPED_TRACE(prop->handler);
    own(0, 0, 0, 10);
    GameRunScene* game = gameWithBoard(kChecker);
    ASSERT_TRUE(press(prop->handler));
    // Lowers the balance below the price of 10 after arming, so the tap has to check the funds
    // again instead of relying on the check made at the press.
    profile()->changeDiamond(5);
    tapCell(4, 4);
    EXPECT_EQ(pictureOf(game), kChecker);
    EXPECT_FALSE(game->bombArmed || game->paintArmed);
    EXPECT_FALSE(game->tipBox->isVisible());
    EXPECT_EQ(profile()->getDiamond(), 5);
    // No move took place, so the board must not be locked waiting for a removal.
    EXPECT_TRUE(game->touchEnabled);

    // The second half arms the prop again and then takes all diamonds away, to show that the
    // disarming press does not go through the check of funds.
    profile()->changeDiamond(10);
    ASSERT_TRUE(press(prop->handler));
    profile()->changeDiamond(0);
    ASSERT_TRUE(press(prop->handler));
    EXPECT_FALSE(game->bombArmed || game->paintArmed) << "dropping needs no funds";
    EXPECT_EQ(game->tipLabel->getString(), "");
  }
}

TEST_F(PropsTest, ATapOffTheStarsLeavesAnArmedPropArmed) {
  // Set once for both props, because a tap that hits no star charges nothing.
  own(1, 1, 0, 0);
  for (const Prop* prop : {&kBomb, &kPaint}) {
    SCOPED_TRACE(prop->handler);
    GameRunScene* game = gameWithBoard(kLoneStar);
    ASSERT_TRUE(press(prop->handler));
    // First an empty cell inside the board, then a point above it: ten rows of 64 end at y = 640,
    // and 700 lies beyond.
    tapCell(3, 3);
    tap(320, 700);
    EXPECT_TRUE(game->bombArmed || game->paintArmed);
    EXPECT_TRUE(game->tipBox->isVisible());
    EXPECT_EQ(pictureOf(game), kLoneStar);
    EXPECT_EQ(game->*prop->count, 1);
  }
}

TEST_F(PropsTest, APaintedStarTakesAnotherColourAndNeverYellow) {
  // The loops paint 5 x 30 = 150 times at one piece each, so 1000 pieces cannot run out.
  own(0, 1000, 0, 0);
  GameRunScene* game = gameWithBoard(kChecker);
  // The grid is indexed by row and then column, while tapCell takes the column first;
  // boxGrid[5][2] and tapCell(2, 5) are the same star.
  ColorBox* star = game->boxGrid[5][2];
  for (int before = 1; before <= 5; ++before) {
    std::set<int> taken;
    for (long seed = 1; seed <= 30; ++seed) {
      SCOPED_TRACE("colour " + std::to_string(before) + ", seed " + std::to_string(seed));
      // The previous round painted this star, so its starting colour has to be put back before
      // each seed.
      star->setColor(before);
      // Each use disarms the brush, so it is armed anew every round. Were it still armed, this
      // press would drop it and the tap would paint nothing.
      ASSERT_TRUE(press(kPaint.handler));
      srand48(seed);
      tapCell(2, 5);
      ASSERT_EQ(game->boxGrid[5][2], star) << "painted, not replaced";
      EXPECT_NE(star->getColor(), before);
      EXPECT_GE(star->getColor(), 1);
      EXPECT_LE(star->getColor(), 4);
      taken.insert(star->getColor());
    }
    // The new colour is one of 1 to 4 other than the old one. Starting from 1 to 4 leaves three
    // choices; starting from 5 leaves all four. Thirty seeds are enough to meet each of them.
    EXPECT_EQ(taken.size(), before == 5 ? 4u : 3u) << "colour " << before;
  }
}

TEST_F(PropsTest, PaintingTheLastPairsStarEndsTheStageAtOnce) {
  own(0, 1, 0, 0);
  GameRunScene* game = gameWithBoard(kNearlyEmpty);
  ASSERT_TRUE(press(kPaint.handler));
  effectsPlayed();
  // The brush must change the colour, and this star's only neighbour is the other 3, so any result
  // breaks the last pair.
  tapCell(0, 0);
  EXPECT_FALSE(game->touchEnabled);
  EXPECT_TRUE(game->stageEnding);
  // The number left is recorded before the sweep empties the grid, which is why it is 4 while the
  // picture below shows no stars.
  EXPECT_EQ(game->leftStarCount, 4);
  EXPECT_EQ(starCount(pictureOf(game)), 0) << "the stars left are being swept";
  EXPECT_FALSE(game->isScheduled("doPrompt"));
  EXPECT_EQ(game->paintCount, 0);
  EXPECT_EQ(game->tipLabel->getString(), "");
  EXPECT_TRUE(effectsPlayed().empty()) << "the brush is silent";
}

TEST_F(PropsTest, PaintingTakesAShowingHintDownAndChoosesTheNextAtOnce) {
  own(0, 1, 0, 0);
  GameRunScene* game = gameWithBoard(kChecker);
  // Past the ten-second wait, so the hint is already pulsing when the star is painted.
  advance(10.5);
  ASSERT_TRUE(game->promptShowing);
  engine::RefPtr<ColorBox> hinted(game->boxGrid[0][8]);
  ASSERT_TRUE(press(kPaint.handler));
  tapCell(8, 1);  // the star above the pair
  EXPECT_FALSE(game->promptShowing);
  EXPECT_EQ(hinted->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(hinted->getScale(), 1.0f);
  EXPECT_TRUE(game->touchEnabled);
  EXPECT_TRUE(game->isScheduled("doPrompt")) << "a new ten-second wait";
  // The painted 2 becomes 1, 3 or 4. A 1 joins three neighbouring 1s and a 3 joins the pair; a 4
  // joins nothing, and the pair of 3s is still there to be hinted.
  EXPECT_GE(game->promptBoxes.size(), 2u);
}

TEST_F(PropsTest, TheRainbowShufflesEveryColourKeepingItsCountAndLeavesHintAndTurnAlone) {
  own(0, 0, 1, 0);
  GameRunScene* game = startGame();
  // Waits until the first end-of-turn check has enabled touches and chosen a hint, since both must
  // be seen to survive the shuffle.
  advance(kIntroUntilFirstCheck + 0.5);
  ASSERT_TRUE(game->touchEnabled);
  const Picture before = pictureOf(game);
  // The old stars by address, to tell a replaced star from one that was merely recoloured.
  std::set<ColorBox*> oldStars;
  for (auto& row : game->boxGrid) oldStars.insert(std::begin(row), std::end(row));
  std::vector<ColorBox*> hint(game->promptBoxes.begin(), game->promptBoxes.end());
  effectsPlayed();
  RecordingBridge::clear();

  // A fixed seed makes the shuffle repeatable; the check that the board changed needs a layout
  // different from the one before.
  srand48(7);
  ASSERT_TRUE(press(kRainbow.handler));
  const Picture after = pictureOf(game);
  EXPECT_EQ(colourCounts(after), colourCounts(before));
  EXPECT_EQ(starCount(after), 100);
  EXPECT_NE(after, before);
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 10; ++column) {
      ColorBox* box = game->boxGrid[row][column];
      EXPECT_EQ(oldStars.count(box), 0u) << "a new star at " << column << "," << row;
      EXPECT_EQ(box->getParent(), game);
      EXPECT_EQ(box->getLocalZOrder(), 3);
      EXPECT_EQ(box->getPosition(), engine::Vec2(64.0f * column, 64.0f * row));
    }
  }
  // Compares the stars themselves, not their number: the hint keeps the replaced stars and is not
  // chosen again.
  EXPECT_EQ(std::vector<ColorBox*>(game->promptBoxes.begin(), game->promptBoxes.end()), hint);
  EXPECT_TRUE(game->isScheduled("doPrompt"));
  // No end-of-turn check is left waiting, so the shuffle does not count as a turn.
  EXPECT_FALSE(game->isScheduled("setPrompt"));
  EXPECT_TRUE(game->touchEnabled);
  EXPECT_EQ(RecordingBridge::events(), std::vector<std::string>{"game_fresh"});
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"Props_Rainbow.ogg"});
  EXPECT_EQ(game->rainbowCount, 0);

  std::vector<engine::Node*> swirls = childrenAtZ(game, 9);
  ASSERT_EQ(swirls.size(), 1u);
  // Keeps the swirl alive so that its parent and final rotation can be read after it leaves the
  // scene.
  engine::RefPtr<engine::Node> swirl(swirls[0]);
  EXPECT_EQ(swirl->getPosition(), engine::Vec2(320, 480));
  advance(1.0);
  // Two full turns are 720 degrees over about two seconds. A steady turn would stand near 360
  // after one second, so more than 690 shows the slowing down.
  EXPECT_GT(swirl->getRotation(), 690.0f) << "eased out: most of the turn comes early";
  EXPECT_LT(swirl->getRotation(), 720.0f);
  advance(1.05);
  EXPECT_EQ(swirl->getParent(), nullptr);
  EXPECT_NEAR(swirl->getRotation(), 720.0f, 1.0f);

  advance(10);
  EXPECT_TRUE(game->promptShowing) << "the wait ran on";
  for (auto& row : game->boxGrid) {
    // The hint now pulses stars that are no longer on the board, so none of the new ones may be
    // running an action.
    for (ColorBox* box : row) EXPECT_EQ(box->getNumberOfRunningActions(), 0u) << "the hinted stars are gone";
  }
}

TEST_F(PropsTest, TheRainbowOnTheEmptyBoardOfAnEndingStageStillPlaysAndIsPaid) {
  own(0, 0, 1, 0);
  GameRunScene* game = gameWithBoard(kNearlyEmpty);
  // Removes the only pair, which leaves two stars standing alone and so brings the stage to its
  // end.
  tapCell(0, 0);
  ASSERT_GT(waitFor([game] { return game->stageEnding; }), 0);
  effectsPlayed();
  ASSERT_TRUE(press(kRainbow.handler));
  EXPECT_EQ(childrenAtZ(game, 9).size(), 1u);
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"Props_Rainbow.ogg"});
  EXPECT_EQ(game->rainbowCount, 0);
  EXPECT_EQ(profile()->getRainBow(), 0);
  EXPECT_EQ(starCount(pictureOf(game)), 0);
}

TEST_F(PropsTest, StarsOnTheirWayWhenTheRainbowComesStillReachTheirCells) {
  // One rainbow for each of the two scenes below; the profile carries the second one over.
  own(0, 0, 2, 0);
  {
    SCOPED_TRACE("dropping in");
    GameRunScene* game = startGame();
    advance(1.5);
    ASSERT_FALSE(allAtRest(game));
    ASSERT_TRUE(press(kRainbow.handler));
    ASSERT_GT(waitFor([game] { return game->touchEnabled; }), 0);
    // Touches are enabled while the top stars may still be landing, so the drop gets extra time
    // before positions are checked.
    advance(1.5);
    EXPECT_TRUE(allAtRest(game));
  }
  {
    SCOPED_TRACE("falling");
    GameRunScene* game = gameWithBoard(kChecker);
    tapCell(8, 0);
    // This callback is scheduled while the stars above the removed pair are falling, which puts
    // the shuffle in the middle of their moves.
    ASSERT_GT(waitFor([game] { return game->isScheduled("moveBoxTwo"); }), 0);
    ASSERT_FALSE(allAtRest(game));
    ASSERT_TRUE(press(kRainbow.handler));
    ASSERT_GT(waitFor([game] { return game->touchEnabled; }), 0);
    // No extra wait here: after a removal, touches come back only when the falling and sliding
    // steps are over.
    EXPECT_TRUE(allAtRest(game));
  }
}

TEST_F(PropsTest, AShuffleThatLeavesNoMoveWaitsForTheNextPropWhileOneCanBePaidFor) {
  const Picture board = {"..........", "..........", "..........", "..........", "..........",
                         "..........", "..........", "..........", "..........", "2.11......"};
  // Twenty seeds reach different layouts, with and without a pair; the bomb in hand must keep the
  // stage open in each.
  for (long seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    own(1, 0, 1, 0);  // a bomb is left after the rainbow
    GameRunScene* game = gameWithBoard(board);
    srand48(seed);
    ASSERT_TRUE(press(kRainbow.handler));
    EXPECT_FALSE(game->stageEnding);
    EXPECT_TRUE(game->touchEnabled);
  }
}

TEST_F(PropsTest, AShuffleThatLeavesNoMoveAndNoPropToPayForEndsTheStageAndAnyOtherLetsPlayGoOn) {
  // Of the three ways to lay out 2, 1, 1 here only the first has a pair.
  const Picture board = {"..........", "..........", "..........", "..........", "..........",
                         "..........", "..........", "..........", "..........", "2.11......"};
  bool seenEnd = false, seenPlayOn = false;
  for (long seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    // The rainbow uses the only piece and there are no diamonds, so nothing can be paid for after
    // the shuffle.
    own(0, 0, 1, 0);
    GameRunScene* game = gameWithBoard(board);
    srand48(seed);
    ASSERT_TRUE(press(kRainbow.handler));
    if (game->stageEnding) {
      seenEnd = true;
      std::string swept;  // the stars left, as the sweep takes them, left to right
      for (ColorBox* box : game->destroyBoxes) swept += static_cast<char>('0' + box->getColor());
      // The cells are columns 0, 2 and 3, so only the last two touch. 1, 2, 1 and 1, 1, 2 both put
      // different colours there, which leaves no move.
      EXPECT_THAT(swept, ::testing::AnyOf("121", "112"));
      EXPECT_FALSE(game->touchEnabled);
      EXPECT_FALSE(game->isScheduled("doPrompt"));
    } else {
      seenPlayOn = true;
      EXPECT_EQ(pictureOf(game)[9], "2.11......");
      EXPECT_TRUE(game->touchEnabled);
      EXPECT_TRUE(game->isScheduled("doPrompt"));
      EXPECT_EQ(game->promptBoxes.size(), 2u) << "the hint still holds the replaced pair";
    }
  }
  // Guards against a run in which all seeds took the same branch and the other branch's checks
  // were not reached.
  EXPECT_TRUE(seenEnd && seenPlayOn) << "the seeds did not give both kinds of layout";
}

}  // namespace
}  // namespace run_scene_test

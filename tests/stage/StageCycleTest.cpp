// A stage from intro to result: the first check 0.8 s after the drop, the end
// bonus, won and lost stages, the mystery stage, continuing and leaving, and
// the saved game written 0.1 s into each stage.

#include "engine/text/Label.h"
#include "engine/text/LabelAtlas.h"
#include "menu/GameLoginScene.h"
#include "stage/BackLayer.h"
#include "stage/GuoguanLayer.h"
#include "stage/MysteryPatterns.h"
#include "stage/RunSceneFixture.h"

namespace run_scene_test {
namespace {

// Tolerance unit for measured times, which can be read only at frame boundaries; spans with both
// ends measured get two of them.
constexpr double kFrame = 1.0 / 60;

// One pair of 3s on the top row of a board with no other group: removing it
// ends the stage with 98 stars left.
const Picture kLastPair = {"3321212121", "1212121212", "2121212121", "1212121212", "2121212121",
                           "1212121212", "2121212121", "1212121212", "2121212121", "1212121212"};
// Four stars: the pair and two loners, so two are left for the bonus.
const Picture kNearlyEmpty = {"..........", "..........", "..........", "..........", "..........",
                              "..........", "..........", "..........", "..........", "33.1.2...."};

// Plays whole stages through taps and button presses, then reads the outcome from the game, its
// dialogs and the saved profile.
class StageCycleTest : public RunSceneTest {
 protected:
  UserInfo* profile() { return UserInfo::sharedUserInfo(); }
  // Taps the cell and waits until the end banner has gone.
  void finishStageWith(GameRunScene* game, int column, int row) {
    tapCell(column, row);
    // Two waits are needed: stageEnding is still false right after the tap, so waiting for false
    // alone would succeed at once. waitFor gives -1 on a timeout, which fails the comparison with
    // 0. The ASSERT macros require this helper to return void.
    ASSERT_GT(waitFor([game] { return game->stageEnding; }), 0) << "the stage did not end";
    ASSERT_GT(waitFor([game] { return !game->stageEnding; }), 0);
  }
  // Finds the first direct child of the game that is a T, or nullptr; tests use the null result to
  // show that a dialog has closed or was not opened.
  template <class T>
  T* dialog(GameRunScene* game) {
    for (engine::Node* child : game->getChildren()) {
      if (auto* layer = dynamic_cast<T*>(child)) return layer;
    }
    return nullptr;
  }
};

// The drop is recognised by the setPrompt timer and the check by touchEnabled turning true, so
// both delays are measured from outside the game.
TEST_F(StageCycleTest, TheFirstBoardIsCheckedPointEightSecondsAfterItDrops) {
  GameRunScene* game = startGame();
  double started = now();
  EXPECT_EQ(game->stageNewsLabel->getString(), "关卡: 1");
  EXPECT_EQ(game->targetLabel->getString(), "目标: 1500");
  double dropped = waitFor([game] { return game->isScheduled("setPrompt"); });
  // Two frames of tolerance, because startGame has already run one frame when the starting time is
  // taken.
  EXPECT_NEAR(dropped - started, 1.3, 2 * kFrame);
  EXPECT_EQ(game->targetNewsLabel->getString(), "目标: 1500");
  double checked = waitFor([game] { return game->touchEnabled; });
  EXPECT_NEAR(checked - dropped, 0.8, kFrame);
  EXPECT_LT(game->boxGrid[9][9]->getPositionY(), 960) << "stars are on their way";
  // The stars are still falling when taps are first accepted. After another 0.3 s each must rest
  // exactly on its cell, for example (576, 576) for row 9, column 9.
  advance(0.3);
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 10; ++column) {
      EXPECT_EQ(game->boxGrid[row][column]->getPosition(), engine::Vec2(64.0f * column, 64.0f * row));
    }
  }
}

// The pair earns 5 × 2² = 20 and the two stars left earn (10 - 2) × 55 = 440, so the stage ends at
// 460 points. That passes the target of 350 and also 1.3 × 350 = 455, which gives the top reward
// of 3.
TEST_F(StageCycleTest, FewStarsLeftEarnTheEndBonusAndWinTheStage) {
  GameRunScene* game = gameWithBoard(kNearlyEmpty);
  game->targetScore = 350;
  finishStageWith(game, 0, 0);
  EXPECT_EQ(game->leftStarCount, 2);
  EXPECT_EQ(game->score, 20u + (10 - 2) * 55);
  EXPECT_TRUE(game->levelClearSprite);
  GuoguanLayer* result = dialog<GuoguanLayer>(game);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->normal);
  EXPECT_EQ(result->reward, 3) << "460 is more than 1.3 × 350";
  EXPECT_EQ(result->getLocalZOrder(), 200);
  EXPECT_EQ(RecordingBridge::events().back(), "game_success");

  // A known balance makes the payment visible: 5 and the reward of 3 give 8.
  profile()->changeDiamond(5);
  ASSERT_TRUE(press("GuoguanLayer.onQueDing"));
  EXPECT_EQ(profile()->getDiamond(), 8);
  EXPECT_EQ(game->stage, 2u);
  // The next target builds on the current one, not on a fixed table: the 1700 added for stage 2
  // goes on top of the 350 set here.
  EXPECT_EQ(game->targetScore, 350u + 1700);
  EXPECT_FALSE(game->levelClearSprite) << "the stamp goes with the new stage";
  EXPECT_EQ(game->targetLabel->getString(), "目标: 2050");
}

// The pair's 20 points are far below the first target of 1500, and 98 stars left are too many for
// a bonus, so the sweep empties the board and the retry dialog opens.
TEST_F(StageCycleTest, TooManyStarsLeftEarnNothingAndLoseTheStage) {
  GameRunScene* game = gameWithBoard(kLastPair);
  finishStageWith(game, 0, 9);
  EXPECT_EQ(game->score, 20u);
  EXPECT_EQ(game->leftStarCount, 98);
  EXPECT_TRUE(game->destroyBoxes.empty()) << "the sweep took every star";
  EXPECT_EQ(pictureOf(game), kEmptyBoard);
  BackLayer* retry = dialog<BackLayer>(game);
  ASSERT_TRUE(retry);
  EXPECT_EQ(retry->getLocalZOrder(), 100);
  EXPECT_EQ(retry->myGame, game);
  EXPECT_EQ(RecordingBridge::events().back(), "game_fail");
}

TEST_F(StageCycleTest, TheSweepBannerWaitsForEveryLeftStar) {
  GameRunScene* game = gameWithBoard(kLastPair);
  tapCell(0, 9);
  double ended = waitFor([game] { return game->stageEnding; });
  double decided = waitFor([game] { return !game->stageEnding; });
  // The sweep takes 0.07 s for each star: 98 × 0.07 = 6.86 s, and with the fixed waits about 8.26
  // s, well inside waitFor's limit of 30 s.
  EXPECT_NEAR(decided - ended, 0.2 + 98 * 0.07 + 1.0 + 0.2, 2 * kFrame);
}

// Runs both sides of the price: 14 diamonds are refused without being touched, 15 are spent to the
// last one.
TEST_F(StageCycleTest, ContinuingCostsFifteenDiamondsAndReplaysTheStage) {
  for (int diamonds : {14, 15}) {
    SCOPED_TRACE(diamonds);
    GameRunScene* game = gameWithBoard(kLastPair);
    // Written after the stage's own save, which ran 0.1 s into the stage and would have replaced
    // it. The 7 differs from the 20 points just earned, so the later check shows that the score
    // comes from the profile.
    profile()->changeScore(7);
    // This sets the balance and does not add to it: the second pass ends at 0 even though the
    // first one left 14.
    profile()->changeDiamond(diamonds);
    finishStageWith(game, 0, 9);
    ASSERT_TRUE(press("BackLayer.continueGame"));
    if (diamonds < 15) {
      EXPECT_EQ(profile()->getDiamond(), 14);
      EXPECT_TRUE(dialog<BackLayer>(game)) << "the dialog stays";
      // The swept board stays empty, so a refused payment does not start a stage.
      EXPECT_FALSE(game->boxGrid[0][0]);
      continue;
    }
    step();
    EXPECT_EQ(profile()->getDiamond(), 0);
    EXPECT_FALSE(dialog<BackLayer>(game));
    EXPECT_EQ(game->score, 7u) << "the score saved when the stage began";
    EXPECT_EQ(game->scoreLabel->getString(), "7");
    EXPECT_EQ(game->stage, 1u);
    EXPECT_EQ(game->targetScore, 1500u);
    EXPECT_TRUE(game->boxGrid[9][9]) << "a new board";
    EXPECT_GT(waitFor([game] { return game->touchEnabled; }), 0);
  }
}

TEST_F(StageCycleTest, LeavingALostGameResetsTheSavedGame) {
  GameRunScene* game = gameWithBoard(kLastPair);
  // Also set after the stage's save, so that the level read back as 1 must come from leaving and
  // not from that save.
  profile()->changeLeavel(4);
  finishStageWith(game, 0, 9);
  ASSERT_TRUE(press("BackLayer.leaveGame"));
  EXPECT_EQ(profile()->getLeavel(), 1u);
  EXPECT_EQ(profile()->getScore(), 0u);
  // The reset writes 1000 here, which differs from the 1500 that a new game's first stage saves.
  EXPECT_EQ(profile()->getPointScore(), 1000u);
  EXPECT_NE(profile()->runScene, game);
  // The change of scene takes about a second, so the main menu is looked for after that time.
  advance(1.1);
  EXPECT_TRUE(dynamic_cast<GameLoginScene*>(scene()->getChildren().front())) << "leaving returns to the main menu";
}

// Winning stage 2 first announces a mystery stage, during which the stage number and target stand
// still; stage 3 begins when the mystery stage ends.
TEST_F(StageCycleTest, StageTwoLeadsThroughAMysteryStageToStageThree) {
  GameRunScene* game = gameWithBoard(kLastPair);
  game->stage = 2;
  // A target of 10 lets the pair's 20 points win the stage.
  game->targetScore = 10;
  finishStageWith(game, 0, 9);
  GuoguanLayer* announcement = dialog<GuoguanLayer>(game);
  ASSERT_TRUE(announcement);
  EXPECT_FALSE(announcement->normal);
  EXPECT_TRUE(game->isMysteryStage);
  profile()->changeDiamond(2);
  ASSERT_TRUE(press("GuoguanLayer.onQueDing"));
  EXPECT_EQ(profile()->getDiamond(), 2) << "the announcement pays nothing";
  EXPECT_EQ(game->stage, 2u);
  EXPECT_EQ(game->targetScore, 10u);
  EXPECT_EQ(game->targetLabel->getString(), "目标: ");
  EXPECT_EQ(game->stageNewsLabel->getString(), "神秘关卡");

  // The test does not rely on which pattern is chosen: the board must match one of them in all
  // hundred cells.
  bool isAPattern = false;
  for (int p = 0; p < MysteryPatterns::kCount; ++p) {
    bool same = true;
    for (int row = 0; row < 10; ++row) {
      for (int column = 0; column < 10; ++column) {
        // Mind the order of the indices: the grid takes the row first, colourAt takes the column
        // first.
        same = same && game->boxGrid[row][column]->getColor() == MysteryPatterns::colourAt(p, column, row);
      }
    }
    isAPattern = isAPattern || same;
  }
  EXPECT_TRUE(isAPattern);
  ASSERT_GT(waitFor([game] { return game->touchEnabled; }), 0);
  EXPECT_EQ(game->targetNewsLabel->getString(), "目标:刷刷刷~~~");

  // However little is scored, the mystery stage cannot be lost.
  game->unschedule("doPrompt");
  // The hint timer is stopped before this call, because setBoard takes away the stars that a hint
  // would work on.
  setBoard(game, kLastPair);
  std::uint32_t before = game->score;
  finishStageWith(game, 0, 9);
  EXPECT_EQ(game->score, before) << "no points, no bonus";
  EXPECT_FALSE(dialog<BackLayer>(game));
  EXPECT_FALSE(game->isMysteryStage);
  // No button is pressed this time: the end of the mystery stage leads straight into stage 3,
  // whose increase of 1860 is the step from 3200 to 5060 in the regular targets.
  EXPECT_EQ(game->stage, 3u);
  EXPECT_EQ(game->targetScore, 10u + 1860);
}

TEST_F(StageCycleTest, EachStageIsSavedATenthOfASecondAfterItBegins) {
  // Lower than the 20 points to come, so the save has to raise it.
  profile()->changeHighestScore(5);
  GameRunScene* game = gameWithBoard(kLastPair);
  game->targetScore = 10;
  finishStageWith(game, 0, 9);
  ASSERT_TRUE(press("GuoguanLayer.onQueDing"));
  EXPECT_EQ(profile()->getLeavel(), 1u) << "not yet: still the first stage's save";
  // 0.05 s and then 0.07 s more put one look before the 0.1 s mark and one after it.
  advance(0.05);
  EXPECT_EQ(profile()->getLeavel(), 1u);
  advance(0.07);
  EXPECT_EQ(profile()->getLeavel(), 2u);
  EXPECT_EQ(profile()->getScore(), 20u);
  EXPECT_EQ(profile()->getPointScore(), 10u + 1700);
  EXPECT_EQ(profile()->getHighestScore(), 20u);
  EXPECT_EQ(game->highestScore, 20u);

  // The round trip: a second game built from the profile must show the numbers that the first one
  // saved, with the target 10 + 1700 = 1710.
  GameRunScene* continued = startGame(false);
  EXPECT_EQ(continued->stage, 2u);
  EXPECT_EQ(continued->score, 20u);
  EXPECT_EQ(continued->targetScore, 1710u);
  EXPECT_EQ(continued->stageNewsLabel->getString(), "关卡: 2");
  EXPECT_EQ(continued->bestScoreAtlas->getString(), "20");
}

// The first stage is saved like every later one, over whatever game was
// saved before: a new game's own numbers, a continued game's the same again.
TEST_F(StageCycleTest, TheFirstStageOfANewOrAContinuedGameIsSavedATenthOfASecondAfterItBegins) {
  struct Case {
    bool newGame;
    std::uint32_t stage, score, target;  // what the profile holds afterwards
  };
  // The saved game is at stage 10 in both cases. A new game has to overwrite it with 1, 0 and
  // 1500, while a continued game keeps its numbers.
  const Case cases[] = {{true, 1, 0, 1500}, {false, 10, 50000, 60000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newGame ? "a new game" : "a continued game");
    profile()->changeLeavel(10);
    profile()->changeScore(50000);
    profile()->changePointScore(60000);
    profile()->changeHighestScore(0);
    GameRunScene* game = startGame(c.newGame);
    advance(0.05);
    EXPECT_EQ(profile()->getLeavel(), 10u) << "not yet";
    advance(0.07);
    EXPECT_EQ(profile()->getLeavel(), c.stage);
    EXPECT_EQ(profile()->getScore(), c.score);
    EXPECT_EQ(profile()->getPointScore(), c.target);
    // For the continued game the other values read the same before and after the save; the highest
    // score, raised from 0 to 50000, is what shows that the save ran.
    EXPECT_EQ(profile()->getHighestScore(), c.score);
    EXPECT_EQ(game->stage, c.stage);
  }
}

// A score is stored but no stage: the stage and target fall back to the first stage's, while the
// 300 points are kept.
TEST_F(StageCycleTest, AContinuedGameWithNothingSavedStartsAtStageOne) {
  profile()->changeScore(300);
  GameRunScene* game = startGame(false);
  EXPECT_EQ(game->stage, 1u);
  EXPECT_EQ(game->targetScore, 1500u);
  EXPECT_EQ(game->score, 300u);
  EXPECT_EQ(game->scoreLabel->getString(), "300");
}

}  // namespace
}  // namespace run_scene_test

// Dialogs over the run scene: no touch gets past them to the board or the
// HUD, the back key still opens a pause dialog every time, and the game goes
// on beneath them.

#include "board/RunSceneFixture.h"
#include "stage/GuoguanLayer.h"
#include "stage/PauseLayer.h"

namespace board_test {
namespace {

// A pair of 3s at the top left, nothing else removable, before or after.
const Picture kPair = {"3321212121", "1212121212", "2121212121", "1212121212", "2121212121",
                       "1212121212", "2121212121", "1212121212", "2121212121", "1212121212"};

class DialogsTest : public RunSceneTest {};

TEST_F(DialogsTest, APauseDialogKeepsTouchesOffTheBoardAndTheHud) {
  GameRunScene* game = gameWithBoard(kPair);
  ASSERT_TRUE(press("GameRunScene.pauseGame"));
  ASSERT_EQ(countChildren<PauseLayer>(game), 1);
  EXPECT_EQ(game->getChildByTag(GameRunScene::kPauseDialogTag)->getLocalZOrder(), 50);

  tapCell(0, 9);
  EXPECT_EQ(pictureOf(game), kPair) << "the board did not see the tap";
  EXPECT_TRUE(game->touchEnabled);
  tap(game->convertToWorldSpace(engine::Vec2(600, 900)));
  EXPECT_TRUE(press("GameRunScene.pauseGame"));  // the tap lands on the dialog, not the button
  EXPECT_EQ(countChildren<PauseLayer>(game), 1);

  ASSERT_TRUE(press("PauseLayer.ctuClick", 2));
  EXPECT_EQ(countChildren<PauseLayer>(game), 0);
  EXPECT_EQ(RecordingBridge::events().back(), "pause_continue");
  tapCell(0, 9);
  EXPECT_FALSE(game->touchEnabled) << "closed, the board takes taps again";
}

TEST_F(DialogsTest, TheBackKeyOpensAnotherPauseDialogEachTime) {
  GameRunScene* game = gameWithBoard(kPair);
  pressBack();
  pressBack();
  EXPECT_EQ(countChildren<PauseLayer>(game), 2);
  EXPECT_EQ(RecordingBridge::events(), (std::vector<std::string>{"mobi_back", "mobi_back"}));
  ASSERT_TRUE(press("PauseLayer.ctuClick"));
  EXPECT_EQ(countChildren<PauseLayer>(game), 1) << "each is closed by its own button";
}

TEST_F(DialogsTest, UnderTheResultLayerAPauseDialogCannotBeReached) {
  GameRunScene* game = gameWithBoard(kPair);
  game->targetScore = 10;
  tapCell(0, 9);
  ASSERT_GT(waitFor([game] { return countChildren<GuoguanLayer>(game) == 1; }), 0);
  pressBack();
  ASSERT_EQ(countChildren<PauseLayer>(game), 1);
  EXPECT_TRUE(press("PauseLayer.exitClick"));
  EXPECT_EQ(UserInfo::sharedUserInfo()->runScene, game) << "the result layer's mask took the tap";
  EXPECT_EQ(countChildren<PauseLayer>(game), 1);

  ASSERT_TRUE(press("GuoguanLayer.onQueDing"));
  EXPECT_EQ(countChildren<GuoguanLayer>(game), 0);
  EXPECT_EQ(game->stage, 2u);
  ASSERT_TRUE(press("PauseLayer.ctuClick"));
  EXPECT_EQ(countChildren<PauseLayer>(game), 0);
}

TEST_F(DialogsTest, TheGameGoesOnBeneathThePauseDialog) {
  GameRunScene* game = gameWithBoard(kPair);
  pressBack();
  advance(10.1);
  EXPECT_TRUE(game->promptShowing) << "the hint starts behind the dialog";
}

TEST_F(DialogsTest, LeavingFromPauseKeepsTheSavedGame) {
  UserInfo* profile = UserInfo::sharedUserInfo();
  profile->changeLeavel(3);
  profile->changePointScore(5060);
  GameRunScene* game = gameWithBoard(kPair);
  pressBack();
  ASSERT_TRUE(press("PauseLayer.exitClick"));
  EXPECT_NE(profile->runScene, game) << "the next scene took its place";
  EXPECT_EQ(RecordingBridge::events().back(), "pause_2main");
  EXPECT_EQ(profile->getLeavel(), 3u);
  EXPECT_EQ(profile->getPointScore(), 5060u);
  advance(1.1);
  EXPECT_NE(dynamic_cast<GameRunScene*>(scene()->getChildren().front()), game);
}

}  // namespace
}  // namespace board_test

/*
 * Checks that the menu's two start buttons hand their choice to the installed GameStarter, and
 * what they do when there is none. Fake functions record what they are asked in namespace
 * variables, which SetUp clears before each test. openBareMenu then installs a starter and builds
 * the menu under test. The starter is set through a free function and outlives a test, so TearDown
 * puts the earlier one back.
 */
#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "engine/LogCapture.h"
#include "menu/GameStarter.h"

namespace menu_test {
namespace {

// What the fake starter was asked for.
std::vector<bool> gamesAsked;
int pictureLists = 0;
int skeletonAsks = 0;
engine::Scene* lastGame = nullptr;

engine::Scene* fakeGame(bool newGame) {
  gamesAsked.push_back(newGame);
  lastGame = engine::Scene::create();
  // The scene gets a child because tests reach a scene's content with getChildren().front(), which
  // needs a non-empty list.
  lastGame->addChild(engine::Node::create());
  return lastGame;
}

std::vector<std::string> fakePictures() {
  ++pictureLists;
  return {"queren.png"};
}

void fakeSkeletons() { ++skeletonAsks; }

class GameStarterTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    saved = gameStarter();
    gamesAsked.clear();
    pictureLists = 0;
    skeletonAsks = 0;
    lastGame = nullptr;
  }
  void TearDown() override {
    setGameStarter(saved);
    MenuTest::TearDown();
  }
  // A menu made straight from the menu's own code with this starter, not as
  // the game makes it; today's sign-in is claimed first, so no dialog covers it.
  GameLoginScene* openBareMenu(const GameStarter& starter) {
    // This first menu serves to store the sign-in date. The counters are zeroed after it, so they
    // count the second menu alone.
    openMenuSignedIn();
    setGameStarter(starter);
    pictureLists = 0;
    skeletonAsks = 0;
    engine::Scene* menuScene = GameLoginScene::scene();
    engine::Director::getInstance().replaceScene(menuScene);
    step();
    return dynamic_cast<GameLoginScene*>(menuScene->getChildren().front());
  }

  GameStarter saved;
};

TEST_F(GameStarterTest, EachStartButtonAsksTheInstalledStarterForItsGame) {
  struct Case {
    const char* button;
    bool newGame;
  };
  for (Case c : {Case{"GameLoginScene.newGameStart", true}, Case{"GameLoginScene.continueGame", false}}) {
    SCOPED_TRACE(c.button);
    gamesAsked.clear();
    ASSERT_TRUE(openBareMenu({&fakeGame, &fakePictures, &fakeSkeletons}));
    EXPECT_EQ(pictureLists, 1) << "one list of pictures ahead per menu";
    EXPECT_EQ(skeletonAsks, 1) << "the skeletons asked for ahead once per menu";
    ASSERT_TRUE(press(c.button));
    step();
    // Comparing with a one-element list also shows that building the menu asked for no game and
    // that one press asked once.
    EXPECT_EQ(gamesAsked, std::vector<bool>{c.newGame});
    EXPECT_EQ(engine::Director::getInstance().getRunningScene(), lastGame);
  }
}

TEST_F(GameStarterTest, WithoutAStarterTheStartButtonsLogAndStayOnTheMenu) {
  GameLoginScene* menu = openBareMenu({});
  ASSERT_TRUE(menu);
  for (const char* button : {"GameLoginScene.newGameStart", "GameLoginScene.continueGame"}) {
    SCOPED_TRACE(button);
    // Capturing starts after the menu is built, so the single expected line comes from the press.
    support::LogCapture log;
    ASSERT_TRUE(press(button));
    step();
    EXPECT_EQ(scene()->getChildren().front(), menu);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("no game starter"), std::string::npos) << log.lines[0];
  }
}

}  // namespace
}  // namespace menu_test

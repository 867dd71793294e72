/*
 * Tests the main menu as the game builds it: where its buttons lie, what each one opens or starts,
 * the sound switch, the falling spider and the back key. Most tests claim the sign-in first, so
 * that taps reach the menu, then press buttons by handler name and look at the running scene, the
 * open dialogs or the events sent to the recording bridge. Time moves only when a test steps or
 * advances the engine, which lets the spider's delay be checked closely.
 */
#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "audio/AudioManager.h"
#include "engine/storage/KeyValueStore.h"
#include "menu/HelpLayer.h"
#include "menu/MagicShopLayer.h"
#include "menu/SignIn.h"
#include "menu/ZPLayer.h"
#include "stage/GameRunScene.h"
#include "stage/PauseLayer.h"

namespace menu_test {
namespace {

class MainMenuTest : public MenuTest {
 protected:
  std::vector<engine::Sprite*> spiders(GameLoginScene* menu) {
    std::vector<engine::Sprite*> found;
    for (engine::Sprite* sprite : childrenOf<engine::Sprite>(menu)) {
      if (pictureOf(sprite) == "spider.png") found.push_back(sprite);
    }
    return found;
  }
  engine::Size imageSize(const char* file) { return engine::Sprite::create(file)->getContentSize(); }
  // k counts from 1 as in press(), and at() throws if there is no such button, so a missing one
  // fails the test.
  engine::Vec2 buttonAt(const std::string& name, int k = 1) { return buttons(name).at(k - 1)->getPosition(); }
};

TEST_F(MainMenuTest, ButtonsArePlacedFromTheVisibleSizeAndThePictures) {
  struct Screen {
    float width, height;
  };
  for (Screen screen : {Screen{640, 960}, Screen{720, 1280}, Screen{768, 1024}}) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    useScreen(screen.width, screen.height);
    openMenuSignedIn();
    // Expected places come from the visible size the engine reports, not from the numbers passed
    // to useScreen, so they hold even if the two differ.
    engine::Size visible = engine::Director::getInstance().getVisibleSize();
    float w = visible.width, h = visible.height;
    // Two thirds of the height, less an offset: a visible height of 960 gives 640, so the two
    // buttons lie at 440 and 340.
    EXPECT_EQ(buttonAt("GameLoginScene.newGameStart"), engine::Vec2(w / 2, (h + h) / 3 - 200));
    EXPECT_EQ(buttonAt("GameLoginScene.continueGame"), engine::Vec2(w / 2, (h + h) / 3 - 300));
    EXPECT_EQ(buttonAt("GameLoginScene.onAndOffSound"), engine::Vec2(w - 70, 270));
    EXPECT_EQ(buttonAt("GameLoginScene.getHelp"), engine::Vec2(w - 70, 350));
    engine::Size rank = imageSize("rank.png");
    // The bottom row is measured from this point, derived from the size of rank.png, although no
    // button sits there. The wheel is placed from it, and the shop and the badge from the wheel.
    engine::Vec2 anchor(rank.width / 2 + 20, rank.height / 2);
    engine::Vec2 wheel = buttonAt("GameLoginScene.getZP");
    EXPECT_EQ(wheel, engine::Vec2(anchor.x + imageSize("zpIcon.png").width + 20, anchor.y));
    EXPECT_EQ(buttonAt("GameLoginScene.gotoMagicShop"),
              engine::Vec2(wheel.x + imageSize("shopIcon.png").width + 20, anchor.y));
    EXPECT_EQ(buttonAt("GameLoginScene.getHelp", 2), wheel + engine::Vec2(30, 60));
  }
}

TEST_F(MainMenuTest, TheMenuHoldsSevenButtonsAndNothingAtTheRowAnchor) {
  GameLoginScene* menu = openMenuSignedIn();
  std::vector<engine::Menu*> menus = childrenOf<engine::Menu>(menu);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0]->getLocalZOrder(), 1);
  // The order matters as well as the names: getHelp appears twice, and its order here decides
  // which button is k = 1 and which is k = 2 elsewhere.
  std::vector<std::string> names;
  for (engine::Node* item : menus[0]->getChildren()) names.push_back(dynamic_cast<engine::MenuItem*>(item)->getHandlerName());
  EXPECT_EQ(names, (std::vector<std::string>{"GameLoginScene.newGameStart", "GameLoginScene.continueGame",
                                             "GameLoginScene.onAndOffSound", "GameLoginScene.getHelp",
                                             "GameLoginScene.getZP", "GameLoginScene.gotoMagicShop",
                                             "GameLoginScene.getHelp"}));
  engine::Size rank = imageSize("rank.png");
  tap(rank.width / 2 + 20, rank.height / 2);
  EXPECT_TRUE(dialogs().empty()) << "nothing reacts at the anchor";
}

TEST_F(MainMenuTest, WhereTheBadgeCoversTheWheelATapOpensHelp) {
  openMenuSignedIn();
  engine::MenuItem* badge = buttons("GameLoginScene.getHelp").at(1);
  engine::MenuItem* wheel = buttons("GameLoginScene.getZP").at(0);
  engine::Rect badgeBox = badge->getWorldBoundingBox();
  // The badge's centre is 30 right of and 60 above the wheel's, so its lower left corner points
  // towards the wheel. Two units inside that corner the pictures should overlap, and the assertion
  // below makes sure of it before the tap.
  engine::Vec2 overlap(badgeBox.origin.x + 2, badgeBox.origin.y + 2);
  ASSERT_TRUE(wheel->containsWorldPoint(overlap));
  tap(overlap);
  EXPECT_TRUE(topDialog<HelpLayer>());
}

TEST_F(MainMenuTest, TheSoundSwitchToggledTwiceReturnsToItsFirstImageAndState) {
  GameLoginScene* menu = openMenuSignedIn();
  AudioManager* audio = AudioManager::ShareAudioManager();
  // The starting state is read, not assumed, because the audio manager is shared and may have been
  // switched before. The expected images and stored texts follow from it.
  bool first = audio->isMusicOn();
  const char* firstImage = first ? "button_sound_on.png" : "button_sound_off.png";
  const char* otherImage = first ? "button_sound_off.png" : "button_sound_on.png";
  EXPECT_EQ(pictureOf(menu->getSoundButton()->getNormalImage()), firstImage);

  ASSERT_TRUE(press("GameLoginScene.onAndOffSound"));
  EXPECT_EQ(audio->isMusicOn(), !first);
  EXPECT_EQ(pictureOf(menu->getSoundButton()->getNormalImage()), otherImage);
  EXPECT_EQ(pictureOf(menu->getSoundButton()->getSelectedImage()), firstImage) << "the pressed image stays";
  EXPECT_EQ(engine::KeyValueStore::shared().find("Sound"), first ? "false" : "true");

  ASSERT_TRUE(press("GameLoginScene.onAndOffSound"));
  EXPECT_EQ(audio->isMusicOn(), first);
  EXPECT_EQ(pictureOf(menu->getSoundButton()->getNormalImage()), firstImage);
  EXPECT_EQ(engine::KeyValueStore::shared().find("Sound"), first ? "true" : "false");

  // A third press leaves the switch flipped, so the new menu has to show the other image and
  // cannot pass by showing a default equal to the first state.
  ASSERT_TRUE(press("GameLoginScene.onAndOffSound"));
  EXPECT_EQ(pictureOf(openMenuSignedIn()->getSoundButton()->getNormalImage()), otherImage)
      << "a new menu shows the switch as it is";
  // Puts the shared audio manager back as it was found, so later tests are not affected.
  audio->setMusicOn(first);
}

TEST_F(MainMenuTest, NewGameAndContinueStartTheRunScene) {
  struct Case {
    const char* button;
    const char* event;
  };
  for (Case c : {Case{"GameLoginScene.newGameStart", "main_new"}, Case{"GameLoginScene.continueGame", "main_continue"}}) {
    SCOPED_TRACE(c.button);
    openMenuSignedIn();
    // Opening the menu sends an event of its own. Without this the start event would not be at the
    // front of the list.
    RecordingBridge::clear();
    ASSERT_TRUE(press(c.button));
    step();
    EXPECT_TRUE(dynamic_cast<GameRunScene*>(scene()->getChildren().front()));
    ASSERT_FALSE(RecordingBridge::events().empty());
    EXPECT_EQ(RecordingBridge::events().front(), c.event);
  }
}

TEST_F(MainMenuTest, TheSpiderDropsOnceOneSecondAfterEachBuild) {
  GameLoginScene* menu = openMenuSignedIn();
  // The two advances stop at 0.95 s and 1.05 s, on either side of the one-second delay.
  advance(0.95);
  EXPECT_TRUE(spiders(menu).empty());
  advance(0.1);
  ASSERT_EQ(spiders(menu).size(), 1u);
  engine::Size visible = engine::Director::getInstance().getVisibleSize();
  EXPECT_EQ(spiders(menu)[0]->getPosition().x, visible.width / 2 + 130);
  // About 4.15 s have now passed since the build. Even a 3 s drop that began at 1 s has ended by
  // then, so the resting height does not depend on which duration was used.
  advance(3.1);
  EXPECT_FLOAT_EQ(spiders(menu)[0]->getPositionX(), visible.width / 2 + 130);
  EXPECT_NEAR(spiders(menu)[0]->getPositionY(), visible.height / 2 + 380, 0.01) << "at rest after 2 or 3 s";
  advance(5);
  EXPECT_EQ(spiders(menu).size(), 1u) << "never twice in one menu";
}

TEST_F(MainMenuTest, LeavingTheRunSceneReturnsToAMenuWhoseSpiderDropsOnce) {
  openMenuSignedIn();
  ASSERT_TRUE(press("GameLoginScene.newGameStart"));
  advance(2.5);
  auto* game = dynamic_cast<GameRunScene*>(scene()->getChildren().front());
  ASSERT_TRUE(game);
  game->openPauseDialog();
  ASSERT_TRUE(press("PauseLayer.exitClick"));
  advance(1.2);  // the cross-fade
  auto* menu = dynamic_cast<GameLoginScene*>(scene()->getChildren().front());
  ASSERT_TRUE(menu);
  EXPECT_EQ(UserInfo::sharedUserInfo()->runScene, nullptr);
  // Six seconds cover the delay of one second and the longest drop, with time left for a second
  // spider to show up if there were one.
  advance(6);
  EXPECT_EQ(spiders(menu).size(), 1u);
}

TEST_F(MainMenuTest, TheBackKeyEndsTheProgramAlsoUnderADialog) {
  struct Case {
    const char* opener;  // nullptr: the sign-in dialog of a fresh player (the first case)
  };
  // The order of the cases counts. openMenuSignedIn stores a claimed date in the profile, which
  // outlasts the director's reset, so after it no sign-in dialog would open.
  for (Case c : {Case{nullptr}, Case{"GameLoginScene.getZP"}, Case{"GameLoginScene.gotoMagicShop"},
                 Case{"GameLoginScene.getHelp"}}) {
    SCOPED_TRACE(c.opener ? c.opener : "sign-in");
    // Each round ends the director, so it is reset before the next; otherwise hasEnded() would
    // still be true. openMenu replaces a running scene, so an empty one is started first.
    engine::Director::getInstance().reset();
    engine::Director::getInstance().runWithScene(engine::Scene::create());
    RecordingBridge::clear();
    if (c.opener) {
      openMenuSignedIn();
      ASSERT_TRUE(press(c.opener));
    } else {
      openMenu();
    }
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_FALSE(engine::Director::getInstance().hasEnded());
    pressBack();
    EXPECT_TRUE(engine::Director::getInstance().hasEnded());
    EXPECT_EQ(RecordingBridge::events().back(), "mobi_back");
  }
}

// A web page cannot close its tab: the host refuses the end, and the menu
// stays up and keeps answering, back key and buttons alike.
TEST_F(MainMenuTest, AHostThatCannotCloseKeepsTheMenuRunningAfterTheBackKey) {
  int refusals = 0;
  engine::Director::getInstance().setEndRefusal([&] { ++refusals; });
  GameLoginScene* menu = openMenuSignedIn();
  pressBack();
  // The second press shows that the key still works after a refusal; the count of 2 below depends
  // on it.
  pressBack();
  // The callback refers to a local variable, so it is removed before the test returns and before
  // any assertion that could leave early.
  engine::Director::getInstance().setEndRefusal(nullptr);
  EXPECT_EQ(refusals, 2);
  EXPECT_FALSE(engine::Director::getInstance().hasEnded());
  EXPECT_EQ(engine::Director::getInstance().getRunningScene()->getChildren().front(), menu);
  ASSERT_TRUE(press("GameLoginScene.getHelp"));
  EXPECT_EQ(dialogs().size(), 1u);
}

}  // namespace
}  // namespace menu_test

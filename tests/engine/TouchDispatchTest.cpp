// Who gets a touch: menus, overlapping items, dialog masks, fixed-priority
// listeners, and what happens when a handler removes what it belongs to.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "menu/DialogMaskLayer.h"
#include "support/TestSupport.h"

using namespace engine;

namespace {

// A button of a given size without a picture: a plain node as its image.
MenuItem* button(std::vector<std::string>& log, const std::string& name, Vec2 at, Size size = Size(100, 60)) {
  // No picture is needed, since the content size alone gives the area that can be hit, centred on
  // the item's position.
  Node* image = Node::create();
  image->setContentSize(size);
  // The handler keeps a reference to the log but its own copy of the name, so the log must outlive
  // the item.
  auto* item = MenuItemSprite::create(image, nullptr, MenuHandler{[&log, name](Ref*) { log.push_back(name); }, name});
  item->setPosition(at);
  return item;
}

// The items are added in the order of the list, and that order decides which one wins where they
// overlap.
Menu* menuWith(std::initializer_list<MenuItem*> items) {
  Menu* menu = Menu::create();
  menu->setAnchorPoint(Vec2(0, 0));
  for (MenuItem* item : items) menu->addChild(item);
  return menu;
}

class TouchDispatchTest : public support::EngineTest {
 protected:
  // Handlers append their names here in the order they run. Tests compare the whole vector, so an
  // extra call fails them as surely as a missing one.
  std::vector<std::string> log;

  // The board's listener: fixed priority 1, not swallowing.
  EventListenerTouchOneByOne* addBoardListener(bool claim = true) {
    // The entry is written before the claim is returned, so the log shows that the touch arrived
    // whatever the listener answers.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this, claim](Touch*, Event*) {
      log.push_back("board");
      return claim;
    };
    // No node owns this listener, so it stays registered until it is removed by hand. The returned
    // pointer is what a test needs for that.
    Director::getInstance().getEventDispatcher().addEventListenerWithFixedPriority(listener, 1);
    return listener;
  }
};

TEST_F(TouchDispatchTest, WhereItemsOverlapTheOneAddedLastWins) {
  // The wheel covers x 250 to 350 and y 270 to 330, the badge x 280 to 380 and y 300 to 360. So
  // (320, 320) lies in both and (260, 280) only in the wheel.
  scene()->addChild(menuWith({button(log, "wheel", {300, 300}), button(log, "badge", {330, 330})}));
  tap(320, 320);  // inside both
  tap(260, 280);  // inside the first only
  EXPECT_EQ(log, (std::vector<std::string>{"badge", "wheel"}));
}

TEST_F(TouchDispatchTest, ItemActivatesOnlyWhenTheTouchEndsInsideIt) {
  scene()->addChild(menuWith({button(log, "start", {320, 480})}));
  // The touch begins on the item and ends far from it, which must not count. The tap afterwards
  // shows that the item still works after such a cancelled press.
  touchDown({320, 480});
  touchUp({600, 900});
  EXPECT_TRUE(log.empty());
  tap(320, 480);
  EXPECT_EQ(log, std::vector<std::string>{"start"});
}

TEST_F(TouchDispatchTest, MenuClaimsOnlyTouchesOnItsItemsAndTheRestReachTheBoard) {
  scene()->addChild(menuWith({button(log, "pause", {500, 900})}));
  addBoardListener();
  // The button covers x 450 to 550 and y 870 to 930. The board listens everywhere, so its absence
  // from the log for this tap shows that the menu kept the touch.
  tap(500, 900);
  tap(100, 100);
  EXPECT_EQ(log, (std::vector<std::string>{"pause", "board"}));
}

TEST_F(TouchDispatchTest, OpenDialogSwallowsEveryTouchOutsideItsOwnButtons) {
  scene()->addChild(menuWith({button(log, "screen", {320, 480})}));
  addBoardListener();
  Layer* dialog = Layer::create();
  dialog->addChild(DialogMaskLayer::create(), 0);
  dialog->addChild(menuWith({button(log, "dialog", {320, 200})}), 4);
  // Order 5 puts the dialog above the screen's menu, and within the dialog the buttons at 4 come
  // before the mask at 0.
  scene()->addChild(dialog, 5);

  tap(320, 480);  // the screen's button beneath the mask
  tap(10, 10);    // the board
  tap(320, 200);  // the dialog's own button
  EXPECT_EQ(log, std::vector<std::string>{"dialog"});

  // The mask's listener goes with the dialog, so the same two points now reach what lay beneath.
  dialog->removeFromParent();
  tap(320, 480);
  tap(10, 10);
  EXPECT_EQ(log, (std::vector<std::string>{"dialog", "screen", "board"}));
}

TEST_F(TouchDispatchTest, UpperDialogTakesTouchesMeantForTheLowerDialogsButtons) {
  auto addDialog = [&](const std::string& name, int z, Vec2 buttonAt) {
    Layer* dialog = Layer::create();
    dialog->addChild(DialogMaskLayer::create(), 0);
    dialog->addChild(menuWith({button(log, name, buttonAt)}), 4);
    scene()->addChild(dialog, z);
    return dialog;
  };
  addDialog("pause", 50, {320, 300});
  Layer* result = addDialog("result", 200, {320, 600});
  // This is the centre of the lower dialog's button, but the mask of the dialog at order 200 is
  // asked before anything at order 50.
  tap(320, 300);
  EXPECT_TRUE(log.empty());
  tap(320, 600);
  result->removeFromParent();
  tap(320, 300);
  EXPECT_EQ(log, (std::vector<std::string>{"result", "pause"}));
}

TEST_F(TouchDispatchTest, MovedAndScaledDialogStillSwallowsEverywhere) {
  Layer* dialog = Layer::create();
  dialog->addChild(DialogMaskLayer::create(), 0);
  dialog->setPosition(Vec2(320, 480));  // the mask now dims only the upper right quarter
  dialog->setScale(1.5f);
  scene()->addChild(dialog, 200);
  addBoardListener();
  // The point is outside the area the moved mask covers, so swallowing cannot depend on the mask's
  // bounds.
  tap(10, 10);
  EXPECT_TRUE(log.empty());
}

TEST_F(TouchDispatchTest, ButtonOfAScaledDialogIsHitWhereItIsDrawn) {
  Layer* dialog = Layer::create();
  dialog->addChild(menuWith({button(log, "close", {420, 480}, Size(40, 40))}), 4);
  dialog->setScale(1.5f);  // about the screen's centre (320, 480): the button moves to x = 470
  scene()->addChild(dialog, 50);
  // Scaled, the button is 60 wide and covers x 440 to 500. Its unscaled centre at 420 is therefore
  // a miss, and 470 = 320 + 100 * 1.5 is a hit.
  tap(420, 480);
  EXPECT_TRUE(log.empty());
  tap(470, 480);
  EXPECT_EQ(log, std::vector<std::string>{"close"});
}

TEST_F(TouchDispatchTest, HandlerThatRemovesItsOwnDialogIsSafe) {
  Layer* dialog = Layer::create();
  dialog->addChild(DialogMaskLayer::create(), 0);
  Node* image = Node::create();
  image->setContentSize(Size(100, 60));
  // This runs while the menu is still handling the touch, so the dialog, the menu, the item and
  // this very closure must outlive the call that removes them.
  auto* close = MenuItemSprite::create(image, nullptr, MenuHandler{[&](Ref*) {
    log.push_back("close");
    dialog->removeFromParent();
  }, "Dialog.exitClick"});
  close->setPosition(Vec2(320, 480));
  dialog->addChild(menuWith({close}), 4);
  scene()->addChild(dialog, 5);
  addBoardListener();

  tap(320, 480);
  step(2);  // the dialog is freed at the end of the frame
  // With the dialog gone, neither its button nor its mask may take this touch, so it falls through
  // to the board.
  tap(320, 480);
  EXPECT_EQ(log, (std::vector<std::string>{"close", "board"}));
  EXPECT_EQ(scene()->getChildrenCount(), 0u);
}

TEST_F(TouchDispatchTest, SwallowingListenerStopsLaterOnesAndANonSwallowingOneDoesNot) {
  // Both passes share one scene and one log, so each must take away its own listeners, or the
  // second would find a leftover board listener and log twice.
  for (bool swallow : {true, false}) {
    SCOPED_TRACE(swallow);
    log.clear();
    Node* holder = Node::create();
    scene()->addChild(holder);
    auto* first = EventListenerTouchOneByOne::create();
    first->setSwallowTouches(swallow);
    first->onTouchBegan = [this](Touch*, Event*) {
      log.push_back("first");
      return true;
    };
    Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(first, holder);
    auto* board = addBoardListener();
    tap(100, 100);
    std::vector<std::string> expected = swallow ? std::vector<std::string>{"first"} : std::vector<std::string>{"first", "board"};
    EXPECT_EQ(log, expected);
    // The first listener leaves with its holder, while the board's is tied to no node and has to
    // be removed explicitly.
    holder->removeFromParent();
    Director::getInstance().getEventDispatcher().removeEventListener(board);
  }
}

TEST_F(TouchDispatchTest, ListenersOfARemovedNodeAreDropped) {
  Node* holder = Node::create();
  scene()->addChild(holder);
  auto* listener = EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [this](Touch*, Event*) {
    log.push_back("holder");
    return true;
  };
  auto& dispatcher = Director::getInstance().getEventDispatcher();
  dispatcher.addEventListenerWithSceneGraphPriority(listener, holder);
  // The count is compared with itself, not with a fixed number, so listeners registered elsewhere
  // do not matter.
  std::size_t before = dispatcher.listenerCount();
  holder->removeFromParent();
  // The listener must be gone as soon as its node is removed, before any further touch or frame.
  EXPECT_EQ(dispatcher.listenerCount(), before - 1);
  tap(100, 100);
  EXPECT_TRUE(log.empty());
}

TEST_F(TouchDispatchTest, BackKeyReachesTheScreenWhileADialogIsOpen) {
  Layer* screen = Layer::create();
  scene()->addChild(screen);
  auto* keys = EventListenerKeyboard::create();
  keys->onKeyReleased = [this](KeyCode code, Event*) {
    if (code == KeyCode::Back) log.push_back("back");
  };
  Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, screen);
  Layer* dialog = Layer::create();
  dialog->addChild(DialogMaskLayer::create(), 0);
  // The mask swallows touches only. A key release has no position and must still reach the screen
  // below the dialog.
  screen->addChild(dialog, 5);
  pressBack();
  EXPECT_EQ(log, std::vector<std::string>{"back"});
}

TEST_F(TouchDispatchTest, TouchesDuringACrossFadeAreIgnored) {
  // The fixed-priority listener outlives the scene change, so the silence during the fade comes
  // from the transition and not from a lost listener.
  addBoardListener();
  Director::getInstance().replaceScene(Scene::create(), 1.0f);
  step();
  EXPECT_TRUE(Director::getInstance().isInTransition());
  tap(100, 100);
  EXPECT_TRUE(log.empty());
  // Slightly more than the fade's one second, so the transition has surely ended.
  advance(1.1);
  EXPECT_FALSE(Director::getInstance().isInTransition());
  tap(100, 100);
  EXPECT_EQ(log, std::vector<std::string>{"board"});
}

}  // namespace

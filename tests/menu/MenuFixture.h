#pragma once
// The main menu on the headless engine with a store of its own, a fixed wall
// clock in UTC (so dates and wheel draws are reproducible) and the recording
// host bridge. Buttons are pressed by handler name, as the runner does.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/FirstScene.h"
#include "engine/director/Director.h"
#include "engine/input/Menu.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/time/Clock.h"
#include "menu/DialogMaskLayer.h"
#include "menu/GameLoginScene.h"
#include "profile/UserInfo.h"
#include "support/RecordingBridge.h"
#include "support/ScratchDataDirectory.h"
#include "support/TestSupport.h"

namespace menu_test {

using support::noonUtc;

// The picture file a sprite shows ("" for none), without its folder.
inline std::string pictureOf(const engine::Node* node) {
  auto* sprite = dynamic_cast<const engine::Sprite*>(node);
  if (!sprite || !sprite->getTexture()) return "";
  const std::string& path = sprite->getTexture()->path();
  return path.substr(path.find_last_of('/') + 1);
}

class MenuTest : public support::EngineTest {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    support::EngineTest::SetUp();
    setClock(noonUtc(2024, 6, 10));
    RecordingBridge::clear();
  }
  void TearDown() override {
    support::EngineTest::TearDown();
    engine::Clock::shared().releaseWallClock();
  }

  void setClock(std::int64_t epoch) { engine::Clock::shared().fixWallClock(epoch); }
  UserInfo* profile() { return UserInfo::sharedUserInfo(); }

  // Makes a new main menu, built as the game builds it (so its start buttons
  // start the run scene), the running scene and returns it.
  GameLoginScene* openMenu() {
    engine::Scene* menuScene = createFirstScene();
    engine::Director::getInstance().replaceScene(menuScene);
    step();
    return dynamic_cast<GameLoginScene*>(menuScene->getChildren().front());
  }
  // A menu with today's sign-in already claimed, so no dialog is in the way.
  GameLoginScene* openMenuSignedIn() {
    std::time_t tomorrow = engine::wallTime(nullptr) + 86400;
    std::tm date = *std::gmtime(&tomorrow);
    profile()->changeYear(date.tm_year + 1900);
    profile()->changeMonth(date.tm_mon);
    profile()->changeDay(date.tm_mday);
    return openMenu();
  }

  template <class F>
  static void forEachNode(engine::Node* node, F&& visit) {
    visit(node);
    for (engine::Node* child : node->getChildren()) forEachNode(child, visit);
  }
  // Visible buttons with that handler name, in drawing order.
  std::vector<engine::MenuItem*> buttons(const std::string& handlerName) {
    std::vector<engine::MenuItem*> found;
    forEachNode(scene(), [&](engine::Node* node) {
      auto* item = dynamic_cast<engine::MenuItem*>(node);
      if (item && item->isVisibleOnScreen() && item->getHandlerName() == handlerName) found.push_back(item);
    });
    return found;
  }
  static engine::Vec2 centreOf(const engine::Node* node) {
    engine::Rect box = node->getWorldBoundingBox();
    return engine::Vec2(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
  }
  // Taps the centre of the k-th such button as a player would: whatever lies
  // above it gets the tap. false if there is no such button.
  bool press(const std::string& handlerName, int k = 1) {
    std::vector<engine::MenuItem*> found = buttons(handlerName);
    if (static_cast<int>(found.size()) < k) return false;
    tap(centreOf(found[k - 1]));
    return true;
  }
  // Children of parent that are a T, in drawing order.
  template <class T>
  static std::vector<T*> childrenOf(engine::Node* parent) {
    std::vector<T*> found;
    for (engine::Node* child : parent->getChildren()) {
      if (auto* match = dynamic_cast<T*>(child)) found.push_back(match);
    }
    return found;
  }
  // The open dialogs, bottom to top, as the runner's dump finds them: nodes
  // holding a dialog mask.
  std::vector<engine::Node*> dialogs() {
    std::vector<engine::Node*> found;
    forEachNode(scene(), [&](engine::Node* node) {
      if (!childrenOf<DialogMaskLayer>(node).empty()) found.push_back(node);
    });
    return found;
  }
  template <class T>
  T* topDialog() {
    std::vector<engine::Node*> open = dialogs();
    return open.empty() ? nullptr : dynamic_cast<T*>(open.back());
  }

  ScratchDataDirectory data;
};

}  // namespace menu_test

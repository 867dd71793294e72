#pragma once
// A run scene on the headless engine with its own store, a fixed wall clock
// (so boards are reproducible) and boards written as ten-line pictures.
//
// Pictures list the top row (9) first, columns 0 to 9 left to right; digits
// are colour codes, '.' an empty cell.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "engine/director/Director.h"
#include "engine/input/Menu.h"
#include "engine/node/Scene.h"
#include "engine/time/Clock.h"
#include "profile/UserInfo.h"
#include "stage/GameRunScene.h"
#include "support/RecordingBridge.h"
#include "support/ScratchDataDirectory.h"
#include "support/TestSupport.h"

namespace run_scene_test {

using Picture = std::array<std::string, 10>;

inline const Picture kEmptyBoard = {"..........", "..........", "..........", "..........", "..........",
                                    "..........", "..........", "..........", "..........", ".........."};

constexpr std::int64_t kFixedClock = 1700000000;
// Game time from the creation of a scene until taps are first accepted: the
// intro (1.3 s) and the first end-of-turn check 0.8 s after the drop.
constexpr double kIntroUntilFirstCheck = 2.1;

inline engine::Vec2 cellCentre(int column, int row) {
  return engine::Vec2(64.0f * static_cast<float>(column) + 32, 64.0f * static_cast<float>(row) + 32);
}

// Replaces every star of the grid by the picture's, at rest in its cell.
inline void setBoard(GameRunScene* game, const Picture& picture) {
  for (auto& row : game->boxGrid) {
    for (auto& box : row) {
      if (box) box->removeFromParent();
      box = nullptr;
    }
  }
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 10; ++column) {
      char code = picture[9 - row][column];
      if (code == '.') continue;
      ColorBox* box = game->placeNewBox(column, row, code - '0');
      box->setPosition(64.0f * static_cast<float>(column), 64.0f * static_cast<float>(row));
    }
  }
}

inline Picture pictureOf(const GameRunScene* game) {
  Picture picture;
  for (int row = 0; row < 10; ++row) {
    std::string line;
    for (const ColorBox* box : game->boxGrid[row]) line += box ? static_cast<char>('0' + box->getColor()) : '.';
    picture[9 - row] = line;
  }
  return picture;
}

class RunSceneTest : public support::EngineTest {
 protected:
  void SetUp() override {
    support::EngineTest::SetUp();
    engine::Clock::shared().fixWallClock(kFixedClock);
    RecordingBridge::clear();
  }
  void TearDown() override {
    support::EngineTest::TearDown();
    engine::Clock::shared().releaseWallClock();
  }

  // Makes a game the running scene; its first board starts dropping in.
  GameRunScene* startGame(bool newGame = true) {
    engine::Scene* scene = GameRunScene::scene(newGame);
    engine::Director::getInstance().replaceScene(scene);
    step();
    return dynamic_cast<GameRunScene*>(scene->getChildren().front());
  }
  // A new game that has dropped its first board and takes taps, then shows
  // `picture` instead (hint wait and all as after a settled turn).
  GameRunScene* gameWithBoard(const Picture& picture) {
    GameRunScene* game = startGame();
    advance(kIntroUntilFirstCheck);
    EXPECT_TRUE(game->touchEnabled);
    game->unschedule("doPrompt");
    game->promptBoxes.clear();
    setBoard(game, picture);
    game->setPrompt(0);
    return game;
  }
  void tapCell(int column, int row) { tap(cellCentre(column, row)); }
  // Taps the centre of the k-th visible button with that handler name, as a
  // player would: whatever lies above it gets the tap. false if none.
  bool press(const std::string& handlerName, int k = 1) {
    engine::MenuItem* found = nullptr;
    int seen = 0;
    forEachNode(scene(), [&](engine::Node* node) {
      auto* item = dynamic_cast<engine::MenuItem*>(node);
      if (!found && item && item->isVisibleOnScreen() && item->getHandlerName() == handlerName && ++seen == k) {
        found = item;
      }
    });
    if (!found) return false;
    engine::Rect box = found->getWorldBoundingBox();
    tap(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
    return true;
  }
  template <class F>
  static void forEachNode(engine::Node* node, F&& visit) {
    visit(node);
    for (engine::Node* child : node->getChildren()) forEachNode(child, visit);
  }
  // Children of `parent` that are a T.
  template <class T>
  static int countChildren(engine::Node* parent) {
    int count = 0;
    for (engine::Node* child : parent->getChildren()) count += dynamic_cast<T*>(child) ? 1 : 0;
    return count;
  }
  // Steps frames until `condition` holds; the game time then, or -1 after
  // `limit` seconds without it.
  template <class F>
  double waitFor(F condition, double limit = 30) {
    double end = now() + limit;
    while (!condition()) {
      if (now() > end) return -1;
      step();
    }
    return now();
  }

  ScratchDataDirectory data;
};

}  // namespace run_scene_test

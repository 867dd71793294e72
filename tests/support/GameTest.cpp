/*
 * Starts the application on a freshly reset director and inspects the running scene's node tree.
 * The board is looked for as the scene's first child, while a dialog may be at any depth.
 */
#include "support/GameTest.h"

#include <vector>

#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "menu/DialogMaskLayer.h"
#include "stage/GameRunScene.h"

namespace support {

void GameTest::launch() {
  engine::Director::getInstance().reset();
  app.applicationDidFinishLaunching();
  step();
}

GameRunScene* GameTest::runScene() const {
  engine::Scene* running = engine::Director::getInstance().getRunningScene();
  if (!running || running->getChildrenCount() == 0) return nullptr;
  return dynamic_cast<GameRunScene*>(running->getChildren().front());
}

bool GameTest::dialogOpen() const {
  std::vector<engine::Node*> pending{engine::Director::getInstance().getRunningScene()};
  while (!pending.empty()) {
    engine::Node* node = pending.back();
    pending.pop_back();
    // The running scene may be null when there is none, and it goes into the list unchecked.
    if (!node) continue;
    if (dynamic_cast<DialogMaskLayer*>(node)) return true;
    for (engine::Node* child : node->getChildren()) pending.push_back(child);
  }
  return false;
}

}  // namespace support

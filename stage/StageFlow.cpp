// Between stages: the result layer, the step to the next stage with its
// higher target, the saved game, the continue layer after a loss, the retry,
// and the level-clear stamp.

#include <cstdio>

#include "app/PlatformBridge.h"
#include "engine/director/Director.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Label.h"
#include "engine/time/Action.h"
#include "profile/UserInfo.h"
#include "stage/BackLayer.h"
#include "stage/GameRunScene.h"
#include "stage/GuoguanLayer.h"
#include "stage/StageRules.h"
#include "stage/ZOrder.h"

namespace {

constexpr float kSaveDelay = 0.1f;

engine::Size visibleSize() { return engine::Director::getInstance().getVisibleSize(); }

}  // namespace

void GameRunScene::addGuoguanLayer(bool normal) {
  engine::Size visible = visibleSize();
  GuoguanLayer* layer = GuoguanLayer::create(normal);
  layer->setPosition(visible.width / 2, visible.height / 2);
  if (normal) layer->setInfo(StageRules::rating(score, targetScore), static_cast<int>(stage));
  layer->setMyGame(this);
  addChild(layer, ZOrder::kResultLayer);
  umengEvent("game_success");
}

void GameRunScene::goToNextLeavel() {
  // A mystery stage just granted keeps the numbers; one just ended has
  // cleared its flag, so they advance then.
  if (!isMysteryStage) {
    ++stage;
    targetScore += StageRules::targetIncrease(stage);
  }
  saveSoon();
  targetReached = false;
  setLabelInfo();
  doNewsAnimationOne();
}

void GameRunScene::saveSoon() {
  scheduleOnce([this](float dt) { saveGame(dt); }, kSaveDelay, "saveGame");
}

void GameRunScene::saveGame(float) {
  UserInfo* profile = UserInfo::sharedUserInfo();
  // One saved game: a stage stored with another stage's target or score
  // would be continued against the wrong target.
  engine::KeyValueStore::shared().transaction([&] {
    profile->changeScore(score);
    profile->changeLeavel(stage);
    profile->changePointScore(targetScore);
    if (score > highestScore) {
      highestScore = score;
      profile->changeHighestScore(highestScore);
    }
  });
}

void GameRunScene::gameOver() {
  umengEvent("game_fail");
  BackLayer* layer = BackLayer::create();
  addChild(layer, ZOrder::kContinueLayer);
  layer->myGame = this;
}

void GameRunScene::doTmpLeavelAgian() {
  score = static_cast<std::uint32_t>(UserInfo::sharedUserInfo()->getScore());
  char text[32];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(score));
  scoreLabel->setString(text);
  targetReached = false;
  if (levelClearSprite) {
    levelClearSprite->removeFromParent();
    levelClearSprite = nullptr;
  }
  doNewsAnimationOne();
}

void GameRunScene::doWinAnimation() {
  engine::Size visible = visibleSize();
  if (levelClearSprite) levelClearSprite->removeFromParent();
  levelClearSprite = engine::Sprite::create("prompt_level_clear.png");
  levelClearSprite->setPosition(visible.width / 2, visible.height / 2 - 50);
  addChild(levelClearSprite, ZOrder::kLevelClear);
  levelClearSprite->runAction(engine::Sequence::create(
      engine::Blink::create(0.7f, 5), engine::ScaleBy::create(0.3f, 0.7f), engine::DelayTime::create(0.1f),
      engine::Spawn::create(engine::MoveTo::create(0.3f, engine::Vec2(visible.width - 80, visible.height / 2 + 200)),
                            engine::ScaleTo::create(0.3f, 0.5f))));
}

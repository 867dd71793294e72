// The end-of-turn check and the end of a stage: either a move remains (the
// hint is armed and taps come back), or the stars left are counted for the
// bonus, swept away behind a banner, and the stage is decided.

#include <cstdio>

#include "app/PlatformBridge.h"
#include "audio/AudioManager.h"
#include "board/Scoring.h"
#include "engine/director/Director.h"
#include "engine/text/Label.h"
#include "engine/time/Action.h"
#include "stage/GameRunScene.h"
#include "stage/StageRules.h"
#include "stage/ZOrder.h"

namespace {

constexpr float kHintDelay = 10.0f;
constexpr float kSweepInterval = 0.07f;
constexpr int kStageWonSound = 1;

}  // namespace

void GameRunScene::setPrompt(float) {
  cleanData();
  const board::Board now = currentBoard();
  // The group the hint will pulse; a lone star is still picked (and swept
  // away with the others) when no move is left.
  std::vector<board::Cell> largest = board::largestGroup(now);
  if (!largest.empty()) {
    promptBoxes.clear();
    for (board::Cell cell : largest) promptBoxes.pushBack(boxGrid[cell.row][cell.column]);
  }

  if (board::hasMove(now)) {
    scheduleOnce([this](float dt) { doPrompt(dt); }, kHintDelay, "doPrompt");
    touchEnabled = true;
    refreshHoverOutline();
    return;
  }

  touchEnabled = false;
  refreshHoverOutline();
  int left = getLostBoxes();
  long bonus = 0;
  if (!isMysteryStage) {
    long earned = board::endBonus(stage, left);
    if (earned >= 0) {
      bonus = earned;
      changeScore(static_cast<unsigned long>(bonus));
    }
  }
  showEndNewsOne(left, static_cast<int>(bonus));
}

void GameRunScene::showEndNewsOne(int leftStars, int bonus) {
  stageEnding = true;
  float wait = 1.0f;
  if (!destroyBoxes.empty()) {
    wait = static_cast<float>(static_cast<double>(destroyBoxes.size()) * 0.07 + 1.0);
    schedule([this](float dt) { doDeleteBoxes(dt); }, kSweepInterval, "doDeleteBoxes");
  }

  char text[96];
  std::snprintf(text, sizeof text, "剩余%d个星星\n奖励%d分", leftStars, bonus);
  engine::Size visible = engine::Director::getInstance().getVisibleSize();
  auto* banner = engine::Label::createWithSystemFont(text, "Arial", 65);
  float width = banner->getContentSize().width;
  float y = visible.height / 2;
  banner->setPosition(visible.width + width, y);
  addChild(banner, ZOrder::kEndBanner);
  banner->runAction(engine::Sequence::create(
      engine::MoveTo::create(0.2f, engine::Vec2(visible.width / 2, y)), engine::DelayTime::create(wait),
      engine::MoveTo::create(0.2f, engine::Vec2(-width, y)), engine::CallFunc::create([this, banner] {
        banner->removeFromParent();
        showEndNewsTwo();
      })));
}

void GameRunScene::showEndNewsTwo() {
  stageEnding = false;
  if (isMysteryStage) {
    AudioManager::ShareAudioManager()->playEffect(kStageWonSound);
    isMysteryStage = false;
    goToNextLeavel();
    return;
  }
  if (score >= targetScore) {
    umengStageTrack(static_cast<int>(stage), static_cast<int>(score));
    AudioManager::ShareAudioManager()->playEffect(kStageWonSound);
    if (StageRules::grantsMysteryStage(stage)) {
      isMysteryStage = true;
      addGuoguanLayer(false);
    } else {
      addGuoguanLayer(true);
    }
    return;
  }
  gameOver();
}

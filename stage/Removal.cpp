// A tap on the board and the removal of a group: the grid is brought to its
// fallen state at once, the group lights up, then one star pops every 0.06 s
// with a burst, a sound and its points; the last pop starts the fall.

#include <cstdio>
#include <cstdlib>

#include "audio/AudioManager.h"
#include "board/Scoring.h"
#include "engine/director/Director.h"
#include "engine/media/ParticleSystem.h"
#include "engine/text/Label.h"
#include "engine/time/Action.h"
#include "stage/BoardTiming.h"
#include "stage/GameRunScene.h"
#include "stage/ZOrder.h"

namespace {

constexpr int kPopSound = 6;
constexpr int kTargetPassedSound = 7;
const char* const kPraiseImages[] = {"prompt_diaozhatian.png", "prompt_niub.png", "prompt_zhan.png"};

}  // namespace

void GameRunScene::addPopBurst(ColorBox* box) {
  auto* burst = engine::ParticleSystem::create(ColorBox::particleFor(box->getColor()));
  if (!burst) return;
  burst->setPosition(box->getPosition() + engine::Vec2(kCellSize / 2, kCellSize / 2));
  burst->setAutoRemoveOnFinish(true);
  addChild(burst, ZOrder::kPopBursts);
}

bool GameRunScene::onTouchBegan(engine::Touch* touch, engine::Event*) {
  if (!touchEnabled) return false;
  engine::Vec2 point = touch->getLocation();
  // Negative coordinates would truncate into column or row 0; they are off
  // the board like anything at 640 and beyond.
  if (point.x < 0 || point.y < 0) return true;
  int column = static_cast<int>(point.x / kCellSize);
  int row = static_cast<int>(point.y / kCellSize);
  if (column >= kBoardSize || row >= kBoardSize || !boxGrid[row][column]) return true;
  if (applyArmedProp(column, row, point)) return true;

  getdestroyBox(column, row);
  if (groupSize >= 2) {
    takeDownHint();
    deleteBoxes();
  } else {
    // A lone star: nothing happens, the hint and its wait stay as they were.
    cleanData();
  }
  return true;
}

void GameRunScene::deleteBoxes() {
  board::rearrange(boxGrid, board::fallAfterRemoving(currentBoard(), destroyPoints));

  changeDestroyBoxes();
  schedule([this](float dt) { doDeleteBoxes(dt); }, BoardTiming::kPopInterval, "doDeleteBoxes");
  touchEnabled = false;
  refreshHoverOutline();
  if (tipLabel) tipLabel->setString("");
  rollChest(groupSize);
}

void GameRunScene::changeDestroyBoxes() {
  for (ColorBox* box : destroyBoxes) box->setTexture(ColorBox::highlightedImageFor(box->getColor()));
  if (destroyBoxes.size() > 4) doPraiseAnimation(static_cast<int>(lrand48() % 3));
}

void GameRunScene::doPraiseAnimation(int index) {
  if (index < 0 || index > 2) return;
  engine::Size visible = engine::Director::getInstance().getVisibleSize();
  auto* praise = engine::Sprite::create(kPraiseImages[index]);
  praise->setPosition(visible.width / 2, visible.height / 2 - 50);
  praise->setScale(2.0f);
  addChild(praise, ZOrder::kPraise);
  praise->runAction(engine::Sequence::create(engine::Blink::create(0.7f, 5), engine::ScaleBy::create(0.3f, 0.7f),
                                             engine::DelayTime::create(0.1f), engine::RemoveSelf::create()));
}

void GameRunScene::doDeleteBoxes(float) {
  if (!destroyBoxes.empty()) {
    engine::RefPtr<ColorBox> box(destroyBoxes.front());
    addPopBurst(box.get());
    box->deleteBox();
    destroyBoxes.erase(0);
    AudioManager::ShareAudioManager()->playEffect(kPopSound);
    if (!stageEnding && !isMysteryStage) {
      long popped = groupSize - static_cast<long>(destroyBoxes.size());
      changeScore(static_cast<unsigned long>(board::popPoints(popped)));
    }
  }
  if (destroyBoxes.empty()) {
    if (!stageEnding) moveBoxOne();
    unschedule("doDeleteBoxes");
  }
}

void GameRunScene::changeScore(unsigned long points) {
  score += static_cast<std::uint32_t>(points);
  char text[32];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(score));
  if (scoreLabel) scoreLabel->setString(text);
  if (score > targetScore && !targetReached) {
    AudioManager::ShareAudioManager()->playEffect(kTargetPassedSound);
    targetReached = true;
    doWinAnimation();
  }
}

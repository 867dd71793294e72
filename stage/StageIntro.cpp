// The start of a stage: a new board above the screen, the stage and target
// banners sweeping through, then the stars dropping into place row by row.

#include <cstdio>
#include <cstdlib>

#include "audio/AudioManager.h"
#include "engine/director/Director.h"
#include "engine/text/Label.h"
#include "engine/time/Action.h"
#include "stage/GameRunScene.h"
#include "stage/MysteryPatterns.h"

namespace {

// AudioManager plays readygo.ogg for effect id 5.
constexpr int kDealSound = 5;
// The longest wait of a star before it drops is 9 · 0.08 + 9 · 0.008 = 0.792 s, so by this time
// the last one has set off.
constexpr float kFirstCheckDelay = 0.8f;

engine::Size visibleSize() { return engine::Director::getInstance().getVisibleSize(); }

}  // namespace

// The board is made before a banner moves, since startNewGame at the end of the chain only moves
// stars it finds in boxGrid.
void GameRunScene::doNewsAnimationOne() {
  createBoxes();
  char text[64];
  if (isMysteryStage) {
    std::snprintf(text, sizeof text, "神秘关卡");
  } else {
    std::snprintf(text, sizeof text, "关卡: %d", static_cast<int>(stage));
  }
  stageNewsLabel->setString(text);
  engine::Size visible = visibleSize();
  engine::Size size = stageNewsLabel->getContentSize();
  float y = visible.height / 2 + size.height / 2;
  // A sequence left from an earlier intro would fight over the position and could call
  // doNewsAnimationTwo a second time.
  stageNewsLabel->stopAllActions();
  stageNewsLabel->setPosition(visible.width + size.width, y);
  stageNewsLabel->setVisible(true);
  // The target banner starts from inside this sequence, at 0.2 s, when the stage banner reaches
  // the centre. Both begin to leave at 0.9 s: 0.2 + 0.7 here, 0.2 + 0.2 + 0.5 there.
  stageNewsLabel->runAction(engine::Sequence::create(
      engine::MoveTo::create(0.2f, engine::Vec2(visible.width / 2, y)),
      engine::CallFunc::create([this] { doNewsAnimationTwo(); }), engine::DelayTime::create(0.7f),
      engine::MoveTo::create(0.2f, engine::Vec2(-size.width / 2, y)), engine::Hide::create()));
}

void GameRunScene::doNewsAnimationTwo() {
  // The text is copied, so targetLabel must already show the new stage's target.
  targetNewsLabel->setString(isMysteryStage ? std::string("目标:刷刷刷~~~") : targetLabel->getString());
  engine::Size visible = visibleSize();
  engine::Size size = targetNewsLabel->getContentSize();
  float y = visible.height / 2 - size.height / 2;
  targetNewsLabel->stopAllActions();
  targetNewsLabel->setPosition(visible.width + size.width, y);
  targetNewsLabel->setVisible(true);
  targetNewsLabel->runAction(engine::Sequence::create(
      engine::MoveTo::create(0.2f, engine::Vec2(visible.width / 2, y)), engine::DelayTime::create(0.5f),
      engine::MoveTo::create(0.2f, engine::Vec2(-size.width / 2, y)), engine::DelayTime::create(0.2f),
      engine::Hide::create(), engine::CallFunc::create([this] { startNewGame(); })));
}

void GameRunScene::createBouseMession() {
  // One draw picks the pattern for the whole board; the remainder keeps it below kCount.
  int pattern = static_cast<int>(lrand48() % MysteryPatterns::kCount);
  for (int column = 0; column < kBoardSize; ++column) {
    for (int row = 0; row < kBoardSize; ++row) {
      placeNewBox(column, row, MysteryPatterns::colourAt(pattern, column, row));
    }
  }
}

void GameRunScene::startNewGame() {
  AudioManager::ShareAudioManager()->playEffect(kDealSound);
  columnCount = kBoardSize;
  for (int row = 0; row < kBoardSize; ++row) {
    for (int column = 0; column < kBoardSize; ++column) {
      // Both draws come before the null check, so an empty cell uses up as many random numbers as
      // a star.
      long a = lrand48();
      long b = lrand48();
      ColorBox* box = boxGrid[row][column];
      if (!box) continue;
      // Lower rows land first; each row and column gets a little random lag.
      double delay = row * 0.08 * ((a % 2 + 9) / 10.0) + column * 0.008 * ((b % 5 + 6) / 10.0);
      // For row 3, column 5, an even a and b % 5 = 2, the wait is 3 · 0.08 · 0.9 + 5 · 0.008 · 0.8
      // = 0.248 s.
      box->runAction(engine::Sequence::create(
          engine::DelayTime::create(static_cast<float>(delay)),
          engine::MoveTo::create(0.2f, engine::Vec2(kCellSize * static_cast<float>(column),
                                                    kCellSize * static_cast<float>(row)))));
    }
  }
  scheduleOnce([this](float dt) { setPrompt(dt); }, kFirstCheckDelay, "setPrompt");
}

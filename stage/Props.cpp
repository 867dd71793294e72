// Props: bomb, paint brush and rainbow, used from their HUD buttons.
//
// Bomb and brush are armed by their button for nothing and paid for when the
// next accepted tap applies them; the rainbow acts and pays at once. An owned
// piece always goes first, diamonds only when none is owned, and every count
// reaches the profile the moment it changes.

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/PlatformBridge.h"
#include "audio/AudioManager.h"
#include "board/PropRules.h"
#include "engine/director/Director.h"
#include "engine/node/Sprite.h"
#include "engine/node/SpriteFrame.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Label.h"
#include "engine/time/Action.h"
#include "profile/UserInfo.h"
#include "stage/BoardTiming.h"
#include "stage/GameRunScene.h"
#include "stage/ZOrder.h"

namespace {

using board::kBombPrice;
using board::kPaintPrice;
using board::kRainbowPrice;
constexpr int kBombSound = 2;
constexpr int kRainbowSound = 4;
constexpr float kExplosionFrameTime = 0.1f;
constexpr float kRainbowTurnTime = 2.0f;
constexpr float kRainbowTurnDegrees = 720;
// In single precision, as the hand-over's time has always been reckoned.
constexpr float kSecondsPerCell = static_cast<float>(BoardTiming::kSecondsPerCell);
static_assert(kSecondsPerCell == 0.08f);
const char* const kBombTip = "点击投放炸弹！";
const char* const kPaintTip = "点击转换符文！";

bool canPay(int owned, int price) { return board::canPay(owned, UserInfo::sharedUserInfo()->getDiamond(), price); }

void showTip(GameRunScene& game, const char* text) {
  game.tipLabel->setString(text);
  // A chest's announcement may still be counting down to hiding the box; the
  // prop's tip must stay up until the prop is used or dropped.
  game.tipBox->stopAllActions();
  game.tipBox->setOpacity(255);
  game.tipBox->setVisible(true);
}

void hideTip(GameRunScene& game) {
  game.tipLabel->setString("");
  game.tipBox->setVisible(false);
}

// A tap on the bomb or the brush: arms it, and drops the other, when it can
// be paid for. A tap on the armed one drops it: that costs nothing, so it
// needs no funds either (the balance may have gone, a paid retry, since it
// was armed).
void toggleArmed(GameRunScene& game, bool& armed, bool& other, int owned, int price, const char* tip) {
  if (armed) {
    armed = false;
    hideTip(game);
    return;
  }
  if (!canPay(owned, price)) return;
  armed = true;
  other = false;
  showTip(game, tip);
}

void showCount(engine::Label* label, int count) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", count);
  if (label) label->setString(text);
}

void addBombExplosion(GameRunScene& game, engine::Vec2 point) {
  engine::SpriteFrameCache& cache = engine::SpriteFrameCache::shared();
  cache.addSpriteFramesWithFile("bomb.plist");
  std::vector<engine::SpriteFrame*> frames;
  for (int number = 1; number <= 3; ++number) {
    char name[16];
    std::snprintf(name, sizeof name, "0%d.png", number);
    if (engine::SpriteFrame* frame = cache.getSpriteFrameByName(name)) frames.push_back(frame);
  }
  auto* explosion = engine::Sprite::create();
  explosion->setPosition(point);
  game.addChild(explosion, ZOrder::kBombExplosion);
  // The sheet missing: the sprite still comes and goes, showing nothing.
  float duration = kExplosionFrameTime * static_cast<float>(frames.empty() ? 3 : frames.size());
  engine::FiniteTimeAction* play = frames.empty()
                                       ? static_cast<engine::FiniteTimeAction*>(engine::DelayTime::create(duration))
                                       : engine::Animate::create(engine::Animation::createWithSpriteFrames(
                                             frames, kExplosionFrameTime));
  explosion->runAction(engine::Sequence::create(play, engine::RemoveSelf::create()));
}

void addRainbowSwirl(GameRunScene& game) {
  engine::Size visible = engine::Director::getInstance().getVisibleSize();
  auto* swirl = engine::Sprite::create("rainboAction.png");
  if (!swirl) return;
  swirl->setPosition(visible.width / 2, visible.height / 2);
  game.setScale(1.0f);
  game.addChild(swirl, ZOrder::kRainbowSwirl);
  swirl->runAction(engine::Sequence::create(
      engine::EaseExponentialOut::create(engine::RotateBy::create(kRainbowTurnTime, kRainbowTurnDegrees)),
      engine::RemoveSelf::create()));
}

}  // namespace

void GameRunScene::doBomb(engine::Ref*) {
  umengEvent("game_bomb");
  toggleArmed(*this, bombArmed, paintArmed, bombCount, kBombPrice, kBombTip);
}

void GameRunScene::doPaint(engine::Ref*) {
  umengEvent("game_color");
  toggleArmed(*this, paintArmed, bombArmed, paintCount, kPaintPrice, kPaintTip);
}

void GameRunScene::dorainBow(engine::Ref*) {
  hideTip(*this);
  bombArmed = false;
  paintArmed = false;
  umengEvent("game_fresh");
  if (!canPay(rainbowCount, kRainbowPrice)) return;
  addRainbowSwirl(*this);
  AudioManager::ShareAudioManager()->playEffect(kRainbowSound);
  rainoverBoxes();
  finishRainbow();
  // A settled board that the shuffle left without a move waits for the next
  // bomb or brush, as any other board does. When the player cannot pay for
  // any prop any more, nothing could ever change it (a lone star takes no
  // tap): only then does the stage end here. With a move left, hint and taps
  // carry on as they were.
  bool anotherPropPossible =
      canPay(bombCount, kBombPrice) || canPay(paintCount, kPaintPrice) || canPay(rainbowCount, kRainbowPrice);
  if (touchEnabled && !board::hasMove(currentBoard()) && !anotherPropPossible) {
    takeDownHint();
    setPrompt(0);
  }
}

bool GameRunScene::applyArmedProp(int column, int row, engine::Vec2 touchPoint) {
  if (!bombArmed && !paintArmed) return false;
  // Funds are checked when the prop is armed; a paid retry in between can
  // take them, and a prop must never drive the balance below zero.
  bool affordable = bombArmed ? canPay(bombCount, kBombPrice) : canPay(paintCount, kPaintPrice);
  if (!affordable) {
    bombArmed = false;
    paintArmed = false;
    hideTip(*this);
    return true;
  }

  if (bombArmed) {
    getBombedBoxesWithPoint(column, row);
    addBombExplosion(*this, touchPoint);
    AudioManager::ShareAudioManager()->playEffect(kBombSound);
    finishBom();
    hideTip(*this);
    return true;
  }

  takeDownHint();
  changeBoxColor(column, row);
  paintArmed = false;
  if (paintCount > 0) {
    --paintCount;
    changePaint();
  } else {
    changeDiamond(-kPaintPrice);
  }
  setPrompt(0);
  hideTip(*this);
  return true;
}

bool GameRunScene::getBombedBoxesWithPoint(int column, int row) {
  for (board::Cell cell : board::bombBlock(currentBoard(), {column, row})) {
    addDestroyBox(boxGrid[cell.row][cell.column], cell);
  }
  takeDownHint();
  deleteBoxes();
  return true;
}

void GameRunScene::finishBom() {
  bombArmed = false;
  if (bombCount > 0) {
    --bombCount;
    changeBow();
  } else {
    changeDiamond(-kBombPrice);
  }
}

bool GameRunScene::changeBoxColor(int column, int row) {
  if (column < 0 || column >= kBoardSize || row < 0 || row >= kBoardSize) return false;
  ColorBox* box = boxGrid[row][column];
  if (!box) return false;
  box->setColor(board::brushColour(box->getColor(), board::gameDraws()));
  return true;
}

void GameRunScene::rainoverBoxes() {
  const board::Board before = currentBoard();
  const board::Board after = board::shuffledColours(before, board::gameDraws());
  for (board::Cell cell : board::starsLeft(before)) {
    if (!board::isStarColour(before.at(cell))) continue;
    ColorBox* old = boxGrid[cell.row][cell.column];
    const engine::Vec2 at = old->getPosition();
    const engine::Vec2 rest(kCellSize * static_cast<float>(cell.column), kCellSize * static_cast<float>(cell.row));
    // A star on its way to its cell (dropping in, falling, sliding) hands
    // the rest of the way to its replacement at the board's speed; one
    // waiting for its fall keeps its place for the fall to move.
    const bool onItsWay = old->getNumberOfRunningActions() > 0 && at != rest;
    old->deleteBox();

    ColorBox* fresh = ColorBox::create(after.at(cell));
    fresh->setPosition(at);
    addChild(fresh, ZOrder::kStars);
    boxGrid[cell.row][cell.column] = fresh;
    if (onItsWay) {
      float cells = std::hypot(at.x - rest.x, at.y - rest.y) / kCellSize;
      fresh->runAction(engine::MoveTo::create(cells * kSecondsPerCell, rest));
    }
  }
}

void GameRunScene::finishRainbow() {
  if (rainbowCount > 0) {
    --rainbowCount;
    changeRainbow();
  } else {
    changeDiamond(-kRainbowPrice);
  }
}

void GameRunScene::changeBow() {
  UserInfo::sharedUserInfo()->changeBomb(bombCount);
  showCount(bombCountLabel, bombCount);
}

void GameRunScene::changePaint() {
  UserInfo::sharedUserInfo()->changePaint(paintCount);
  showCount(paintCountLabel, paintCount);
}

void GameRunScene::changeRainbow() {
  UserInfo::sharedUserInfo()->changeRainBow(rainbowCount);
  showCount(rainbowCountLabel, rainbowCount);
}

void GameRunScene::changeDiamond(int delta) {
  UserInfo* profile = UserInfo::sharedUserInfo();
  // The balance read and the new one written as one update.
  engine::KeyValueStore::shared().transaction([&] { profile->changeDiamond(profile->getDiamond() + delta); });
  showCount(diamondLabel, profile->getDiamond());
}

// The treasure chest after a large removal: a skeleton that opens over the
// board for 1.3 s and a reward granted the moment it appears, announced in the
// HUD's tip line.
//
// Draws come from the board's generator in a fixed order: the chance, the
// skeleton's track, the reward, and for a prop which one.

#include <cstdlib>

#include "engine/director/Director.h"
#include "engine/media/SkeletonAnimation.h"
#include "engine/node/Sprite.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Label.h"
#include "engine/time/Action.h"
#include "profile/UserInfo.h"
#include "stage/GameRunScene.h"

namespace {

constexpr int kChestZ = 49;
constexpr float kChestShowTime = 1.3f;
// The tip stays fully up for the wait and the fade, 1.5 s in all.
constexpr float kTipWait = 0.5f;
constexpr float kTipFade = 1.0f;

// Percent chance of a chest by the size of the removal.
long chestChance(int stars) {
  if (stars >= 8) return 40;
  if (stars == 7) return 30;
  return 0;
}

enum class Prize { Diamonds, Points, Prop };

// Rows by the draw (mod 100), highest range first: a draw falls into the
// first row whose lowest value it reaches.
struct ChestReward {
  long lowestDraw;
  Prize prize;
  int amount;
  const char* tip;
};
constexpr ChestReward kRewards[] = {
    {50, Prize::Diamonds, 1, "1颗星钻!"},
    {30, Prize::Diamonds, 2, "2颗星钻!"},
    {15, Prize::Diamonds, 3, "3颗星钻!"},
    {5, Prize::Points, 500, "500分!"},
    {0, Prize::Prop, 1, nullptr},
};

// By a second draw (mod 3).
enum class PropKind { Paint, Rainbow, Bomb };
struct PropReward {
  PropKind kind;
  const char* tip;
};
constexpr PropReward kPropRewards[] = {
    {PropKind::Paint, "魔法刷子!"},
    {PropKind::Rainbow, "天旋地转!"},
    {PropKind::Bomb, "魔法炸弹!"},
};

}  // namespace

void GameRunScene::rollChest(int stars) {
  long chance = chestChance(stars);
  if (chance == 0) return;
  if (lrand48() % 100 < chance) getChest();
}

void GameRunScene::getChest() {
  float w = engine::Director::getInstance().getVisibleSize().width;
  auto* chest = engine::SkeletonAnimation::createWithJsonFile("spine/ui_20.json", "spine/ui_20.atlas", 0);
  int track = static_cast<int>(lrand48() % 100);
  if (chest) {
    // Both coordinates half the width: the middle of the board.
    chest->setPosition(w / 2, w / 2);
    addChild(chest, kChestZ);
    chest->setAnimation(track, "ui_20_1", false);
    chest->runAction(engine::Sequence::create(engine::DelayTime::create(kChestShowTime), engine::RemoveSelf::create()));
  }
  openChest();
}

void GameRunScene::openChest() {
  long draw = lrand48() % 100;
  const ChestReward* reward = &kRewards[0];
  for (const ChestReward& row : kRewards) {
    if (draw >= row.lowestDraw) {
      reward = &row;
      break;
    }
  }

  UserInfo* profile = UserInfo::sharedUserInfo();
  const char* tip = reward->tip;
  // Like every change of the profile, the reward lands whole or not at all.
  engine::KeyValueStore::shared().transaction([&] {
    switch (reward->prize) {
      case Prize::Diamonds:
        profile->addDiamond(reward->amount);
        break;
      case Prize::Points:
        changeScore(static_cast<unsigned long>(reward->amount));
        break;
      case Prize::Prop: {
        const PropReward& prop = kPropRewards[lrand48() % 3];
        tip = prop.tip;
        switch (prop.kind) {
          case PropKind::Paint:
            ++paintCount;
            changePaint();
            break;
          case PropKind::Rainbow:
            ++rainbowCount;
            changeRainbow();
            break;
          case PropKind::Bomb:
            ++bombCount;
            changeBow();
            break;
        }
        break;
      }
    }
  });
  tipLabel->setString(tip);

  tipBox->stopAllActions();
  tipBox->setOpacity(255);
  tipBox->setVisible(true);
  tipBox->runAction(engine::Sequence::create(engine::DelayTime::create(kTipWait), engine::FadeIn::create(kTipFade),
                                             engine::Hide::create()));
}

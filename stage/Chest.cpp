// The treasure chest after a large removal: a skeleton that opens over the
// board for 1.3 s and a reward granted the moment it appears, announced in the
// HUD's tip line.
//
// Draws come from the board's generator in a fixed order: the chance, the
// skeleton's track, the reward, and for a prop which one.

#include <cstdlib>

#include "board/ChestRules.h"
#include "engine/director/Director.h"
#include "engine/media/SkeletonAnimation.h"
#include "engine/node/Sprite.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Label.h"
#include "engine/time/Action.h"
#include "profile/UserInfo.h"
#include "stage/GameRunScene.h"
#include "stage/ZOrder.h"

namespace {

constexpr float kChestShowTime = 1.3f;
// The tip stays fully up for the wait and the fade, 1.5 s in all.
constexpr float kTipWait = 0.5f;
constexpr float kTipFade = 1.0f;

}  // namespace

void GameRunScene::rollChest(int stars) {
  long chance = board::chestChance(stars);
  if (chance == 0) return;
  if (lrand48() % 100 < chance) getChest();
}

void GameRunScene::getChest() {
  float w = engine::Director::getInstance().getVisibleSize().width;
  auto* chest = engine::SkeletonAnimation::createWithJsonFile(kChestSkeleton, kChestAtlas, 0);
  int track = static_cast<int>(lrand48() % 100);
  if (chest) {
    // Both coordinates half the width: the middle of the board.
    chest->setPosition(w / 2, w / 2);
    addChild(chest, ZOrder::kChest);
    chest->setAnimation(track, "ui_20_1", false);
    chest->runAction(engine::Sequence::create(engine::DelayTime::create(kChestShowTime), engine::RemoveSelf::create()));
  }
  openChest();
}

void GameRunScene::openChest() {
  const board::ChestReward& reward = board::chestReward(lrand48());

  UserInfo* profile = UserInfo::sharedUserInfo();
  const char* tip = reward.tip;
  // Like every change of the profile, the reward lands whole or not at all.
  engine::KeyValueStore::shared().transaction([&] {
    switch (reward.prize) {
      case board::Prize::Diamonds:
        profile->addDiamond(reward.amount);
        break;
      case board::Prize::Points:
        changeScore(static_cast<unsigned long>(reward.amount));
        break;
      case board::Prize::Prop: {
        const board::PropReward& prop = board::propReward(lrand48());
        tip = prop.tip;
        switch (prop.kind) {
          case board::PropKind::Paint:
            ++paintCount;
            changePaint();
            break;
          case board::PropKind::Rainbow:
            ++rainbowCount;
            changeRainbow();
            break;
          case board::PropKind::Bomb:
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

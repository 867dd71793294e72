#include "menu/ZPLayer.h"

#include <cstdlib>

#include "engine/input/Menu.h"
#include "engine/node/Sprite.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Action.h"
#include "engine/time/Clock.h"
#include "menu/WheelSegments.h"
#include "menu/ZPRewardLayer.h"
#include "profile/UserInfo.h"

namespace {

constexpr float kTurnSeconds = 4.0f;
constexpr float kWholeTurns = 1080;  // three full turns before the landing angle
constexpr int kRewardDialogZ = 5;
constexpr int kDiscTurnTag = 1;

// One seeded draw. The wheel seeds from the wall clock's whole seconds before
// each of its two draws, so both draws of one spin, and the spins of one
// second, agree.
long seededDraw() {
  srand48(engine::wallTime(nullptr));
  return lrand48();
}

}  // namespace

ZPLayer* ZPLayer::create() { return initialised(new ZPLayer()); }

void ZPLayer::addWidgetUI() {
  auto* background = addPanel("zp_bg.png");
  background->setScale(1.0f);
  engine::Vec2 centre = background->getPosition();
  engine::Size panel = background->getContentSize();

  wheelSprite = engine::Sprite::create("zp_gift_bg.png");
  wheelSprite->setPosition(centre);
  wheelSprite->setRotation(0);
  addChild(wheelSprite, kOverPanelZ);

  auto* start = engine::MenuItemImage::create("zpStart.png", "zpStart.png", MENU_HANDLER(ZPLayer, buyClick));
  start->setPosition(centre);

  auto* close = engine::MenuItemImage::create("dialog_close.png", "dialog_close.png", MENU_HANDLER(ZPLayer, exitClick));
  close->setScale(1.1f);
  engine::Size closeSize = close->getContentSize();
  close->setPosition(static_cast<float>(0.8 * panel.width + closeSize.width),
                     static_cast<float>(centre.y + 0.8 * panel.height / 2 - closeSize.height + 20));

  auto* pointer = engine::Sprite::create("zp_pointer.png");
  pointer->setPosition(static_cast<float>(panel.width / 2.0),
                       static_cast<float>(centre.y + 0.8 * panel.height / 2 - closeSize.height));
  addChild(pointer, kButtonsZ);

  addButtons(this, kButtonsZ, {close, start});
}

void ZPLayer::buyClick(engine::Ref*) {
  UserInfo* profile = UserInfo::sharedUserInfo();
  if (profile->getDiamond() < wheel::kSpinPrice) return;
  // A new turn takes the disc over from 0. Left running, an older turn would
  // keep writing the rotation, and the new one would start from wherever that
  // left it and stop on a prize it never drew.
  wheelSprite->stopActionByTag(kDiscTurnTag);
  wheelSprite->setRotation(0);

  int c = static_cast<int>(seededDraw() % wheel::kChanceScale);
  float angle = kWholeTurns;
  int e = static_cast<int>(seededDraw() % wheel::kSegmentDegrees);
  int landing = 0;
  // The price and the first-spin flag together: a first spin cut short
  // between them would be paid for and still count as the first.
  engine::KeyValueStore::shared().transaction([&] {
    changeDiamond(-wheel::kSpinPrice);
    if (!profile->getZP()) {
      landing = e + (wheel::kFirstSpinSegment - 1) * wheel::kSegmentDegrees;
      profile->setZP(true);
    } else {
      landing = wheel::baseAngleForDraw(c) + e;
    }
  });
  angle += landing;
  turnsUnderWay.push_back(landing);

  auto* turn = engine::EaseExponentialOut::create(
      engine::RotateBy::create(kTurnSeconds, engine::RotateBy::Angles{0, 0, angle}));
  turn->setTag(kDiscTurnTag);
  wheelSprite->runAction(turn);
  // The end keeps its own clock, so a turn whose disc was taken over still
  // ends after its 4 s with its own prize.
  wheelSprite->runAction(engine::Sequence::create(engine::DelayTime::create(kTurnSeconds),
                                                  engine::CallFunc::create([this] { onTurnEnd(); })));
}

void ZPLayer::onTurnEnd() {
  // The turn's own landing. For the last turn started it is also where the
  // disc now stands: the rotation mod 360.
  int r = static_cast<int>(wheelSprite->getRotation()) % 360;
  if (!turnsUnderWay.empty()) {
    r = turnsUnderWay.front();
    turnsUnderWay.pop_front();
  }
  ZPRewardLayer* reward = ZPRewardLayer::create();
  if (!reward) return;
  reward->setRewardType(wheel::prizeForRotation(r));
  addChild(reward, kRewardDialogZ);
}

void ZPLayer::changeDiamond(int delta) {
  UserInfo* profile = UserInfo::sharedUserInfo();
  profile->changeDiamond(profile->getDiamond() + delta);
}

void ZPLayer::exitClick(engine::Ref*) {
  // Removal stops the turns, so their ends never come: pay them here, or the
  // diamonds spent on them would buy nothing.
  while (!turnsUnderWay.empty()) {
    int landing = turnsUnderWay.front();
    turnsUnderWay.pop_front();
    wheel::creditPrize(wheel::prizeForRotation(landing));
  }
  removeFromParent();
}

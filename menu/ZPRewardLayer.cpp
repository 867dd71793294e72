/*
 * Builds the reward dialog and pays its prize in one go. setRewardType stores the code and calls
 * addWidgetUI, which looks up the segment, lays out its icon and count, and credits the profile on
 * the way. Call setRewardType once per dialog, since each call adds another set of widgets and
 * pays again.
 */
#include "menu/ZPRewardLayer.h"

#include "engine/input/Menu.h"
#include "engine/node/Sprite.h"
#include "engine/text/LabelAtlas.h"
#include "menu/WheelSegments.h"

ZPRewardLayer* ZPRewardLayer::create() { return initialised(new ZPRewardLayer()); }

void ZPRewardLayer::setRewardType(int type) {
  rewardType = type;
  addWidgetUI();
}

void ZPRewardLayer::addWidgetUI() {
  const wheel::Segment& prize = wheel::segment(rewardType);
  auto* background = addPanel("zpRewardBg.png");
  background->setScale(1.0f);
  engine::Vec2 centre = background->getPosition();
  engine::Size panel = background->getContentSize();

  auto* confirm = engine::MenuItemImage::create("queren.png", "queren.png", MENU_HANDLER(ZPRewardLayer, exitClick));
  confirm->setScale(0.7f);
  confirm->setPosition(centre.x, static_cast<float>(centre.y + panel.height * -0.6 / 2));

  auto* icon = engine::Sprite::create(prize.icon);
  icon->setScale(prize.iconScale);
  icon->setPosition(centre.x - icon->getContentSize().width, centre.y);
  addChild(icon, kOverPanelZ);

  // The prize is stored before the confirm button is added, so exitClick has nothing left to pay.
  wheel::creditPrize(rewardType);

  auto* times = engine::Sprite::create("cheng.png");
  times->setScale(0.8f);
  float timesWidth = times->getContentSize().width;
  times->setPosition(icon->getPositionX() + timesWidth + 40, icon->getPositionY());
  addChild(times, kOverPanelZ);

  auto* count = engine::LabelAtlas::create(prize.countText, "number3.png", 40, 50, '0');
  count->setPosition(times->getPositionX() + timesWidth + 40, times->getPositionY() - 20);
  addChild(count, kCountsZ);

  addButtons(this, kButtonsZ, {confirm});
}

void ZPRewardLayer::exitClick(engine::Ref*) { removeFromParent(); }

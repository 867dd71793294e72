/*
 * Lays out the pause dialog around the centre of its background panel and handles its two
 * outcomes. Band, title and close button are each placed from the piece before, so their order in
 * addWidgetUI matters. ctuClick takes the layer off the running game, while exitClick replaces the
 * whole scene.
 */
#include "stage/PauseLayer.h"

#include "app/PlatformBridge.h"
#include "engine/director/Director.h"
#include "engine/input/Menu.h"
#include "engine/node/Sprite.h"
#include "menu/GameLoginScene.h"
#include "profile/UserInfo.h"

PauseLayer* PauseLayer::create() { return initialised(new PauseLayer()); }

void PauseLayer::addWidgetUI() {
  auto* background = addPanel("dialog_bg.png");
  background->setScale(0.8f, 0.5f);
  engine::Vec2 centre = background->getPosition();
  engine::Size panel = background->getContentSize();

  auto* band = engine::Sprite::create("dialog_title_bg.png");
  // The content size ignores the panel's vertical scale of 0.5, so it is applied by hand to find
  // the drawn top edge: a picture 600 high puts the band 150 above the centre.
  band->setPosition(centre.x, static_cast<float>(centre.y + panel.height * 0.5 / 2));
  band->setScale(0.8f, 0.6f);
  addChild(band, kOnPanelZ);

  auto* title = engine::Sprite::create("dialog_title_pause.png");
  title->setPosition(band->getPositionX(), band->getPositionY() + 20);
  // The whole dialog, mask included, is drawn half as large again.
  setScale(1.5f);
  addChild(title, kOverPanelZ);

  auto* close = engine::MenuItemImage::create("dialog_close.png", "dialog_close.png", MENU_HANDLER(PauseLayer, ctuClick));
  close->setScale(1.0f);
  close->setPosition(title->getPositionX() + title->getContentSize().width / 2 + close->getContentSize().width / 2 + 25,
                     title->getPositionY());
  auto* circle = engine::MenuItemImage::create("dialog_pause_keep_circle.png", "dialog_pause_keep_circle.png",
                                               MENU_HANDLER(PauseLayer, ctuClick));
  circle->setPosition(centre.x, centre.y + 50);
  auto* leave = engine::MenuItemImage::create("dialog_pause_back.png", "dialog_pause_back.png",
                                              MENU_HANDLER(PauseLayer, exitClick));
  leave->setScale(0.8f);
  // Here the drawn width is used, so the button's inner edge lies 20 from the centre line. A
  // picture 200 wide is drawn 160 wide and sits 100 to the left; keep mirrors it.
  leave->setPosition(centre.x - 20 - leave->getContentSize().width * 0.8f / 2, centre.y - 100);
  auto* keep = engine::MenuItemImage::create("dialog_pause_keep.png", "dialog_pause_keep.png",
                                             MENU_HANDLER(PauseLayer, ctuClick));
  keep->setScale(0.8f);
  keep->setPosition(centre.x + 20 + keep->getContentSize().width * 0.8f / 2, centre.y - 100);

  addButtons(this, kButtonsZ, {close, circle, leave, keep});
}

void PauseLayer::ctuClick(engine::Ref*) {
  umengEvent("pause_continue");
  removeFromParent();
}

void PauseLayer::exitClick(engine::Ref*) {
  // Cleared before the switch, so the profile object no longer points at the game scene that is
  // being replaced.
  UserInfo::sharedUserInfo()->runScene = nullptr;
  engine::Director::getInstance().replaceScene(GameLoginScene::scene(), 1.0f);
  umengEvent("pause_2main");
}

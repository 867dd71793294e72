#include "stage/BackLayer.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/Menu.h"
#include "engine/node/Sprite.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Label.h"
#include "menu/GameLoginScene.h"
#include "profile/UserInfo.h"
#include "stage/GameRunScene.h"
#include "stage/StageRules.h"

namespace {

// The price line's ribbon in dialog_bg.png, in the picture's units: its
// centre line and the stretch between the stars at its ends (x 26 and 374).
constexpr float kRibbonY = 280;
constexpr float kPriceLineWidth = 320;

}  // namespace

BackLayer* BackLayer::create() { return initialised(new BackLayer()); }

void BackLayer::addWidgetUI() {
  auto* background = addPanel("dialog_bg.png", engine::Vec2(0, -200));
  background->setScaleY(0.8f);
  engine::Vec2 centre = background->getPosition();
  engine::Size panel = background->getContentSize();

  auto* title = engine::Sprite::create("dialog_over_title.png");
  title->setPosition(centre.x, centre.y + 200);
  addChild(title, kOnPanelZ);

  auto* keep = engine::MenuItemImage::create("dialog_over_keep.png", "dialog_over_keep.png",
                                             MENU_HANDLER(BackLayer, continueGame));
  keep->setPosition(centre.x, centre.y - 200);
  // On the top-right corner of the background as it is drawn (0.8 high).
  auto* close =
      engine::MenuItemImage::create("dialog_close.png", "dialog_close.png", MENU_HANDLER(BackLayer, leaveGame));
  close->setPosition(centre.x + panel.width / 2, centre.y + panel.height * 0.8f / 2);
  addButtons(this, kButtonsZ, {keep, close});

  // On the layer, not the panel, whose 0.8 height would squash the glyphs;
  // at the centre of the ribbon the picture draws for it.
  auto* price = panelText("花费15星钻即可继续通关", "Arial", 32, kPriceLineWidth);
  price->setPosition(background->getNodeToParentTransform().apply(engine::Vec2(panel.width / 2, kRibbonY)));
  addChild(price, kOnPanelZ);
}

void BackLayer::continueGame(engine::Ref*) {
  UserInfo* profile = UserInfo::sharedUserInfo();
  if (profile->getDiamond() < StageRules::kContinuePrice) return;
  engine::KeyValueStore::shared().transaction([&] { profile->addDiamond(-StageRules::kContinuePrice); });
  if (myGame) myGame->doTmpLeavelAgian();
  removeFromParent();
}

void BackLayer::leaveGame(engine::Ref*) {
  UserInfo* profile = UserInfo::sharedUserInfo();
  // The saved game is replaced whole, as when it is saved.
  engine::KeyValueStore::shared().transaction([&] {
    profile->changeLeavel(1);
    profile->changeScore(0);
    profile->changePointScore(StageRules::kTargetAfterLeaving);
  });
  profile->runScene = nullptr;
  engine::Director::getInstance().replaceScene(GameLoginScene::scene(), 1.0f);
  engine::log(engine::LogLevel::Info, "game", "will leave game");
}

/*
 * Builds the result panel and acts on its confirm button. addUI puts the panel picture in place,
 * and setInfo then hangs the stars and numbers on that sprite, so it must run after create. The
 * rating given to setInfo is kept in reward until onQueDing pays it out.
 */
#include "stage/GuoguanLayer.h"

#include <cstdio>

#include "engine/input/Menu.h"
#include "engine/node/Sprite.h"
#include "engine/text/Label.h"
#include "profile/UserInfo.h"
#include "stage/GameRunScene.h"
#include "stage/StageRules.h"

namespace {

engine::Label* numberLabel(const std::string& text, engine::Vec2 position) {
  auto* label = engine::Label::createWithSystemFont(text, "Arial", 80);
  label->setPosition(position);
  label->setTextColor(engine::Color4B{255, 0, 0, 255});
  label->enableOutline(engine::Color4B{255, 255, 255, 255}, 2);
  return label;
}

}  // namespace

GuoguanLayer* GuoguanLayer::create(bool normal) {
  auto* layer = new GuoguanLayer();
  // Set before initialised so that addUI, the content hook, finds the variant when it picks the
  // panel picture.
  layer->normal = normal;
  return initialised(layer);
}

void GuoguanLayer::addUI() {
  panelSprite = engine::Sprite::create(normal ? "guoguan1.png" : "shmi1.png");
  addChild(panelSprite, kPanelZ);
  auto* confirm = engine::MenuItemImage::create("queren.png", "queren.png", MENU_HANDLER(GuoguanLayer, onQueDing));
  confirm->setScale(0.7f);
  confirm->setPosition(261, 130);
  addButtons(panelSprite, kButtonsZ, {confirm});
}

void GuoguanLayer::setInfo(int rating, int stage) {
  reward = rating;
  const float starX[] = {117, 216, 315};
  for (int k = 1; k <= 3; ++k) {
    // Rating 2 passes for k = 1 and 2 and fails for 3, giving two xinxin.png and one
    // xinxinhui.png.
    auto* star = engine::Sprite::create(rating >= k ? "xinxin.png" : "xinxinhui.png");
    star->setPosition(starX[k - 1], 770);
    panelSprite->addChild(star, kOnPanelZ);
  }
  char text[16];
  std::snprintf(text, sizeof text, "%d", rating);
  panelSprite->addChild(numberLabel(text, engine::Vec2(300, 680)));
  panelSprite->addChild(numberLabel(StageRules::standingText(static_cast<std::uint32_t>(stage)),
                                    engine::Vec2(190, 281)));
}

void GuoguanLayer::onQueDing(engine::Ref*) {
  // Without a setInfo call, reward is still 0 and the balance stays as it was.
  UserInfo::sharedUserInfo()->addDiamond(reward);
  // The layer lives until the frame ends, so the handler may go on after it
  // has left the scene.
  GameRunScene* game = myGame;
  removeFromParent();
  if (game) game->goToNextLeavel();
}

#include "menu/DialogLayer.h"

#include "engine/director/Director.h"
#include "engine/input/Menu.h"
#include "engine/node/Sprite.h"
#include "menu/DialogMaskLayer.h"

DialogLayer::~DialogLayer() { removeAllChildrenWithCleanup(true); }

bool DialogLayer::init() {
  if (!Layer::init()) return false;
  addChild(DialogMaskLayer::create(), kMaskZ);
  addContent();
  return true;
}

engine::Sprite* DialogLayer::addPanel(const char* picture, engine::Vec2 offset) {
  engine::Size visible = engine::Director::getInstance().getVisibleSize();
  auto* panel = engine::Sprite::create(picture);
  panel->setPosition(visible.width / 2 + offset.x, visible.height / 2 + offset.y);
  addChild(panel, kPanelZ);
  return panel;
}

engine::Menu* DialogLayer::addButtons(engine::Node* parent, int z, std::initializer_list<engine::MenuItem*> items) {
  auto* menu = engine::Menu::create();
  for (engine::MenuItem* item : items) menu->addChild(item);
  menu->setAnchorPoint(engine::Vec2(0, 0));
  menu->setPosition(0, 0);
  parent->addChild(menu, z);
  return menu;
}

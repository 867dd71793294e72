/*
 * Gives dialogs a shared skeleton: init puts the mask in first, then lets the derived class add
 * its nodes, with helpers that place a panel or a button menu. addPanel reads the visible size at
 * the moment it is called, so a panel does not follow a later change.
 */
#include "menu/DialogLayer.h"

#include <algorithm>

#include "engine/director/Director.h"
#include "engine/input/Menu.h"
#include "engine/node/Sprite.h"
#include "engine/text/Label.h"
#include "menu/DialogMaskLayer.h"

DialogLayer::~DialogLayer() { removeAllChildrenWithCleanup(true); }

bool DialogLayer::init() {
  if (!Layer::init()) return false;
  addChild(DialogMaskLayer::create(), kMaskZ);
  // addContent is pure virtual here, so init has to run on the finished object, not from a
  // constructor.
  addContent();
  return true;
}

engine::Label* DialogLayer::panelText(const std::string& text, const std::string& font, float fontSize,
                                      float width) {
  auto* label =
      engine::Label::createWithSystemFont(text, font, fontSize, engine::Size(), engine::TextHAlignment::Center);
  float smallest = fontSize * kSmallestTextScale;
  float size = fontSize;
  // Unhinted text widens in proportion to its size, so one step lands on the
  // fitting size; the others only absorb rounding.
  for (int step = 0; step < 4 && label->getContentSize().width > width && size > smallest; ++step) {
    // Size 40 measuring 360 wide for a box of 300 becomes 40 * 300 / 360 * 0.999 = 33.3, above the
    // floor of 30.
    size = std::max(smallest, size * width / label->getContentSize().width * 0.999f);
    label->setSystemFontSize(size);
  }
  // Set after the loop, which has to measure the text on one unwrapped line.
  label->setDimensions(width, 0);
  return label;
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

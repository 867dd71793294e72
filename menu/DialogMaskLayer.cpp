#include "menu/DialogMaskLayer.h"

#include "engine/director/Director.h"

namespace {
constexpr engine::Color4B kMaskColour{0, 0, 0, 51};
}

DialogMaskLayer* DialogMaskLayer::create() {
  auto* mask = new DialogMaskLayer();
  if (!mask->init()) {
    delete mask;
    return nullptr;
  }
  return engine::autoreleased(mask);
}

DialogMaskLayer::~DialogMaskLayer() {
  if (touchListener) engine::Director::getInstance().getEventDispatcher().removeEventListener(touchListener.get());
}

bool DialogMaskLayer::init() {
  if (!engine::LayerColor::initWithColor(kMaskColour)) return false;
  touchListener = engine::EventListenerTouchOneByOne::create();
  touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
    return onTouchBegan(touch, event);
  };
  touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) { onTouchEnded(touch, event); };
  touchListener->setSwallowTouches(true);
  engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touchListener.get(), this);
  return true;
}

bool DialogMaskLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void DialogMaskLayer::onTouchEnded(engine::Touch*, engine::Event*) {}

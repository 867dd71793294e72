/*
 * Covers the visible screen with a translucent quad and stops touches there. init registers a
 * listener at this node's place in the scene graph, onTouchBegan claims what reaches it, and the
 * destructor takes the listener out again.
 */
#include "menu/DialogMaskLayer.h"

#include "engine/director/Director.h"
#include "engine/render/Renderer.h"

namespace {
// Black at alpha 51 of 255, one fifth, so the screen beneath still shows through.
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
  // The listener is still null when init failed before creating it.
  if (touchListener) engine::Director::getInstance().getEventDispatcher().removeEventListener(touchListener.get());
}

bool DialogMaskLayer::init() {
  if (!engine::LayerColor::initWithColor(kMaskColour)) return false;
  touchListener = engine::EventListenerTouchOneByOne::create();
  // The callbacks hold a bare this, so the dispatcher must not keep the listener longer than the
  // mask lives.
  touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
    return onTouchBegan(touch, event);
  };
  touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) { onTouchEnded(touch, event); };
  touchListener->setSwallowTouches(true);
  engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touchListener.get(), this);
  return true;
}

// Claims without looking at the position; swallowing applies to claimed touches, so returning
// false would let them travel on.
bool DialogMaskLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void DialogMaskLayer::onTouchEnded(engine::Touch*, engine::Event*) {}

void DialogMaskLayer::draw(engine::Renderer& renderer, const engine::Affine&, std::uint8_t drawnOpacity) {
  if (drawnOpacity == 0) return;
  const engine::Director& director = engine::Director::getInstance();
  engine::Vec2 origin = director.getVisibleOrigin();
  engine::Size visible = director.getVisibleSize();
  // The scene's own coordinates: the transform of the dialog is left out.
  engine::Vec2 corners[4] = {origin, engine::Vec2(origin.x + visible.width, origin.y),
                             engine::Vec2(origin.x + visible.width, origin.y + visible.height),
                             engine::Vec2(origin.x, origin.y + visible.height)};
  // The alpha is the one passed in for this draw, not the colour constant's.
  renderer.drawQuad(nullptr, corners, engine::Rect(), engine::Color4B{getColor().r, getColor().g, getColor().b, drawnOpacity});
}

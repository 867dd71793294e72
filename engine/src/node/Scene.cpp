/*
 * Builds the screen-sized containers and the plain coloured layer. Scenes and layers take their
 * size from the Director's visible size when they are initialised, so it must be set by then, and
 * they do not follow later changes.
 */
#include "engine/node/Scene.h"

#include "engine/director/Director.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {
// With the anchor ignored for placement, position (0, 0) puts the bottom-left corner at the
// parent's origin, while scaling and turning still pivot on the centre.
void fillScreen(Node* node) {
  node->setIgnoreAnchorPointForPosition(true);
  node->setAnchorPoint(Vec2(0.5f, 0.5f));
  node->setContentSize(Director::getInstance().getVisibleSize());
}
}  // namespace

Scene* Scene::create() {
  auto* scene = new Scene();
  scene->init();
  return autoreleased(scene);
}

bool Scene::init() {
  fillScreen(this);
  return true;
}

Layer* Layer::create() {
  auto* layer = new Layer();
  layer->init();
  return autoreleased(layer);
}

bool Layer::init() {
  fillScreen(this);
  return true;
}

LayerColor* LayerColor::create(const Color4B& colour) {
  auto* layer = new LayerColor();
  layer->initWithColor(colour);
  return autoreleased(layer);
}

LayerColor* LayerColor::create(const Color4B& colour, float width, float height) {
  auto* layer = new LayerColor();
  layer->initWithColor(colour, width, height);
  return autoreleased(layer);
}

bool LayerColor::initWithColor(const Color4B& colour) {
  Size size = Director::getInstance().getVisibleSize();
  return initWithColor(colour, size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& colour, float width, float height) {
  Layer::init();
  // Must follow Layer::init, which sets the size to the full screen.
  setContentSize(Size(width, height));
  setColor(Color3B{colour.r, colour.g, colour.b});
  // The alpha becomes the node's opacity, so it can be faded and combines with the parents'
  // opacity in visit.
  setOpacity(colour.a);
  return true;
}

void LayerColor::draw(Renderer& renderer, const Affine& transform, std::uint8_t drawnOpacity) {
  if (drawnOpacity == 0) return;
  Vec2 corners[4] = {transform.apply({0, 0}), transform.apply({contentSize.width, 0}),
                     transform.apply({contentSize.width, contentSize.height}),
                     transform.apply({0, contentSize.height})};
  // No texture and an empty rectangle: the quad is filled with the colour alone.
  renderer.drawQuad(nullptr, corners, Rect(), Color4B{color.r, color.g, color.b, drawnOpacity});
}

}  // namespace engine

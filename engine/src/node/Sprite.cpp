/*
 * Draws a rectangle of a texture as a node. The picture comes either from a whole texture or from
 * a sprite frame, and both routes set the texture, the rectangle within it, the offset inside the
 * node and the content size together; draw reads them back to place one quad.
 */
#include "engine/node/Sprite.h"

#include "engine/node/SpriteFrame.h"
#include "engine/render/Texture.h"

namespace engine {

// Unlike a plain node's setup, position names the centre of the picture.
Sprite::Sprite() { anchorPoint = Vec2(0.5f, 0.5f); }

Sprite* Sprite::create() {
  auto* sprite = new Sprite();
  sprite->init();
  return autoreleased(sprite);
}

Sprite* Sprite::create(const std::string& file) {
  auto* sprite = new Sprite();
  sprite->initWithFile(file);
  return autoreleased(sprite);
}

Sprite* Sprite::createWithTexture(Texture* texture) {
  auto* sprite = new Sprite();
  sprite->initWithTexture(texture);
  return autoreleased(sprite);
}

bool Sprite::init() { return Node::init(); }

bool Sprite::initWithFile(const std::string& file) {
  Node::init();
  // A missing picture gives an empty sprite rather than a failed one, so the
  // screen still builds; the lookup has already logged the name.
  setTexture(TextureCache::shared().addImage(file));
  return true;
}

bool Sprite::initWithTexture(Texture* tex) {
  Node::init();
  setTexture(tex);
  return true;
}

void Sprite::setTexture(const std::string& file) {
  Texture* loaded = TextureCache::shared().addImage(file);
  // A picture that cannot be loaded leaves the present one in place, whereas initWithFile passes
  // the null on and ends up empty.
  if (loaded) setTexture(loaded);
}

void Sprite::setTexture(Texture* tex) {
  texture = tex;
  // An earlier trimmed frame may have left an offset, which would shift the full picture.
  frameOffset = Vec2();
  if (tex) {
    setTextureRect(Rect(0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())));
  } else {
    setTextureRect(Rect());
  }
}

// Resizes the node to the rectangle, so the anchor point, being a fraction of the size, moves with
// it.
void Sprite::setTextureRect(const Rect& rect) {
  textureRect = rect;
  setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (!frame) return;
  texture = frame->getTexture();
  textureRect = frame->getRect();
  Size original = frame->getOriginalSize();
  // Without a usable original size the frame counts as untrimmed. Otherwise, a 60x40 rectangle
  // from a 100x80 original with offset (5, -10) starts at (20 + 5, 20 - 10) = (25, 10).
  if (original.width <= 0 || original.height <= 0) original = textureRect.size;
  // The trimmed rectangle sits inside the original box, shifted by the offset.
  frameOffset = Vec2((original.width - textureRect.size.width) / 2 + frame->getOffset().x,
                     (original.height - textureRect.size.height) / 2 + frame->getOffset().y);
  // The node takes the original size, not the trimmed one, so frames trimmed differently keep the
  // same anchor and do not jump when swapped.
  setContentSize(original);
}

void Sprite::draw(Renderer& renderer, const Affine& transform, std::uint8_t drawnOpacity) {
  if (!texture || textureRect.size.width <= 0 || textureRect.size.height <= 0 || drawnOpacity == 0) return;
  float x0 = frameOffset.x, y0 = frameOffset.y;
  float x1 = x0 + textureRect.size.width, y1 = y0 + textureRect.size.height;
  if (flippedX) std::swap(x0, x1);
  Vec2 corners[4] = {transform.apply({x0, y0}), transform.apply({x1, y0}), transform.apply({x1, y1}),
                     transform.apply({x0, y1})};
  Color4B tint{color.r, color.g, color.b, drawnOpacity};
  renderer.drawQuad(texture.get(), corners, textureRect, tint, blend);
}

}  // namespace engine

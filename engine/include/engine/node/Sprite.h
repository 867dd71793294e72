#pragma once
// A picture on the screen: a whole texture or a rectangle of one (a sprite
// frame). The content size is the picture's size; the default anchor is the
// centre. A sprite made from a missing file is empty: it has no texture, a
// zero size and draws nothing.

#include <string>

#include "engine/node/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class SpriteFrame;
class Texture;

class Sprite : public Node {
 public:
  static Sprite* create();
  static Sprite* create(const std::string& file);
  static Sprite* createWithTexture(Texture* texture);

  bool init() override;
  virtual bool initWithFile(const std::string& file);
  bool initWithTexture(Texture* texture);

  // Shows another picture by file name. The sprite takes the new picture's
  // full size; position, anchor and scale stay. A missing file leaves the
  // sprite as it was.
  void setTexture(const std::string& file);
  void setTexture(Texture* texture);
  Texture* getTexture() const { return texture.get(); }
  void setTextureRect(const Rect& rect);
  const Rect& getTextureRect() const { return textureRect; }
  void setSpriteFrame(SpriteFrame* frame);
  void setFlippedX(bool flipped) { flippedX = flipped; }
  void setBlendMode(BlendMode mode) { blend = mode; }

  void draw(Renderer& renderer, const Affine& transform, std::uint8_t drawnOpacity) override;

 protected:
  Sprite();
  RefPtr<Texture> texture;
  Rect textureRect;
  Vec2 frameOffset;  // where the (trimmed) rect sits inside the content box
  bool flippedX = false;
  BlendMode blend = BlendMode::Alpha;
};

}  // namespace engine

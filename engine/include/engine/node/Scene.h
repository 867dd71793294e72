#pragma once
// Scenes and layers: full-screen containers. Their position is their
// bottom-left corner; they scale and rotate about their centre.

#include "engine/node/Node.h"

namespace engine {

class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;
 protected:
  Scene() = default;
};

// A plain full-screen layer, the base of every screen and dialog.
class Layer : public Node {
 public:
  static Layer* create();
  bool init() override;
 protected:
  Layer() = default;
};

// A layer filled with one colour; its opacity is the colour's alpha.
class LayerColor : public Layer {
 public:
  static LayerColor* create(const Color4B& colour);
  static LayerColor* create(const Color4B& colour, float width, float height);
  virtual bool initWithColor(const Color4B& colour);
  virtual bool initWithColor(const Color4B& colour, float width, float height);
  void draw(Renderer& renderer, const Affine& transform, std::uint8_t drawnOpacity) override;
 protected:
  LayerColor() = default;
};

}  // namespace engine

#pragma once
// What a backend draws with. Nodes describe themselves as textured triangles
// in design coordinates (already transformed to the screen's design space);
// a backend maps design units to pixels and rasterises them.

#include <cstddef>
#include <cstdint>

#include "engine/base/Types.h"

namespace engine {

class Texture;

struct Vertex {
  float x = 0, y = 0;  // design units, y up
  float u = 0, v = 0;  // texture coordinates 0..1, v down (row 0 is the top of the picture)
  Color4B color;       // multiplied with the texel; straight alpha
};

enum class BlendMode {
  Alpha,     // source alpha, one minus source alpha (the default)
  Additive,  // source alpha, one: glows and sparks
  Premultiplied,  // one, one minus source alpha
};

// The blend mode of a pair of GL blend-function constants as particle
// descriptions store them (770 source alpha, 771 one minus source alpha, 1 one).
BlendMode blendModeFromGL(int source, int destination);

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Pixels per design unit, so text is rasterised crisp at the window's scale;
  // 0 for a renderer that never shows pixels (text is then only measured).
  virtual float pixelsPerUnit() const { return 1; }
  // Draws indexed triangles. texture may be null: then the vertex colours alone
  // fill the triangles.
  virtual void drawTriangles(Texture* texture, const Vertex* vertices, std::size_t vertexCount,
                             const std::uint16_t* indices, std::size_t indexCount, BlendMode blend) = 0;

  // Convenience: one quad from four corners (bottom-left, bottom-right,
  // top-right, top-left) with the texture rectangle in texture pixels.
  void drawQuad(Texture* texture, const Vec2 corners[4], Rect textureRect, Color4B color,
                BlendMode blend = BlendMode::Alpha);
};

}  // namespace engine

/*
 * Translates OpenGL blend factors into blend modes and turns a quad into the two indexed triangles
 * that drawTriangles takes.
 */
#include "engine/render/Renderer.h"

#include "engine/render/Texture.h"

namespace engine {

BlendMode blendModeFromGL(int source, int destination) {
  constexpr int kOne = 1, kSrcAlpha = 770, kOneMinusSrcAlpha = 771;
  // Tested before the source factor, so (1, 1) and (770, 1) are both additive. A pair that matches
  // neither test falls back to Alpha.
  if (destination == kOne) return BlendMode::Additive;
  if (source == kOne && destination == kOneMinusSrcAlpha) return BlendMode::Premultiplied;
  (void)kSrcAlpha;
  return BlendMode::Alpha;
}

void Renderer::drawQuad(Texture* texture, const Vec2 corners[4], Rect rect, Color4B color, BlendMode blend) {
  // Without a texture of non-zero size these full-range coordinates stay, which also avoids a
  // division by zero.
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  if (texture && texture->width() > 0 && texture->height() > 0) {
    float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    // The rect is in pixels: x 32 and width 64 in a 128-pixel texture give u from 0.25 to 0.75.
    u0 = rect.origin.x / tw;
    u1 = (rect.origin.x + rect.size.width) / tw;
    v0 = rect.origin.y / th;
    v1 = (rect.origin.y + rect.size.height) / th;
  }
  // Texture rows run top to bottom, so the quad's bottom edge samples v1.
  Vertex vertices[4] = {
      {corners[0].x, corners[0].y, u0, v1, color},
      {corners[1].x, corners[1].y, u1, v1, color},
      {corners[2].x, corners[2].y, u1, v0, color},
      {corners[3].x, corners[3].y, u0, v0, color},
  };
  static const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  drawTriangles(texture, vertices, 4, indices, 6, blend);
}

}  // namespace engine

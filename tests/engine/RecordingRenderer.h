#pragma once
// A renderer that keeps what it was asked to draw, for tests of nodes that
// draw themselves.

#include <cstdint>
#include <vector>

#include "engine/render/Renderer.h"

namespace support {

class RecordingRenderer : public engine::Renderer {
 public:
  struct Call {
    engine::Texture* texture = nullptr;
    std::vector<engine::Vertex> vertices;
    std::vector<std::uint16_t> indices;
    engine::BlendMode blend = engine::BlendMode::Alpha;
  };

  explicit RecordingRenderer(float pixelsPerUnit = 1) : scale(pixelsPerUnit) {}

  void drawTriangles(engine::Texture* texture, const engine::Vertex* vertices, std::size_t vertexCount,
                     const std::uint16_t* indices, std::size_t indexCount, engine::BlendMode blend) override {
    calls.push_back({texture, std::vector<engine::Vertex>(vertices, vertices + vertexCount),
                     std::vector<std::uint16_t>(indices, indices + indexCount), blend});
  }
  float pixelsPerUnit() const override { return scale; }

  float scale;
  std::vector<Call> calls;
};

}  // namespace support

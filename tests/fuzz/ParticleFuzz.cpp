// Particle descriptions are content files: any text must load or be refused,
// and a loaded effect must emit, move and draw for a while without undefined
// behaviour (float-to-int conversions included), within its particle cap and
// with every index inside its vertices.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/Ref.h"
#include "engine/media/ParticleSystem.h"
#include "engine/render/Renderer.h"

namespace {

class CheckingRenderer : public engine::Renderer {
 public:
  void drawTriangles(engine::Texture*, const engine::Vertex*, std::size_t vertexCount, const std::uint16_t* indices,
                     std::size_t indexCount, engine::BlendMode) override {
    if (indexCount % 3 != 0) std::abort();
    for (std::size_t i = 0; i < indexCount; ++i)
      if (indices[i] >= vertexCount) std::abort();
  }
  float pixelsPerUnit() const override { return 2; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto description = engine::parseParticleDescription(text);
  if (!description) return 0;
  if (description->maxParticles < 0 || description->maxParticles > engine::ParticleDescription::kMostParticles)
    std::abort();
  {
    engine::RefPtr<engine::ParticleSystem> system(engine::ParticleSystem::createWithDescription(*description));
    CheckingRenderer renderer;
    // Half a second in frames, then one long step: what a stalled frame does.
    for (int frame = 0; frame < 30; ++frame) {
      system->update(1.0f / 60);
      if (system->getParticleCount() > static_cast<std::size_t>(engine::ParticleDescription::kMostParticles))
        std::abort();
      if (frame % 10 == 0) system->visit(renderer, engine::Affine(), 255);
    }
    system->update(5);
    system->visit(renderer, engine::Affine(), 255);
  }
  engine::AutoreleasePool::shared().drain();
  return 0;
}

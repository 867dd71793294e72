// One frame of five live particle effects, as when a removal pops stars in
// quick succession: each system steps 1/60 s and emits its quads into a
// renderer that discards them.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/base/Ref.h"
#include "engine/media/ParticleSystem.h"
#include "engine/render/Renderer.h"

namespace {

class NullRenderer : public engine::Renderer {
 public:
  void drawTriangles(engine::Texture*, const engine::Vertex* vertices, std::size_t vertexCount,
                     const std::uint16_t*, std::size_t indexCount, engine::BlendMode) override {
    benchmark::DoNotOptimize(vertices);
    drawnVertices += vertexCount + indexCount;
  }
  std::size_t drawnVertices = 0;
};

// About what a pop effect asks for: a short-lived spray under gravity.
engine::ParticleDescription popEffect() {
  engine::ParticleDescription d;
  d.maxParticles = 60;
  d.lifespan = 0.6f;
  d.lifespanVariance = 0.2f;
  d.angle = 90;
  d.angleVariance = 180;
  d.speed = 160;
  d.speedVariance = 60;
  d.gravity = engine::Vec2(0, -400);
  d.radialAcceleration = 20;
  d.tangentialAcceleration = 10;
  d.startSize = 24;
  d.startSizeVariance = 8;
  d.finishSize = 4;
  d.startColor = {0.3f, 0.6f, 1, 1};
  d.finishColor = {0.3f, 0.6f, 1, 0};
  d.rotationEnd = 180;
  d.rotationEndVariance = 90;
  d.sourcePositionVariance = engine::Vec2(10, 10);
  d.blend = engine::BlendMode::Additive;
  return d;
}

void FiveLiveSystemsOneFrame(benchmark::State& state) {
  constexpr float kFrame = 1.0f / 60;
  std::vector<engine::RefPtr<engine::ParticleSystem>> systems;
  for (int i = 0; i < 5; ++i) {
    systems.emplace_back(engine::ParticleSystem::createWithDescription(popEffect()));
    systems.back()->setPosition(64.0f * i + 32, 300);
    for (int frame = 0; frame < 60; ++frame) systems.back()->update(kFrame);  // warm up to a full pool
  }
  NullRenderer renderer;
  std::size_t particles = 0;
  for (auto _ : state) {
    for (auto& system : systems) {
      system->update(kFrame);
      system->visit(renderer, engine::Affine(), 255);
    }
  }
  for (auto& system : systems) particles += system->getParticleCount();
  state.counters["particles"] = static_cast<double>(particles);
  benchmark::DoNotOptimize(renderer.drawnVertices);
  systems.clear();
  engine::AutoreleasePool::shared().drain();
}
BENCHMARK(FiveLiveSystemsOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

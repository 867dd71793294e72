// One engine frame (input dispatch, timers, actions, pool) for a busy scene:
// 100 moving sprites, plus five live particle bursts when particles exist.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/media/ParticleSystem.h"

using namespace engine;

namespace {

// Five bursts from the game's own descriptions, restarted when they finish so
// every measured frame has them alive.
void addBursts(Scene* scene, std::vector<ParticleSystem*>& bursts) {
  const char* files[] = {"blue.plist", "green.plist", "purple.plist", "red.plist", "yellow.plist"};
  for (int i = 0; i < 5; ++i) {
    ParticleSystem* burst = ParticleSystem::create(files[i]);
    burst->setPosition(Vec2(64.0f * i + 32, 300));
    scene->addChild(burst, 5);
    bursts.push_back(burst);
  }
}

Scene* buildScene(int sprites) {
  Director& director = Director::getInstance();
  director.reset();
  director.setOpenGLView(GLView::createWithFrameSize("bench", Size(640, 960)));
  Scene* scene = Scene::create();
  for (int i = 0; i < sprites; ++i) {
    Sprite* star = Sprite::create();
    star->setContentSize(Size(64, 64));
    star->setAnchorPoint(Vec2(0, 0));
    star->setPosition(Vec2(64.0f * (i % 10), 960));
    // Back and forth for ever, so every frame moves all of them.
    star->runAction(RepeatForever::create(Sequence::create(MoveTo::create(0.8f, Vec2(64.0f * (i % 10), 64.0f * (i / 10))),
                                                           MoveTo::create(0.8f, Vec2(64.0f * (i % 10), 960)))));
    scene->addChild(star, 3);
  }
  director.runWithScene(scene);
  return scene;
}

void BM_FrameWithMovingSprites(benchmark::State& state) {
  buildScene(static_cast<int>(state.range(0)));
  Director& director = Director::getInstance();
  for (auto _ : state) director.mainLoop(1.0f / 60);
  director.reset();
}
BENCHMARK(BM_FrameWithMovingSprites)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_FrameWithMovingSpritesAndFiveBursts(benchmark::State& state) {
  Scene* scene = buildScene(100);
  std::vector<ParticleSystem*> bursts;
  addBursts(scene, bursts);
  Director& director = Director::getInstance();
  director.mainLoop(1.0f / 60);
  std::size_t particles = 0;
  for (auto _ : state) {
    director.mainLoop(1.0f / 60);
    state.PauseTiming();
    particles = 0;
    for (ParticleSystem* burst : bursts) {
      if (!burst->isActive() && burst->getParticleCount() == 0) burst->resetSystem();
      particles += burst->getParticleCount();
    }
    state.ResumeTiming();
  }
  state.counters["particles"] = static_cast<double>(particles);
  director.reset();
}
BENCHMARK(BM_FrameWithMovingSpritesAndFiveBursts)->Unit(benchmark::kMicrosecond);

}  // namespace

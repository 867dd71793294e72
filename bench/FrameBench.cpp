// One engine frame (input dispatch, timers, actions, pool) for a busy scene:
// 100 moving sprites, plus five live particle bursts when particles exist.

#include <benchmark/benchmark.h>

#include "engine/Engine.h"

using namespace engine;

namespace {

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

}  // namespace

// The busiest frame the game draws, drawn off-screen at 640 x 960 by the
// desktop's software renderer: the run scene's background, 100 stars
// dropping, five particle bursts and a praise picture, from the game's own
// pictures.
//
// BM_BusiestFrameFullRepaint   every pixel drawn, as in a screenshot or after
//                              the window is uncovered
// BM_BusiestFrameChangesOnly   what the window does each frame: only what
//                              changed is repainted
// BM_BusiestFrameUpdateAndDraw one whole frame: actions, particles, then the
//                              full repaint, each from the bursts' busiest
//                              moment (they are wound back to it between
//                              frames, outside the timing)

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/media/ParticleSystem.h"
#include "engine/sdl/OffscreenCanvas.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kFramesToBusiest = 9;

struct BusyScene {
  std::vector<Sprite*> stars;
  std::vector<ParticleSystem*> bursts;
  std::size_t missing = 0;

  Sprite* picture(const char* file) {
    Sprite* sprite = Sprite::create(file);
    if (!sprite->getTexture()) ++missing;
    return sprite;
  }

  void build() {
    Director& director = Director::getInstance();
    director.reset();
    director.setOpenGLView(GLView::createWithFrameSize("bench", Size(640, 960)));
    Scene* scene = Scene::create();
    Sprite* background = picture("bg_glintra.png");
    background->setPosition(320, 480);
    scene->addChild(background, 0);

    const char* starFiles[] = {"star_blue.png", "star_green.png", "star_purple.png", "star_red.png", "star_yellow.png"};
    for (int i = 0; i < 100; ++i) {
      Sprite* star = picture(starFiles[(i * 7 + i / 10) % 5]);
      star->setAnchorPoint(Vec2(0, 0));
      // Mid-fall: between cells, as the stars drop in at the start of a stage.
      star->setPosition(64.0f * (i % 10), 64.0f * (i / 10) + 37.5f);
      scene->addChild(star, 3);
      stars.push_back(star);
    }

    const char* burstFiles[] = {"blue.plist", "green.plist", "purple.plist", "red.plist", "yellow.plist"};
    for (int i = 0; i < 5; ++i) {
      ParticleSystem* burst = ParticleSystem::create(burstFiles[i]);
      burst->setPosition(64.0f * (2 * i) + 32, 64.0f * (i + 2) + 32);
      scene->addChild(burst, 5);
      bursts.push_back(burst);
    }

    Sprite* praise = picture("prompt_niub.png");
    praise->setPosition(320, 430);
    praise->setScale(2.0f);
    scene->addChild(praise, 20);

    director.runWithScene(scene);
    // Into the bursts' busiest moment: emission just over, every particle alive.
    for (int i = 0; i < kFramesToBusiest; ++i) director.mainLoop(kFrame);
  }

  // Starts every burst again and brings it to the same moment, so that each
  // timed frame is the busiest one rather than bursts at any age.
  void rewindBursts() {
    for (ParticleSystem* burst : bursts) {
      burst->resetSystem();
      for (int i = 0; i < kFramesToBusiest; ++i) burst->update(kFrame);
    }
  }

  std::size_t particles() const {
    std::size_t count = 0;
    for (ParticleSystem* burst : bursts) count += burst->getParticleCount();
    return count;
  }

  void dropStars(float distance) {
    for (Sprite* star : stars) {
      Vec2 p = star->getPosition();
      p.y = p.y - distance < 0 ? p.y - distance + 640 : p.y - distance;
      star->setPosition(p);
    }
  }
};

bool prepare(benchmark::State& state, BusyScene& scene, std::unique_ptr<sdl::OffscreenCanvas>& canvas) {
  scene.build();
  if (scene.missing > 0) {
    state.SkipWithError("the game's pictures are missing: build the content target first");
    return false;
  }
  canvas = sdl::OffscreenCanvas::create(640, 960);
  if (!canvas) {
    state.SkipWithError("no off-screen canvas");
    return false;
  }
  canvas->draw(Director::getInstance(), true);  // uploads every picture once
  return true;
}

void report(benchmark::State& state, const BusyScene& scene, sdl::OffscreenCanvas& canvas) {
  const auto& stats = canvas.renderer().lastFrameStats();
  state.counters["particles"] = static_cast<double>(scene.particles());
  state.counters["draws"] = static_cast<double>(stats.commands);
  state.counters["sdlCalls"] = static_cast<double>(stats.geometryCalls);
  state.counters["paintedPixels"] = static_cast<double>(stats.paintedPixels);
  Director::getInstance().reset();
}

void BM_BusiestFrameFullRepaint(benchmark::State& state) {
  BusyScene scene;
  std::unique_ptr<sdl::OffscreenCanvas> canvas;
  if (!prepare(state, scene, canvas)) return;
  for (auto _ : state) {
    scene.dropStars(5.3f);
    canvas->draw(Director::getInstance(), true);
  }
  report(state, scene, *canvas);
}
BENCHMARK(BM_BusiestFrameFullRepaint)->Unit(benchmark::kMicrosecond);

void BM_BusiestFrameChangesOnly(benchmark::State& state) {
  BusyScene scene;
  std::unique_ptr<sdl::OffscreenCanvas> canvas;
  if (!prepare(state, scene, canvas)) return;
  for (auto _ : state) {
    scene.dropStars(5.3f);
    canvas->draw(Director::getInstance(), false);
  }
  report(state, scene, *canvas);
}
BENCHMARK(BM_BusiestFrameChangesOnly)->Unit(benchmark::kMicrosecond);

void BM_BusiestFrameUpdateAndDraw(benchmark::State& state) {
  BusyScene scene;
  std::unique_ptr<sdl::OffscreenCanvas> canvas;
  if (!prepare(state, scene, canvas)) return;
  Director& director = Director::getInstance();
  for (auto _ : state) {
    scene.dropStars(5.3f);
    director.mainLoop(kFrame);
    canvas->draw(director, true);
    state.PauseTiming();
    scene.rewindBursts();
    state.ResumeTiming();
  }
  report(state, scene, *canvas);
}
BENCHMARK(BM_BusiestFrameUpdateAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

// The browser build's busiest moment drawn natively the way the page draws
// it: the whole game on the virtual clock, a phone's 1170 x 2532 backing
// store (390 x 844 points at three pixels a point) and, every frame, only
// what changed repainted by the rasteriser. The play is bench/web/measure.mjs's:
// sign in, a new game, the board dropping in, then taps on groups while
// bursts fly and praise shows. Only the drawing is timed.
//
// BM_PhoneBusiestMoment    the 5 s after the tap on "new game", every frame
// BM_PhoneFullRepaint      one frame mid-drop repainted whole
//
// The taps are the groups measure.mjs's rule picks (the biggest, lowest,
// leftmost) on the board the fixed clock deals; if the game deals another
// board, some fall on stars that do not clear, and the moment is quieter.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/native/FontconfigLocator.h"
#include "engine/raster/RasterRenderer.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/FontLocator.h"
#include "engine/time/Clock.h"

// The host's side of the game's bridge: no analytics, no toasts here.
extern "C" bool umengEventTrack(char*) { return true; }
extern "C" void toastForGame(char*) {}

namespace {

constexpr int kWidth = 1170, kHeight = 2532;
constexpr float kFrame = 1.0f / 60;
constexpr std::int64_t kClock = 1767000000;  // tests/web/lib/game.mjs's CLOCK

struct Tap {
  int frame;  // frames after the tap on "new game"
  float x, y;  // design coordinates, y up
};
// Every 0.4 s the board takes a tap, the biggest group's lowest, leftmost star.
const Tap kTaps[] = {{144, 288, 224}, {192, 288, 32}, {240, 608, 160}, {288, 96, 544}, {312, 544, 288}};
constexpr int kPlayedFrames = 5 * 60;

class Game {
 public:
  Game() : pixels(static_cast<std::size_t>(kWidth) * kHeight), target{pixels.data(), kWidth, kHeight, kWidth} {}

  // A fresh start on an empty profile, at the menu with the day's sign-in
  // accepted, one whole frame drawn.
  void launch() {
    // The desktop's fonts, as the page has the same ones cut down.
    if (!fontsInstalled) engine::FontLocator::setShared(std::make_unique<engine::native::FontconfigLocator>());
    fontsInstalled = true;
    engine::KeyValueStore::setShared(nullptr);
    engine::Clock::shared().fixWallClock(kClock);
    engine::Director& director = engine::Director::getInstance();
    director.reset();
    director.setOpenGLView(engine::GLView::createWithFrameSize("bench", engine::Size(kWidth, kHeight)));
    app = std::make_unique<AppDelegate>();
    app->applicationDidFinishLaunching();
    renderer = std::make_unique<engine::raster::RasterRenderer>();
    run(3 * 60);
    tap(312, 471.5f);  // the sign-in dialog's button
    run(60);
    engine::raster::drawDirectorFrame(director, *renderer, target, true);
  }

  void step() { engine::Director::getInstance().mainLoop(kFrame); }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) step();
  }
  void touch(engine::TouchPhase phase, float x, float y) {
    engine::Director& director = engine::Director::getInstance();
    director.queueTouch(phase, 0, director.getOpenGLView()->designToView(engine::Vec2(x, y)));
  }
  void tap(float x, float y) {
    touch(engine::TouchPhase::Began, x, y);
    step();
    touch(engine::TouchPhase::Ended, x, y);
    step();
  }
  // Draws the frame's changes; seconds it took.
  double draw(bool full = false) {
    auto start = std::chrono::steady_clock::now();
    engine::raster::drawDirectorFrame(engine::Director::getInstance(), *renderer, target, full);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const engine::raster::RasterRenderer::FrameStats& stats() const { return renderer->lastFrameStats(); }

 private:
  std::vector<std::uint32_t> pixels;
  engine::raster::PixelTarget target;
  std::unique_ptr<AppDelegate> app;
  std::unique_ptr<engine::raster::RasterRenderer> renderer;
  static inline bool fontsInstalled = false;
};

void BM_PhoneBusiestMoment(benchmark::State& state) {
  Game game;
  double longest = 0, painted = 0, drawn = 0;
  for (auto _ : state) {
    game.launch();
    double seconds = 0;
    const Tap* next = kTaps;
    for (int frame = 0; frame < kPlayedFrames; ++frame) {
      // The tap on "new game", then each group's tap, a touch down and up.
      if (frame == 0) {
        game.touch(engine::TouchPhase::Began, 320, 723.4f);
      } else if (frame == 1) {
        game.touch(engine::TouchPhase::Ended, 320, 723.4f);
      } else if (next != std::end(kTaps) && frame == next->frame) {
        game.touch(engine::TouchPhase::Began, next->x, next->y);
      } else if (next != std::end(kTaps) && frame == next->frame + 1) {
        game.touch(engine::TouchPhase::Ended, next->x, next->y);
        ++next;
      }
      game.step();
      double took = game.draw();
      seconds += took;
      longest = std::max(longest, took);
      painted += static_cast<double>(game.stats().paintedPixels);
      ++drawn;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["longestFrameMs"] = longest * 1000;
  state.counters["paintedPerFrame"] = drawn > 0 ? painted / drawn : 0;
  engine::Director::getInstance().reset();
}
BENCHMARK(BM_PhoneBusiestMoment)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_PhoneFullRepaint(benchmark::State& state) {
  Game game;
  game.launch();
  game.tap(320, 723.4f);
  game.run(40);  // the board halfway down
  for (auto _ : state) state.SetIterationTime(game.draw(true));
  state.counters["commands"] = static_cast<double>(game.stats().commands);
  engine::Director::getInstance().reset();
}
BENCHMARK(BM_PhoneFullRepaint)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

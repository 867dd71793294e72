// The window's frame clock: how much game time a real frame hands the
// director. Time the loop slept on purpose counts in full; a stall on top of
// it (a debugger stop, a suspended laptop) is cut to a tenth of a second, so
// the game does not leap ahead when it comes back.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "desktop/Runner.h"
#include "engine/director/Director.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "engine/platform/Backend.h"
#include "engine/time/Clock.h"
#include "support/TestSupport.h"

namespace {

using Seconds = std::chrono::duration<double>;

// A real-time backend without a window. It sleeps in waitForInput for as long
// as it is asked (no input ever comes), and a frame can be made to stall in
// its second poll, the one after the wait (the runner polls twice a frame and
// skips the wait when the frame is already late).
class StallingBackend : public engine::Backend {
 public:
  bool open(const engine::BackendConfig&) override { return true; }
  void pollEvents(engine::Director&) override {
    if (++polls % 2 != 0 || stall <= 0) return;
    std::this_thread::sleep_for(Seconds(stall));
    stall = 0;
  }
  void present(engine::Director&) override {}
  bool screenshot(engine::Director&, const std::string&) override { return false; }
  bool hasPixels() const override { return false; }
  bool quitRequested() const override { return false; }
  void waitForInput(double seconds) override {
    lastWait = seconds;
    std::this_thread::sleep_for(Seconds(seconds));
  }
  bool hasVirtualClock() const override { return false; }

  double stall = 0;     // seconds the next frame stalls after its wait
  double lastWait = 0;  // what the runner asked to sleep (it asks nothing when late)
 private:
  int polls = 0;
};

class FrameClockTest : public support::EngineTest {};

TEST_F(FrameClockTest, PlannedSleepCountsInFullAndAStallOnTopOfItAtMostATenthOfASecond) {
  constexpr double kLongestStall = 0.1;
  struct Case {
    const char* what;
    bool somethingMoves;  // a per-frame update, so the loop waits for one frame at most
    double stall;
  };
  const Case cases[] = {
      {"a frame of a moving scene", true, 0},
      {"a moving scene stalled for 0.3 s", true, 0.3},
      {"a still scene sleeping until its timer", false, 0},
      {"a still scene sleeping and then stalled for 0.3 s", false, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Node* node = engine::Node::create();
    scene()->addChild(node);
    node->scheduleUpdate();
    StallingBackend backend;
    desktop::Runner runner(backend);
    runner.frame();  // the runner's first frame, a short one: something moves
    if (!c.somethingMoves) {
      node->unscheduleUpdate();
      // Nothing else is due: the loop sleeps until this timer.
      node->scheduleOnce([](float) {}, 0.3f, "due");
    }

    backend.stall = c.stall;
    backend.lastWait = 0;
    engine::Clock& clock = engine::Clock::shared();
    double before = clock.gameTime();
    runner.frame();
    double dt = clock.gameTime() - before;

    double wait = backend.lastWait;
    if (c.somethingMoves) {
      EXPECT_LE(wait, engine::Director::getInstance().getAnimationInterval() + 1e-9);
    } else {
      EXPECT_GT(wait, 0.2) << "a still scene sleeps until its timer";
    }
    // Sleeping never ends early, so the frame lasted at least the wait and
    // the stall.
    EXPECT_GE(dt, wait + std::min(c.stall, kLongestStall) - 1e-6);
    EXPECT_LE(dt, wait + kLongestStall + 1e-6);
    if (c.stall > kLongestStall) {
      EXPECT_NEAR(dt, wait + kLongestStall, 1e-6);
    }
    node->removeFromParent();
  }
}

}  // namespace

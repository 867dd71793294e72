#pragma once
// Shared fixtures: a headless director on the virtual clock, taps at design
// coordinates, and temporary data folders.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Types.h"

namespace engine {
class Scene;
}

namespace support {

constexpr float kFrame = 1.0f / 60;

// Each test gets a fresh director with a 640 x 960 view (fixed width), a
// running empty scene, and a clean virtual clock. Frames are stepped by hand.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the view's frame size (device pixels) and refits the design size.
  void useScreen(float width, float height);
  engine::Scene* scene() const;
  // Runs n frames of 1/60 s.
  void step(int frames = 1);
  // Runs frames until `seconds` more of game time have passed (rounded up to
  // whole frames).
  void advance(double seconds);
  // Game seconds since SetUp.
  double now() const;
  // A whole tap (down, then up one frame later) at a design point.
  void tap(engine::Vec2 point);
  void tap(float x, float y) { tap(engine::Vec2(x, y)); }
  void touchDown(engine::Vec2 point, int id = 0);
  void touchUp(engine::Vec2 point, int id = 0);
  void pressBack();

 private:
  double startTime = 0;
};

// Forks a child that runs `body`, which calls `ready()` at the moment it is
// to be killed and then waits; the parent SIGKILLs it then. True when the
// child died of the kill (not by exiting on its own first).
bool killWhenReady(const std::function<void(const std::function<void()>& ready)>& body);

// Noon UTC on the named day, so a test's few seconds never cross midnight.
std::int64_t noonUtc(int year, int month1to12, int day);

// A fresh empty folder under the system's temporary folder, removed again by
// the destructor.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  const std::string& path() const { return folder; }
 private:
  std::string folder;
};

}  // namespace support

/*
 * Drives the headless engine for tests: sets up a director with a view and an empty scene, then
 * moves game time forward frame by frame. Touches and keys are queued and take effect in the frame
 * that follows, so each input helper also steps. Separate helpers provide a temporary folder, a
 * process killed at a chosen moment and fixed UTC times.
 */
#include "support/TestSupport.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/node/Scene.h"
#include "engine/time/Clock.h"

namespace support {

using engine::Director;

void EngineTest::SetUp() {
  Director& director = Director::getInstance();
  director.reset();
  useScreen(640, 960);
  director.runWithScene(engine::Scene::create());
  // Makes now() count from the start of the test, whatever the shared clock already reads.
  startTime = engine::Clock::shared().gameTime();
}

void EngineTest::TearDown() { Director::getInstance().reset(); }

void EngineTest::useScreen(float width, float height) {
  Director& director = Director::getInstance();
  auto* view = engine::GLView::createWithFrameSize("test", engine::Size(width, height));
  // Compares the shape with 2:3 and fixes the side that keeps the whole design area visible: 1000
  // × 960 gives 320 < 500, so the height is fixed. At exactly 640 × 960 both sides are 320 and the
  // width is fixed.
  bool wider = height / 3.0 < width / 2.0;
  view->setDesignResolutionSize(640, 960, wider ? engine::ResolutionPolicy::FixedHeight
                                                : engine::ResolutionPolicy::FixedWidth);
  director.setOpenGLView(view);
}

engine::Scene* EngineTest::scene() const { return Director::getInstance().getRunningScene(); }

void EngineTest::step(int frames) {
  for (int i = 0; i < frames; ++i) Director::getInstance().mainLoop(kFrame);
}

void EngineTest::advance(double seconds) {
  double target = now() + seconds;
  // A little slack so that "advance(0.24)" lands on the frame at or just past 0.24.
  while (now() + 1e-7 < target) step();
}

double EngineTest::now() const { return engine::Clock::shared().gameTime() - startTime; }

void EngineTest::touchDown(engine::Vec2 point, int id) {
  Director& director = Director::getInstance();
  director.queueTouch(engine::TouchPhase::Began, id, director.getOpenGLView()->designToView(point));
  step();
}

void EngineTest::touchUp(engine::Vec2 point, int id) {
  Director& director = Director::getInstance();
  director.queueTouch(engine::TouchPhase::Ended, id, director.getOpenGLView()->designToView(point));
  step();
}

// Takes two frames, one for each touch phase, so game time moves on by that much.
void EngineTest::tap(engine::Vec2 point) {
  touchDown(point);
  touchUp(point);
}

void EngineTest::pressBack() {
  Director& director = Director::getInstance();
  director.queueKey(engine::KeyCode::Back, true);
  director.queueKey(engine::KeyCode::Back, false);
  step();
}

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "starfall-test-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  folder = made ? made : pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// Runs body in a forked child and kills it with SIGKILL once it calls ready, so no destructors or
// exit handlers run there. True means that the child got that far and died by that signal.
bool killWhenReady(const std::function<void(const std::function<void()>& ready)>& body) {
  int ends[2];
  if (::pipe(ends) != 0) return false;
  pid_t child = ::fork();
  if (child == -1) return false;
  if (child == 0) {
    body([&] {
      char done = 1;
      (void)!::write(ends[1], &done, 1);
      for (;;) ::pause();  // killed here
    });
    ::_exit(0);
  }
  ::close(ends[1]);
  char done = 0;
  // If the child ends without calling ready, its end of the pipe closes and read returns 0 instead
  // of blocking. This works because the parent has closed its own writing end.
  bool reached = ::read(ends[0], &done, 1) == 1;
  if (reached) ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ends[0]);
  return reached && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::int64_t noonUtc(int year, int month1to12, int day) {
  std::tm date{};
  // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
  date.tm_year = year - 1900;
  date.tm_mon = month1to12 - 1;
  date.tm_mday = day;
  date.tm_hour = 12;
  // timegm reads the fields as UTC, so the result does not depend on the machine's time zone.
  return static_cast<std::int64_t>(::timegm(&date));
}

}  // namespace support

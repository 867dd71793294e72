// The web page's host: starts the engine as the phone's host glue does (a
// view of the screen's size, then the game's application) on the browser's
// store, fonts, content files and sound, and runs it from the browser's frame
// callback. The page's loader (shell/loader.js) calls main once the files the
// first screen needs are downloaded.
//
// Arguments, from the page's address: --test runs the game on the virtual
// clock, frames advancing only through the test hook's commands, exactly as
// `starfall --headless` steps them; --clock EPOCH fixes the wall clock at start.
//
// The test hook (starfall_* below, wrapped as window.starfall by the loader)
// runs the desktop runner's script lines one at a time.

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/AppDelegate.h"
#include "desktop/AudioRecorder.h"
#include "desktop/Dump.h"
#include "desktop/Options.h"
#include "desktop/Runner.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/storage/Base64.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/FontLocator.h"
#include "engine/time/Clock.h"
#include "engine/web/LocalStorageKeyValueStore.h"
#include "engine/web/WebBackend.h"
#include "engine/web/WebResourceSource.h"
#include "web/WebBridge.h"

namespace {

// A page cannot close its own tab.
constexpr const char* kCloseTheTab = "请关闭浏览器标签页退出游戏";
// Where the site's fonts go for FreeType, which opens fonts by file name.
constexpr const char* kFontFolder = "/fonts";

// The browser's frames stop while nothing is due for at least this long
// (shorter waits are not worth a timer), and a rest lasts at most the
// desktop runner's longest sleep.
constexpr double kShortestRest = 0.05;
constexpr double kLongestRest = 1.0;

struct Page {
  std::unique_ptr<engine::web::WebBackend> backend;
  std::unique_ptr<desktop::Runner> runner;
  bool virtualClock = false;
  int commandLines = 0;
  bool storageProblemShown = false;
  bool resting = false;  // the main loop is paused until wakeUp
  long restTimer = 0;
};

Page page;

struct Arguments {
  bool test = false;
  std::optional<std::int64_t> clock;
};

Arguments parseArguments(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "--test") {
      arguments.test = true;
    } else if (word == "--clock" && i + 1 < argc) {
      const char* text = argv[++i];
      std::int64_t epoch = 0;
      if (desktop::parseEpoch(text, epoch)) {
        arguments.clock = epoch;
      } else {
        engine::log(engine::LogLevel::Warning, "page", "ignoring the clock '%s': not seconds since 1970 the clock can hold",
                    text);
      }
    }
  }
  return arguments;
}

// A font the site ships, copied where FreeType can open it; "" when the site
// lacks it.
std::string copyBundledFont(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return "";
  std::string path = std::string(kFontFolder) + "/" + name;
  if (std::filesystem::exists(path)) return path;
  auto bytes = engine::FileUtils::shared().readData("fonts/" + name);
  if (!bytes) return "";
  std::error_code error;
  std::filesystem::create_directories(kFontFolder, error);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  return path;
}

// The fonts the site ships, per family in the desktop's order of preference:
// fonts.txt has a line per family, "FAMILY<tab>FONT<tab>FONT...", and the
// family "*" stands for every family not named.
void installBundledFonts() {
  auto list = engine::FileUtils::shared().readText("fonts/fonts.txt");
  std::map<std::string, std::vector<engine::FontFile>> families;
  std::istringstream lines(list.value_or(""));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string family, name;
    if (!std::getline(fields, family, '\t') || family.empty()) continue;
    std::vector<engine::FontFile>& fonts = families[family];
    while (std::getline(fields, name, '\t')) {
      std::string path = copyBundledFont(name);
      if (!path.empty()) fonts.push_back({path, 0});
    }
  }
  std::vector<engine::FontFile> others = families.count("*") ? families["*"] : std::vector<engine::FontFile>();
  if (families.empty()) engine::log(engine::LogLevel::Warning, "page", "the site has no fonts: text will not show");
  auto locator = std::make_unique<engine::BundledFontLocator>(std::move(others));
  for (auto& [family, fonts] : families)
    if (family != "*") locator->setFamily(family, std::move(fonts));
  engine::FontLocator::setShared(std::move(locator));
}

// Once, when the store finds it cannot keep progress.
void noticeStorageProblem() {
  if (page.storageProblemShown) return;
  std::string problem = engine::KeyValueStore::shared().persistenceProblem();
  if (problem.empty()) return;
  page.storageProblemShown = true;
  web::showHostToast(problem);
}

void wakeUp() {
  if (!page.resting) return;
  page.resting = false;
  emscripten_clear_timeout(page.restTimer);
  emscripten_resume_main_loop();
}

// As the desktop runner sleeps while nothing moves, the page stops asking for
// frames until the director's next due moment or the page's next input. The
// runner's next frame then counts the rest as time slept on purpose: the
// director's time until busy has not changed meanwhile, so the runner's wait
// covers it and no time is lost.
void restUntilDue() {
  engine::Director& director = engine::Director::getInstance();
  if (director.hasQueuedInput()) return;
  double idle = director.isAnimationRunning() ? director.secondsUntilBusy() : kLongestRest;
  idle = std::min(idle, kLongestRest);
  if (idle < kShortestRest) return;
  page.resting = true;
  emscripten_pause_main_loop();
  page.restTimer = emscripten_set_timeout([](void*) { wakeUp(); }, idle * 1000, nullptr);
}

void frame() {
  engine::Director& director = engine::Director::getInstance();
  if (page.virtualClock) {
    // Time stands still between commands; only a resize or the first frame
    // has anything to show.
    page.backend->present(director);
  } else {
    page.runner->frame();
  }
  noticeStorageProblem();
  if (!page.virtualClock) restUntilDue();
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments = parseArguments(argc, argv);
  page.virtualClock = arguments.test;

  engine::FileUtils::shared().setResourceRoot("/res");
  engine::ResourceSource::setShared(std::make_unique<engine::web::WebResourceSource>());
  engine::KeyValueStore::setShared(std::make_unique<engine::web::LocalStorageKeyValueStore>());
  installBundledFonts();
  if (arguments.clock) engine::Clock::shared().fixWallClock(*arguments.clock);

  page.backend = std::make_unique<engine::web::WebBackend>(arguments.test);
  engine::BackendConfig config;
  config.framePixels = engine::web::WebBackend::measureBackingStore();
  if (!page.backend->open(config)) return 2;
  desktop::installAudioRecorder();
  // Only the test hook's scripts ask for dumps; a player's page keeps no
  // record of the effects, events and toasts a dump would report, so a long
  // game holds no more memory than a short one.
  desktop::setDumpsExpected(arguments.test);

  // As on the phone, the view exists before the game's application starts.
  engine::Director& director = engine::Director::getInstance();
  director.setOpenGLView(engine::GLView::createWithFrameSize("Starfall", config.framePixels));
  // The menu's back key ends the game on a phone; here it says how to leave.
  director.setEndRefusal([] { web::showHostToast(kCloseTheTab); });
  auto* app = new AppDelegate();  // lives as long as the page, as on the phone
  app->applicationDidFinishLaunching();

  page.runner = std::make_unique<desktop::Runner>(*page.backend);
  page.backend->setWakeHook(wakeUp);
  emscripten_set_main_loop(frame, 0, false);
  return 0;
}

// --- the test hook ------------------------------------------------------------

extern "C" {

// Runs one script line; returns what the native runner prints for it on
// standard output (a dump's JSON line), "" for most commands, or its
// "error: line N: ..." line. The text lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* starfall_command(const char* line) {
  static std::string answer;
  int lineNumber = ++page.commandLines;
  try {
    desktop::Runner::LineOutcome outcome = page.runner->runLine(line ? line : "", lineNumber);
    answer = outcome.kind == desktop::Runner::LineOutcome::Kind::Failed ? outcome.error : outcome.output;
  } catch (const std::exception& error) {
    answer = "error: line " + std::to_string(lineNumber) + ": " + error.what();
  } catch (...) {
    answer = "error: line " + std::to_string(lineNumber) + ": the command failed";
  }
  // The canvas shows what the command did, and frames follow what it started.
  page.backend->present(engine::Director::getInstance());
  wakeUp();
  return answer.c_str();
}

// Backing-store pixels of a design point, as JSON {x, y}.
EMSCRIPTEN_KEEPALIVE const char* starfall_design_to_target(float x, float y) {
  static std::string answer;
  engine::Vec2 target = page.backend->designToTarget(engine::Director::getInstance(), engine::Vec2(x, y));
  char text[96];
  std::snprintf(text, sizeof text, "{\"x\":%.9g,\"y\":%.9g}", target.x, target.y);
  answer = text;
  return answer.c_str();
}

// The whole backing store as Base64 PNG ("" when it cannot be encoded).
EMSCRIPTEN_KEEPALIVE const char* starfall_shot() {
  static std::string answer;
  std::vector<unsigned char> png = page.backend->framePng(engine::Director::getInstance());
  answer = engine::base64Encode(png.data(), png.size());
  return answer.c_str();
}

// {framesPresented, pixelsPainted, workerFrames, backingWidth, backingHeight} as JSON.
EMSCRIPTEN_KEEPALIVE const char* starfall_stats() {
  static std::string answer;
  const engine::web::WebBackend::Stats& stats = page.backend->stats();
  answer = "{\"framesPresented\":" + std::to_string(stats.framesPresented) +
           ",\"pixelsPainted\":" + std::to_string(stats.pixelsPainted) +
           ",\"workerFrames\":" + std::to_string(stats.workerFrames) +
           ",\"backingWidth\":" + std::to_string(stats.backingWidth) +
           ",\"backingHeight\":" + std::to_string(stats.backingHeight) + "}";
  return answer.c_str();
}

}  // extern "C"

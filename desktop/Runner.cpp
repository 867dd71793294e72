/*
 * Drives the game frame by frame, from a script or until the player leaves. A script goes line by
 * line through runLine, which parses, and execute, which acts; waits, taps and keys are played out
 * by calling frame. That method keeps time in two ways: fixed steps on a virtual clock, or
 * measured real time with sleeping and presenting. The loops that run frames or script lines test
 * finished, so they stop early once the game ends or the backend is asked to quit.
 */
#include "desktop/Runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "desktop/Dump.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/platform/Backend.h"

namespace desktop {
namespace {

constexpr float kVirtualFrame = 1.0f / 60;
// A real frame longer than this (a debugger stop, a suspended laptop) counts
// as this long, so the game does not leap ahead.
constexpr double kLongestRealFrame = 0.1;

double realSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Runner::Runner(engine::Backend& b) : backend(b), virtualClock(b.hasVirtualClock()), lastFrameTime(realSeconds()) {}

bool Runner::finished() const {
  return engine::Director::getInstance().hasEnded() || backend.quitRequested();
}

void Runner::frame() {
  engine::Director& director = engine::Director::getInstance();
  backend.pollEvents(director);
  // Nothing sleeps or is presented here, so a script runs as fast as the machine allows and each
  // frame advances the game by the same step.
  if (virtualClock) {
    director.mainLoop(kVirtualFrame);
    return;
  }
  double now = realSeconds();
  double interval = director.getAnimationInterval();
  // Sleep until the next frame is due, or longer while nothing moves; input
  // wakes the backend early.
  double idle = director.isAnimationRunning() ? director.secondsUntilBusy() : 1.0;
  // With an interval of 0.0167 s and 0.005 s gone, a busy game waits 0.0117 s; if nothing is due
  // for 0.5 s it waits 0.5 s. One second is the cap on idling.
  double wait = std::max(interval - (now - lastFrameTime), std::min(idle, 1.0));
  // Input already queued must not sit through the sleep.
  if (wait > 0 && !director.hasQueuedInput()) backend.waitForInput(wait);
  backend.pollEvents(director);
  // The clock is read again after the sleep. With a wait of 0.5 s, a gap of 0.52 s counts in full,
  // while a gap of 3 s is cut to 0.6 s.
  now = realSeconds();
  // Time slept on purpose counts in full; only an unplanned stall is cut short.
  double dt = std::min(now - lastFrameTime, std::max(wait, 0.0) + kLongestRealFrame);
  lastFrameTime = now;
  director.mainLoop(static_cast<float>(dt));
  backend.present(director);
}

bool Runner::runFor(double seconds) {
  if (virtualClock) {
    // 1 s makes 60 frames and 0.01 s makes one. The small subtraction stops a product a hair above
    // a whole number from costing an extra frame.
    long frames = std::lround(std::ceil(seconds * 60 - 1e-6));
    for (long i = 0; i < frames && !finished(); ++i) frame();
  } else {
    double end = realSeconds() + seconds;
    while (realSeconds() < end && !finished()) frame();
  }
  return !finished();
}

void Runner::tapAt(float x, float y) {
  engine::Director& director = engine::Director::getInstance();
  engine::GLView* view = director.getOpenGLView();
  // Touches are queued in view pixels, so design coordinates are converted first; without a view
  // they pass unchanged.
  engine::Vec2 pixels = view ? view->designToView({x, y}) : engine::Vec2(x, y);
  director.queueTouch(engine::TouchPhase::Began, 0, pixels);
  // Press and release go into separate frames, so the game handles the first before it sees the
  // second. A tap therefore costs two frames of game time.
  frame();
  if (finished()) return;
  director.queueTouch(engine::TouchPhase::Ended, 0, pixels);
  frame();
}

bool Runner::execute(const Command& command, std::string& output, std::string& error) {
  engine::Director& director = engine::Director::getInstance();
  switch (command.kind) {
    case Command::Kind::Wait:
      // The result is not needed: runScript tests finished before it reads another line.
      runFor(command.seconds);
      return true;
    case Command::Kind::Tap:
      tapAt(static_cast<float>(command.x), static_cast<float>(command.y));
      return true;
    case Command::Kind::Cell:
      // The centre of a 64-unit cell: column 3, row 0 is tapped at (224, 32).
      tapAt(static_cast<float>(64 * command.x + 32), static_cast<float>(64 * command.y + 32));
      return true;
    case Command::Kind::Press: {
      int seen = 0;
      for (const ButtonInfo& button : visibleButtons()) {
        // The index counts from 1 among buttons of the same name. With index 2 the first match
        // raises seen to 1 and is passed over, and the second is tapped; other names leave seen
        // alone.
        if (button.name != command.name || ++seen != command.index) continue;
        tapAt(button.x + button.width / 2, button.y + button.height / 2);
        return true;
      }
      error = "no visible button '" + printable(command.name) + "'" +
              (command.index > 1 ? " number " + std::to_string(command.index) : "") +
              (seen > 0 ? " (there are " + std::to_string(seen) + ")" : "");
      return false;
    }
    case Command::Kind::KeyBack:
      director.queueKey(engine::KeyCode::Back, true);
      director.queueKey(engine::KeyCode::Back, false);
      frame();
      return true;
    case Command::Kind::Background:
      // Calls the application directly and runs no frame; without an application the command still
      // succeeds.
      if (auto* app = engine::Application::getInstance()) app->applicationDidEnterBackground();
      return true;
    case Command::Kind::Foreground:
      if (auto* app = engine::Application::getInstance()) app->applicationWillEnterForeground();
      return true;
    case Command::Kind::Dump:
      output = dumpLine();
      return true;
    case Command::Kind::Shot:
      return shoot(command.name, error);
    // runLine answers Quit itself before it would call execute.
    case Command::Kind::Quit:
      return true;
  }
  return true;
}

bool Runner::shoot(const std::string& file, std::string& error) {
  if (!backend.hasPixels()) {
    error = "cannot write the shot '" + printable(file) + "': shots need --offscreen or a window";
    return false;
  }
  // The usual failures are the folder's (missing, not writable): name them
  // before drawing, as the picture writer only logs them.
  std::string folder = file.find('/') == std::string::npos ? "." : file.substr(0, file.rfind('/') + 1);
  // Creating a file needs both write and search permission on its folder. "a/b.png" checks "a/",
  // and a bare name checks the current folder.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    error = "cannot write " + printable(file, 200) + ": " + std::strerror(errno);
    return false;
  }
  // Cleared so that a failure which sets no error number is not blamed on an older one.
  errno = 0;
  if (!backend.screenshot(engine::Director::getInstance(), file)) {
    error = "cannot write " + printable(file, 200) + ": " + (errno != 0 ? std::strerror(errno) : "the picture writer failed");
    return false;
  }
  return true;
}

// Returns 0 at the end of the script, on Quit or when the game finishes, and 2 at the first
// failure. Lines are run as they are read, so commands before a bad line have already taken
// effect.
int Runner::runScript(std::istream& script) {
  std::string text;
  int lineNumber = 0;
  while (!finished()) {
    LineRead read = readLine(script, text);
    if (read == LineRead::End) {
      // Standard input is read through the C library, which keeps its read
      // errors to itself (a folder given as `< dir` reads as empty).
      if (&script == &std::cin && std::ferror(stdin)) read = LineRead::Failed;
      if (read == LineRead::End) break;
    }
    if (read == LineRead::Failed) {
      std::cerr << "error: cannot read the script after line " << lineNumber << std::endl;
      return 2;
    }
    ++lineNumber;
    if (read == LineRead::TooLong) {
      std::cerr << "error: line " << lineNumber << ": longer than " << kLongestLine / 1024 << " KB: "
                << printable(text) << std::endl;
      return 2;
    }
    LineOutcome outcome = runLine(text, lineNumber);
    // endl flushes, so whoever reads the output gets each dump as soon as it is made.
    if (!outcome.output.empty()) std::cout << outcome.output << std::endl;
    if (outcome.kind == LineOutcome::Kind::Failed) {
      std::cerr << outcome.error << std::endl;
      return 2;
    }
    if (outcome.kind == LineOutcome::Kind::Quit) return 0;
  }
  return 0;
}

Runner::LineOutcome Runner::runLine(const std::string& text, int lineNumber) {
  LineOutcome outcome;
  auto fail = [&](int line, const std::string& message) {
    outcome.kind = LineOutcome::Kind::Failed;
    outcome.error = "error: line " + std::to_string(line) + ": " + message;
    return outcome;
  };
  ParsedLine parsed = parseLine(text, lineNumber);
  if (parsed.error) return fail(parsed.error->line, parsed.error->message);
  // Neither an error nor a command means there is nothing to run on this line.
  if (!parsed.command) return outcome;
  if (parsed.command->kind == Command::Kind::Quit) {
    outcome.kind = LineOutcome::Kind::Quit;
    return outcome;
  }
  std::string error;
  if (!execute(*parsed.command, outcome.output, error)) return fail(lineNumber, error);
  return outcome;
}

int Runner::runScriptFile(const std::string& path) {
  // A folder opens like a file and fails only when read: say so up front.
  struct stat info {};
  // Yields stat's own error, EISDIR for a folder, or 0 when the file may be tried.
  int problem = ::stat(path.c_str(), &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
  std::ifstream script;
  if (problem == 0) {
    script.open(path, std::ios::binary);
    // EIO stands in when the open fails without leaving an error number.
    if (!script) problem = errno != 0 ? errno : EIO;
  }
  if (problem != 0) {
    std::cerr << "error: cannot read the script " << printable(path, 200) << ": " << std::strerror(problem)
              << std::endl;
    return 2;
  }
  return runScript(script);
}

int Runner::runInteractive() {
  // Nobody will ask for a dump.
  setDumpsExpected(false);
  while (!finished()) frame();
  return 0;
}

}  // namespace desktop

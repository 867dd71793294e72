#pragma once
// Drives the game frame by frame: from a script (tests, bots, bug reports) or
// interactively in a window.

#include <istream>
#include <string>

#include "desktop/Script.h"

namespace engine {
class Backend;
}

namespace desktop {

class Runner {
 public:
  explicit Runner(engine::Backend& backend);

  // Runs every command; 0 at the end of the script or on quit, 2 (with one
  // "error: ..." line on standard error) at the first command that cannot be
  // carried out, at a line longer than kLongestLine and when the stream
  // fails (the commands before it have run).
  int runScript(std::istream& script);
  // The same for the script in a file; 2 with one error line, before any
  // command runs, when the file cannot be opened or is a folder.
  int runScriptFile(const std::string& path);
  // Runs until the window closes or the game ends.
  int runInteractive();

 private:
  bool execute(const Command& command, std::string& error);
  bool shoot(const std::string& file, std::string& error);
  void frame();
  bool runFor(double seconds);
  void tapAt(float x, float y);
  bool finished() const;

  engine::Backend& backend;
  bool virtualClock;
  double lastFrameTime = 0;
};

}  // namespace desktop

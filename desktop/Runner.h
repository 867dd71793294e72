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

  // One line of a script, run as runScript runs it: for a host that gets its
  // commands one at a time (the browser page's test hook).
  struct LineOutcome {
    enum class Kind { Done, Quit, Failed };
    Kind kind = Kind::Done;
    std::string output;  // what the line prints on standard output, without the line break ("" for most)
    std::string error;   // Failed: the whole "error: line N: ..." line
  };
  LineOutcome runLine(const std::string& text, int lineNumber);
  // One frame as the interactive loop runs it: on a real clock it first waits
  // until the frame is due, then draws it. For hosts that own the loop.
  void frame();

 private:
  bool execute(const Command& command, std::string& output, std::string& error);
  bool shoot(const std::string& file, std::string& error);
  bool runFor(double seconds);
  void tapAt(float x, float y);
  bool finished() const;

  engine::Backend& backend;
  bool virtualClock;
  double lastFrameTime = 0;
};

}  // namespace desktop

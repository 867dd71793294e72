// What the desktop host promises about the player's files and about scripts:
// the data folder is the player's alone, and a script line that cannot be
// carried out stops the run with one clear line and exit code 2.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "support/ScratchDataDirectory.h"

namespace {

struct Outcome {
  int exitCode = -1;
  std::string errors;
};

// Runs the executable headless on `dataFolder` with the script (kept, with
// what it printed, in `workFolder`); every path
// here is made by the test itself, so the shell line holds nothing foreign.
// `scriptFlag` and `clock` replace the script file and the usual clock.
Outcome runScript(const std::string& workFolder, const std::string& dataFolder, const std::string& script,
                  const std::string& scriptFlag = "", const std::string& clock = "1767000000") {
  std::string scriptPath = workFolder + "/script";
  std::string errorPath = workFolder + "/errors";
  std::ofstream(scriptPath, std::ios::binary) << script;
  std::string command = std::string("'") + STARFALL_EXECUTABLE + "' --headless --clock " + clock + " --data-dir '" +
                        dataFolder + "' --script '" + (scriptFlag.empty() ? scriptPath : scriptFlag) +
                        "' >/dev/null 2>'" + errorPath + "'";
  int status = std::system(command.c_str());
  Outcome outcome;
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream errors(errorPath);
  for (std::string line; std::getline(errors, line);) {
    if (line.rfind("error:", 0) == 0) outcome.errors += line + "\n";
  }
  std::remove(scriptPath.c_str());
  std::remove(errorPath.c_str());
  return outcome;
}

unsigned modeOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0xffff;
  return info.st_mode & 0777;
}

TEST(HostSafetyTest, AFreshDataFolderAndItsFilesAreTheOwnersAlone) {
  ScratchDataDirectory scratch;
  std::string folder = scratch.path() + "/nested/starfall";
  // The claim writes the profile; the menu's own start sends events.
  Outcome outcome = runScript(scratch.path(), folder, "wait 1\npress SignIn.sureClick\nwait 1\n");
  ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(modeOf(folder + "/store.db"), 0600u);
  EXPECT_EQ(modeOf(folder + "/events.log"), 0600u);
}

TEST(HostSafetyTest, ALineThatCannotBeCarriedOutStopsTheRunWithOneErrorLine) {
  struct Case {
    std::string script;
    std::string expected;  // the start of the one error line
  };
  const Case cases[] = {
      {"wait 1\nfly away\n", "error: line 2: unknown command 'fly'"},
      {"wait soon\n", "error: line 1: bad number of seconds 'soon'"},
      {"wait -1\n", "error: line 1: bad number of seconds '-1'"},
      {"# a comment\n\ntap 10\n", "error: line 3: usage: tap X Y"},
      {"cell 1.5 2\n", "error: line 1: cell needs whole numbers"},
      {"wait 1\npress GameRunScene.doBomb\n", "error: line 2: no visible button 'GameRunScene.doBomb'"},
      {"press SignIn.sureClick 0\n", "error: line 1: bad button index '0'"},
      {"key home\n", "error: line 1: usage: key back"},
      {"shot picture.jpg\n", "error: line 1: a shot is written to a .png file"},
      {"wait 1\nshot out.png\n", "error: line 2: cannot write the shot 'out.png': shots need --offscreen"},
      // What the script says comes back with control bytes escaped and cut short.
      {"\x1b]0;owned\x07 now\n", "error: line 1: unknown command '\\x1b]0;owned\\x07'"},
      {std::string(5000, 'y') + "\n", "error: line 1: unknown command '" + std::string(40, 'y') + "...'"},
      {"press " + std::string(300, 'B') + "\n", "error: line 1: no visible button '" + std::string(40, 'B') + "...'"},
      {"wait 1\n" + std::string(2 * 1024 * 1024, 'z') + "\nwait 1\n", "error: line 2: longer than 1024 KB"},
  };
  ScratchDataDirectory scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Outcome outcome = runScript(scratch.path(), scratch.path() + "/data", c.script);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.errors.rfind(c.expected, 0), 0u) << outcome.errors;
    EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1);
  }
}

TEST(HostSafetyTest, AScriptThatCannotBeReadOrAClockOutOfRangeStopsTheRunWithOneErrorLine) {
  ScratchDataDirectory scratch;
  struct Case {
    const char* what;
    std::string scriptFlag;  // "" = the script file the test writes
    std::string clock;
    int exitCode;
    const char* expected;  // the start of the one error line ("" = none)
  };
  const Case cases[] = {
      {"a folder", scratch.path(), "1767000000", 2, "error: cannot read the script"},
      {"endless bytes without a line break", "/dev/zero", "1767000000", 2, "error: line 1: longer than 1024 KB"},
      // The wall clock counts microseconds since 1970 in an int64, plus game time.
      {"the farthest start", "", "9000000000000", 0, ""},
      {"the farthest start before 1970", "", "-9000000000000", 0, ""},
      {"a start past it", "", "9000000000001", 2, "error: bad --clock '9000000000001'"},
      {"a start at the end of an int64", "", "9223372036854775807", 2, "error: bad --clock"},
      {"a start before it", "", "-9223372036854775808", 2, "error: bad --clock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome outcome = runScript(scratch.path(), scratch.path() + "/data", "wait 1\ndump\n", c.scriptFlag, c.clock);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors;
    EXPECT_EQ(outcome.errors.rfind(c.expected, 0), 0u) << outcome.errors;
    EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), c.exitCode == 0 ? 0 : 1);
  }
}

}  // namespace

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
Outcome runScript(const std::string& workFolder, const std::string& dataFolder, const std::string& script) {
  std::string scriptPath = workFolder + "/script";
  std::string errorPath = workFolder + "/errors";
  std::ofstream(scriptPath) << script;
  std::string command = std::string("'") + STARFALL_EXECUTABLE + "' --headless --clock 1767000000 --data-dir '" +
                        dataFolder + "' --script '" + scriptPath + "' >/dev/null 2>'" + errorPath + "'";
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
    const char* script;
    const char* expected;  // the start of the one error line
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
      {"wait 1\nshot out.png\n", "error: line 2: cannot write the shot 'out.png'"},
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

}  // namespace

// What the desktop host does for the player's data folder as a whole: one
// game on it at a time, links in it never followed, and a store that cannot
// keep progress told to the player at start.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/native/ProfileLock.h"
#include "engine/native/SqliteKeyValueStore.h"
#include "support/ScratchDataDirectory.h"

namespace {

// What one run of the executable left behind. The exit code stays -1 when the command could not be
// started or its shell did not exit normally, so it never passes for one of the codes the tests
// expect.
struct Outcome {
  int exitCode = -1;
  std::string output;
  std::string errors;
};

// Reads in binary, so comparisons are byte for byte. A file that cannot be opened gives "", the
// same as an empty one.
std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the executable headless on `dataFolder`; every path here is made by
// the test itself, so the shell line holds nothing foreign.
Outcome runGame(const std::string& workFolder, const std::string& dataFolder, const std::string& script) {
  std::string scriptPath = workFolder + "/script";
  std::string errorPath = workFolder + "/errors";
  // The stream is a temporary that is flushed and closed at the end of this statement, so the
  // script is complete on disk before the game opens it.
  std::ofstream(scriptPath) << script << "\nwait 0.034\n";
  std::string command = std::string("'") + STARFALL_EXECUTABLE + "' --headless --clock 1767000000 --data-dir '" +
                        dataFolder + "' --script '" + scriptPath + "' 2>'" + errorPath + "'";
  Outcome outcome;
  FILE* output = ::popen(command.c_str(), "r");
  if (!output) return outcome;
  char buffer[4096];
  // Reads to the end of the output before pclose waits for the process, since a game blocked on a
  // full pipe would never exit.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, output)) > 0;) outcome.output.append(buffer, n);
  int status = ::pclose(output);
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.errors = readWhole(errorPath);
  return outcome;
}

std::vector<std::string> errorLines(const std::string& errors) {
  std::vector<std::string> lines;
  std::istringstream in(errors);
  for (std::string line; std::getline(in, line);) {
    // Looking only at position 0 keeps lines that merely mention an error further on out of the
    // list, as well as everything else the game prints there.
    if (line.rfind("error:", 0) == 0) lines.push_back(line);
  }
  return lines;
}

// Name → type and bytes of everything in the folder.
std::map<std::string, std::string> folderState(const std::string& folder) {
  std::map<std::string, std::string> state;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string path = entry.path();
    // A link is recorded by its target, not by the bytes behind it. A link replaced by a regular
    // file with the same content therefore still shows up as a change.
    state[entry.path().filename()] =
        entry.is_symlink() ? "-> " + std::filesystem::read_symlink(path).string() : readWhole(path);
  }
  return state;
}

// A game reading its script from a pipe, so that it stays running (and
// holding its data folder) until the test closes the pipe.
class RunningGame {
 public:
  explicit RunningGame(const std::string& dataFolder) {
    int input[2], output[2];
    // If a pipe cannot be made, the fields keep their -1 and null, so isUnderWay answers false and
    // finish returns -1 without waiting for anything.
    if (::pipe(input) != 0 || ::pipe(output) != 0) return;
    process = ::fork();
    if (process == 0) {
      ::dup2(input[0], 0);
      ::dup2(output[1], 1);
      ::close(input[1]);
      ::close(output[0]);
      ::execl(STARFALL_EXECUTABLE, STARFALL_EXECUTABLE, "--headless", "--clock", "1767000000", "--data-dir",
              dataFolder.c_str(), "--script", "-", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    // The parent keeps the write end of the game's input and the read end of its output. As long
    // as `script` stays open the game sees no end of its script and keeps running.
    script = input[1];
    printed = ::fdopen(output[0], "r");
  }
  // A failed ASSERT leaves the test early, and this still ends the game and reaps it.
  ~RunningGame() { finish(); }
  // One dump, answered once the game is under way.
  bool isUnderWay() {
    // The write leaves out the terminating NUL, which would otherwise become part of the game's
    // next script line.
    const char dump[] = "dump\n";
    if (script < 0 || !printed || ::write(script, dump, sizeof dump - 1) < 0) return false;
    char line[65536];
    // Blocks until the game has printed a line, so a true result means it has started and carried
    // out a command. If it exits first, fgets returns null and the answer is false.
    return std::fgets(line, sizeof line, printed) != nullptr && line[0] == '{';
  }
  // Ends the script; the game's exit code.
  int finish() {
    // Closing the pipe has to come before waitpid: the end of input is what ends the game's
    // script, and waiting first would hang. The fields are reset along the way, so the later call
    // from the destructor finds nothing left to do and returns -1.
    if (script >= 0) ::close(script);
    script = -1;
    if (printed) std::fclose(printed);
    printed = nullptr;
    int status = 0;
    if (process > 0 && ::waitpid(process, &status, 0) == process) {
      process = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return -1;
  }

 private:
  pid_t process = -1;
  int script = -1;
  FILE* printed = nullptr;
};

TEST(DataFolderGuardTest, ASecondGameOnTheSameDataFolderIsRefusedAndTouchesNothing) {
  ScratchDataDirectory scratch;
  std::string folder = scratch.path() + "/data";
  RunningGame first(folder);
  ASSERT_TRUE(first.isUnderWay());
  std::map<std::string, std::string> before = folderState(folder);

  // The first game now waits for input, so a difference in the folder would come from this second
  // one. Its script claims the sign-in, which would write the profile if the game got that far.
  Outcome second = runGame(scratch.path(), folder, "press SignIn.sureClick\ndump\n");
  EXPECT_EQ(second.exitCode, 2);
  // Comparing whole vectors demands exactly this one error line and no second one.
  EXPECT_EQ(errorLines(second.errors),
            std::vector<std::string>{"error: another Starfall is already using the data folder " + folder})
      << second.errors;
  EXPECT_EQ(second.output, "");
  EXPECT_EQ(folderState(folder), before);
  // The first game must also come through unharmed and end normally.
  EXPECT_EQ(first.finish(), 0);
}

TEST(DataFolderGuardTest, ALockLeftByAKilledGameNeverBlocksAndOneLetGoOfSoonIsWaitedFor) {
  struct Case {
    const char* what;
    bool killed;  // else the holder lets go a moment after the game starts
  };
  for (const Case& c : {Case{"a game killed while holding the folder", true}, Case{"a game just closing", false}}) {
    SCOPED_TRACE(c.what);
    ScratchDataDirectory scratch;
    std::string folder = scratch.path() + "/data";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
      // A patience of zero means the lock is either taken at once or reported as not held.
      auto lock = engine::native::ProfileLock::take(folder, std::chrono::milliseconds(0));
      // The child reports through the pipe because a failed expectation in a forked process would
      // not reach the parent's test result.
      char held = lock.state() == engine::native::ProfileLock::State::Held ? 1 : 0;
      (void)!::write(ready[1], &held, 1);
      timespec pause{1, 0};  // well past the game's start, well within its patience
      if (c.killed) {
        for (;;) ::pause();
      }
      // The holder lets go simply by exiting: _exit runs no destructors, so the lock has to go
      // with the process.
      nanosleep(&pause, nullptr);
      ::_exit(0);
    }
    char held = 0;
    // Blocks until the child has tried for the lock, so the game below cannot start before the
    // folder is held.
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(held, 1);
    if (c.killed) {
      ::kill(holder, SIGKILL);
      ::waitpid(holder, nullptr, 0);
      // The lock file outlives the killed holder, so the run below shows that the file's mere
      // presence does not keep a game out.
      ASSERT_TRUE(std::filesystem::exists(folder + "/" + engine::native::ProfileLock::fileName));
    }

    Outcome game = runGame(scratch.path(), folder, "press SignIn.sureClick\ndump\n");
    EXPECT_EQ(game.exitCode, 0) << game.errors;
    EXPECT_TRUE(errorLines(game.errors).empty()) << game.errors;
    EXPECT_TRUE(std::filesystem::exists(folder + "/store.db"));
    // The killed holder was reaped above; the other one is reaped only now, because it had to be
    // still alive when the game started.
    if (!c.killed) ::waitpid(holder, nullptr, 0);
  }
}

TEST(DataFolderGuardTest, LinksInTheDataFolderAreNeverWrittenThroughAndThePlayerIsTold) {
  ScratchDataDirectory scratch;
  std::string folder = scratch.path() + "/data";
  std::string elsewhere = scratch.path() + "/elsewhere";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  // The store is a temporary, gone before the link to its file is made. It gives the link a real
  // store to point at, so a write through the link would change the bytes compared below.
  engine::native::SqliteKeyValueStore(elsewhere).setStringForKey("Sound", "true");
  std::ofstream(elsewhere + "/notes") << "a file of the player's\n";
  std::filesystem::create_symlink(elsewhere + "/store.db", folder + "/store.db");
  std::filesystem::create_symlink(elsewhere + "/notes", folder + "/events.log");
  std::map<std::string, std::string> before = folderState(elsewhere);

  // The claim writes the profile and the menu sends events.
  Outcome game = runGame(scratch.path(), folder, "wait 1\npress SignIn.sureClick\nwait 1\ndump\n");
  EXPECT_EQ(game.exitCode, 0) << game.errors;
  EXPECT_EQ(folderState(elsewhere), before) << "nothing was written through a link";
  EXPECT_TRUE(std::filesystem::is_symlink(folder + "/store.db"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder + "/events.log"));
  // Both links are reported on standard error, while the toast checked below speaks only of the
  // store, the one that costs the player progress.
  EXPECT_NE(game.errors.find("store.db is a symbolic link"), std::string::npos) << game.errors;
  EXPECT_NE(game.errors.find("events.log: it is a symbolic link"), std::string::npos) << game.errors;

  std::istringstream lines(game.output);
  std::string first;
  // A dump is one line of JSON, so the first line of the output is the whole first dump.
  std::getline(lines, first);
  ASSERT_FALSE(first.empty());
  nlohmann::json dump = nlohmann::json::parse(first);
  ASSERT_FALSE(dump["toasts"].empty());
  EXPECT_EQ(dump["toasts"][0], "无法保存进度：存档文件是符号链接") << "shown once, at start";
  EXPECT_EQ(std::count(dump["toasts"].begin(), dump["toasts"].end(), dump["toasts"][0]), 1);
}

}  // namespace

// Screenshots of the built game: the starfall executable run with --offscreen
// (no display, the virtual clock) and a script, its pictures read back.
// Screens still being built are checked once they exist: a check whose screen
// the game does not show yet is skipped with the reason.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Pictures.h"
#include "support/ScratchDataDirectory.h"

// Starts the game executable as a child process with a script, then judges it by what it leaves
// behind: the exit status, the redirected output and the PNG files the script asked for. The
// fixture makes a scratch folder for each test and keeps script, game data, output and pictures in
// it, so run() has to come before shot(). Lines of JSON on standard output become the dumps, which
// tell a test what scene, dialogs or board were up. Several tests use them to skip when the game
// is not at the expected screen, and otherwise measure the picture's pixels.
extern char** environ;

namespace {

using Json = nlohmann::json;

// The status stays -1 when the game could not be started or was ended by a signal. No exit code
// has that value, so comparing with 0 or 2 fails in both cases.
struct GameRun {
  int status = -1;
  std::string out, err;
  std::vector<Json> dumps;
};

// Sorted because a directory iterator gives its entries in no fixed order; subfolders are listed
// as well as files.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ShotTest : public ::testing::Test {
 protected:
  void SetUp() override { folder = ScratchDataDirectory::makeTemporaryFolder("starfall-shots"); }
  void TearDown() override { ScratchDataDirectory::removeTree(folder); }

  std::string file(const std::string& name) const { return folder + "/" + name; }

  // Runs the game off-screen on a fresh data folder with a fixed clock; the
  // caller checks the exit status (a script may stop at a screen that does
  // not exist yet).
  GameRun run(const std::string& script, const std::string& screen = "640x960") {
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before the game starts reading it.
    std::ofstream(file("script.txt")) << script;
    std::vector<std::string> args = {STARFALL_EXECUTABLE, "--offscreen",        "--screen", screen,
                                     "--data-dir",        file("data"),         "--clock",  "1700000000",
                                     "--script",          file("script.txt")};
    // These pointers lead into the strings of args, which must stay alive and unchanged until the
    // spawn; the closing null marks the end of the list.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output goes to files instead of pipes: the parent only waits, and a full pipe that nobody
    // empties would block the game for good. O_TRUNC keeps an earlier run's text out of this one
    // when a test runs the game twice.
    posix_spawn_file_actions_addopen(&actions, 1, file("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, file("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    GameRun result;
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly. Returning here also keeps waitpid from being
    // called with a pid that was never filled in.
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << argv[0];
      return result;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readAll(file("out.txt"));
    result.err = readAll(file("err.txt"));
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
      // Parsing without exceptions: a malformed line that starts with a brace still adds an entry,
      // as a discarded value, so it counts in dumps.size().
      if (!line.empty() && line.front() == '{') result.dumps.push_back(Json::parse(line, nullptr, false));
    }
    return result;
  }

  // A missing or unreadable picture is recorded as a failure but does not end the test, which
  // carries on with an empty image.
  engine::Image shot(const std::string& name) {
    auto image = engine::loadPng(file(name));
    if (!image) {
      ADD_FAILURE() << "no picture " << name;
      return engine::Image{};
    }
    return *image;
  }

  std::string folder;
};

TEST_F(ShotTest, AShotHasTheSizeOfTheDeviceScreen) {
  // The four runs share one folder and one picture name. As the sizes all differ, a picture left
  // by the previous run would fail the comparison.
  for (const char* screen : {"640x960", "768x1024", "720x1280", "1080x1920"}) {
    SCOPED_TRACE(screen);
    GameRun result = run("wait 0.2\nshot " + file("size.png") + "\n", screen);
    ASSERT_EQ(result.status, 0) << result.err;
    engine::Image image = shot("size.png");
    int width = 0, height = 0;
    std::sscanf(screen, "%dx%d", &width, &height);
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
  }
}

TEST_F(ShotTest, TheRunnerWritesOnlyTheShotsTheScriptNames) {
  GameRun result = run("wait 0.2\nshot " + file("only.png") + "\n");
  ASSERT_EQ(result.status, 0) << result.err;
  // The whole listing is compared, so one extra file beside these fails. Apart from the picture,
  // the names come from run(): the script, the two output files and the data folder.
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"data", "err.txt", "only.png", "out.txt", "script.txt"}));
}

TEST_F(ShotTest, AShotThatCannotBeWrittenSaysWhy) {
  // A folder under the picture's name makes the write fail for every user, even root, whom file
  // permissions would not stop.
  std::filesystem::create_directory(file("taken.png"));
  struct Case {
    std::string target;
    std::string reason;
  };
  const Case cases[] = {
      {file("no-such-folder/out.png"), "No such file or directory"},
      {file("taken.png"), "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    GameRun result = run("wait 0.2\nshot " + c.target + "\n");
    EXPECT_EQ(result.status, 2);
    std::string expected = "error: line 2: cannot write " + c.target + ": " + c.reason + "\n";
    EXPECT_NE(result.err.find(expected), std::string::npos) << result.err;
  }
}

TEST_F(ShotTest, TheFirstScreenIsNotBlank) {
  GameRun result = run("wait 2\ndump\nshot " + file("first.png") + "\n");
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_EQ(result.dumps.size(), 1u);
  if (result.dumps[0].value("scene", "") != "GameLoginScene") {
    GTEST_SKIP() << "the game does not open on its main menu yet (scene '" << result.dumps[0].value("scene", "")
                 << "')";
  }
  engine::Image image = shot("first.png");
  // A screen filled with one colour would have 1 distinct colour and a share of 1.0, failing both
  // limits.
  EXPECT_GT(pictures::distinctColours(image), 200u);
  EXPECT_LT(pictures::shareOfCommonestColour(image), 0.5);
}

TEST_F(ShotTest, AnOpenDialogDimsTheScreenBehindIt) {
  // A fresh player is greeted by the daily sign-in; claiming closes it.
  GameRun result = run("wait 2\ndump\nshot " + file("dialog.png") + "\npress SignIn.sureClick\nwait 1\ndump\nshot " +
                   file("menu.png") + "\n");
  // The exit status is checked only after the skip below: the press can stop the script when there
  // is no such dialog, but the first dump has been written by then.
  ASSERT_GE(result.dumps.size(), 1u);
  const Json& before = result.dumps[0];
  if (before.value("scene", "") != "GameLoginScene" || before["dialogs"] != Json::array({"SignIn"})) {
    GTEST_SKIP() << "the main menu does not open the daily sign-in yet";
  }
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_EQ(result.dumps.size(), 2u);
  EXPECT_EQ(result.dumps[1]["dialogs"], Json::array());
  engine::Image dialog = shot("dialog.png"), menu = shot("menu.png");
  // The top strip of the screen lies outside the dialog's panel.
  double dimmed = pictures::meanBrightness(dialog, 0, 0, 640, 40);
  double plain = pictures::meanBrightness(menu, 0, 0, 640, 40);
  // Keeps the division below away from a nearly black strip, where the ratio would mean nothing.
  ASSERT_GT(plain, 20) << "the menu's top strip is too dark to see dimming";
  // 51 / 255 is 0.2, so the strip should keep 0.8 of its brightness: from 100 down to about 80,
  // with ratios from 0.74 to 0.86 accepted.
  EXPECT_NEAR(dimmed / plain, 1 - 51.0 / 255, 0.06);
}

TEST_F(ShotTest, TheBoardShowsTheColoursOfTheStarsAtTheirCells) {
  GameRun result = run("wait 2\npress SignIn.sureClick\npress GameLoginScene.newGameStart\nwait 4\ndump\nshot " +
                   file("board.png") + "\n");
  if (result.dumps.empty() || !result.dumps.back().contains("run") || result.dumps.back()["run"].is_null()) {
    GTEST_SKIP() << "the game cannot start a stage yet: " << result.err;
  }
  ASSERT_EQ(result.status, 0) << result.err;
  const Json& board = result.dumps.back()["run"]["board"];
  ASSERT_EQ(board.size(), 10u);
  engine::Image image = shot("board.png");
  // Indexed by the board's cell code, 1 to 5; the empty entry only fills place 0, as other codes
  // are passed over below.
  const char* names[] = {"", "blue", "green", "purple", "red", "yellow"};
  int stars = 0;
  // Row 0 is the bottom row: its centres lie at picture y 960 - 32 = 928, those of row 9 at 960 -
  // 608 = 352. One design unit is one pixel here because run() defaults to a 640x960 screen.
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 10; ++column) {
      int code = board[row][column].get<int>();
      if (code < 1 || code > 5) continue;
      ++stars;
      // Cell (c, r) is centred on design (64c + 32, 64r + 32); y runs down in the picture.
      engine::Color4B centre = pictures::meanAround(image, 64 * column + 32, 960 - (64 * row + 32), 6);
      EXPECT_EQ(pictures::colourName(centre), names[code])
          << "cell (" << column << ", " << row << ") " << pictures::describe(centre);
    }
  }
  // Without this, a board with no stars at all would pass, since the loop would compare nothing.
  EXPECT_GT(stars, 0);
}

}  // namespace

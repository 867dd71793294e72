// The game in a real window on a private X server (Xvfb): its title and icon
// as the window system sees them, the size and place it keeps between runs,
// full screen, and the black bars of a window of another shape. Skipped where
// Xvfb or the X property tools (x11-utils) are not installed. Without a
// display at all the game says so in one line.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Pictures.h"
#include "support/ScratchDataDirectory.h"

// Runs the game in a window on a private X server and asks command-line tools such as xwininfo and
// xprop what the window system sees. The windowed tests keep one order: startServer() sets the
// display, keepPlacement() may write a record, startGame() launches a script that quits after some
// seconds, gameWindow() finds the window, and endOfGame() collects the exit status. The window can
// only be inspected during those seconds, while the record written on closing is read after
// endOfGame(). The fixture holds the pids of server and game, so that TearDown can end whichever
// is still running after a failed check.
extern char** environ;

namespace {

// A file that cannot be opened reads as an empty string.
std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Looks in fixed folders, not along PATH, and gives a full path because posix_spawn does no search
// of its own. The first executable match wins.
std::optional<std::string> findProgram(const std::string& name) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    std::string path = std::string(dir) + "/" + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return std::nullopt;
}

// The environment with `set` (NAME=value) added and every NAME in `unset` gone.
std::vector<std::string> environmentWith(const std::vector<std::string>& set, const std::vector<std::string>& unset) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool drop = false;
    // rfind with position 0 tests for a prefix. The added = makes the name match in full, so
    // unsetting DISPLAY leaves WAYLAND_DISPLAY alone.
    for (const std::string& name : unset) drop = drop || entry.rfind(name + "=", 0) == 0;
    // Entries about to be replaced are dropped first, so no name appears twice: "DISPLAY=:5" gives
    // the prefix "DISPLAY=". Each pair must contain an =; without one the prefix would be empty
    // and match every entry.
    for (const std::string& pair : set) drop = drop || entry.rfind(pair.substr(0, pair.find('=') + 1), 0) == 0;
    if (!drop) out.push_back(entry);
  }
  out.insert(out.end(), set.begin(), set.end());
  return out;
}

// Takes args and env by value because the pointer lists lead into these strings and need writable
// characters. The child sees keepFd, when given, as descriptor 3. Returns -1 when the program
// cannot be started.
pid_t spawn(std::vector<std::string> args, std::vector<std::string> env, const std::string& out, const std::string& err,
            int keepFd = -1) {
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (keepFd >= 0) posix_spawn_file_actions_adddup2(&actions, keepFd, 3);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

// Blocks until the process ends and also reaps it, so it can be called only once per pid. An end
// by signal gives -1, as does a pid that cannot be waited for.
int waitFor(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Standard output of a command (run through the shell, on `display`).
std::string output(const std::string& display, const std::string& command) {
  std::string text;
  // The assignment in front sets DISPLAY for this one command only. The shell splits the command
  // at spaces, so the paths and ids put into it must contain none.
  FILE* pipe = ::popen(("DISPLAY=" + display + " " + command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return text;
  char buffer[4096];
  // Reading to the end of the pipe means the command has finished its output before the caller
  // goes on.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  ::pclose(pipe);
  return text;
}

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { folder = ScratchDataDirectory::makeTemporaryFolder("starfall-window"); }
  void TearDown() override {
    // The game goes first, as it is a client of the server. The test for a positive pid matters:
    // kill with -1 would signal every process this user may signal.
    if (game > 0) {
      ::kill(game, SIGKILL);
      waitFor(game);
    }
    // SIGTERM, unlike the SIGKILL above, lets the server shut itself down.
    if (server > 0) {
      ::kill(server, SIGTERM);
      waitFor(server);
    }
    ScratchDataDirectory::removeTree(folder);
  }
  std::string file(const std::string& name) const { return folder + "/" + name; }

  // Starts a private X server; false (the test then skips) without Xvfb or xprop.
  bool startServer() {
    auto xvfb = findProgram("Xvfb");
    if (!xvfb || !findProgram("xprop") || !findProgram("xwininfo")) return false;
    // This pipe carries the display number back: with -displayfd the server picks a free number
    // itself and writes it to descriptor 3, so it does not collide with displays already in use.
    int fds[2];
    if (::pipe(fds) != 0) return false;
    server = spawn({*xvfb, "-displayfd", "3", "-screen", "0", "1280x1100x24", "-nolisten", "tcp"},
                   environmentWith({}, {}), file("xvfb.out"), file("xvfb.err"), fds[1]);
    ::close(fds[1]);
    // The read waits for the server's line, which ends in a newline. The parent closed its own
    // write end first; otherwise a server that died early would never produce an end of file and
    // the read would hang.
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (server <= 0 || number.empty()) return false;
    display = ":" + number;
    return true;
  }

  // Starts the game in a window on the private server; it plays `seconds`
  // and ends.
  void startGame(double seconds) {
    std::ofstream(file("script.txt")) << "wait " << seconds << "\nquit\n";
    // Removing WAYLAND_DISPLAY and SDL_VIDEODRIVER keeps SDL from choosing another display than
    // the private one, and the dummy audio driver needs no sound device.
    game = spawn({STARFALL_EXECUTABLE, "--data-dir", file("data"), "--script", file("script.txt")},
                 environmentWith({"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy",
                                  "LSAN_OPTIONS=suppressions=" STARFALL_WINDOW_LEAK_SUPPRESSIONS},
                                 {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}),
                 file("game.out"), file("game.err"));
    // A failed assertion leaves only this helper, not the test. The caller's own check for an
    // empty window id then stops it.
    ASSERT_GT(game, 0);
  }
  int endOfGame() {
    int status = waitFor(game);
    // The pid has been reaped and may be given to another process, so TearDown must not signal it.
    game = -1;
    return status;
  }

  // The id of the game's window once it is shown, or "".
  std::string gameWindow() {
    // At least 10 seconds in all: 100 tries with a pause of 100 ms after each.
    for (int tries = 0; tries < 100; ++tries) {
      std::istringstream tree(output(display, "xwininfo -root -tree"));
      for (std::string line; std::getline(tree, line);) {
        // xwininfo prints a window per line with its id first and its title after it, so the first
        // word of a line with the title is the id.
        if (line.find("Starfall") == std::string::npos) continue;
        std::istringstream words(line);
        std::string id;
        words >> id;
        // A window is listed in the tree before it is mapped. Only a viewable one has been put on
        // the screen.
        if (output(display, "xwininfo -id " + id).find("IsViewable") != std::string::npos) return id;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
  }
  Geometry geometryOf(const std::string& id) {
    std::string info = output(display, "xwininfo -id " + id);
    auto field = [&](const char* name) {
      std::smatch found;
      // Picks the number after the label, sign included: "Width: 420" gives 420. A missing label
      // gives -1, which no real size can equal.
      std::regex pattern(std::string(name) + ":\\s+(-?[0-9]+)");
      return std::regex_search(info, found, pattern) ? std::stoi(found[1]) : -1;
    };
    return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")};
  }
  // Has to run before startGame(), which reads the record. An existing data folder makes mkdir
  // fail, which does no harm and is ignored.
  void keepPlacement(int x, int y, int width, int height) {
    ::mkdir(file("data").c_str(), 0700);
    std::ofstream(file("data/window.ini")) << "x=" << x << "\ny=" << y << "\nwidth=" << width << "\nheight=" << height
                                           << "\n";
  }

  std::string folder, display;
  // -1 means there is no process to end.
  pid_t server = -1, game = -1;
};

TEST_F(WindowTest, WithoutADisplayTheGameSaysSoInOneLineAndEnds) {
  std::ofstream(file("script.txt")) << "wait 1\n";
  // No server is started here. SDL_VIDEODRIVER is removed too, since a driver named in the
  // caller's environment could let the game run without a display.
  pid_t pid = spawn({STARFALL_EXECUTABLE, "--data-dir", file("data"), "--script", file("script.txt")},
                    environmentWith({}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}), file("out.txt"),
                    file("err.txt"));
  ASSERT_GT(pid, 0);
  EXPECT_EQ(waitFor(pid), 2);
  // Compared as a whole, so any further line of output also fails.
  EXPECT_EQ(readAll(file("err.txt")), "error: no display: set DISPLAY, or use --offscreen or --headless\n");
}

TEST_F(WindowTest, TheWindowHasTheGamesNameAndIcon) {
  if (!startServer()) GTEST_SKIP() << "needs Xvfb, xprop and xwininfo";
  startGame(3);
  std::string id = gameWindow();
  ASSERT_FALSE(id.empty()) << readAll(file("game.err"));
  std::string properties = output(display, "xprop -id " + id + " _NET_WM_NAME _NET_WM_ICON");
  EXPECT_NE(properties.find("_NET_WM_NAME(UTF8_STRING) = \"繁星坠落 Starfall\""), std::string::npos) << properties.substr(0, 200);
  EXPECT_NE(properties.find("Icon (64 x 64)"), std::string::npos) << properties.substr(0, 200);
  EXPECT_EQ(endOfGame(), 0);
}

TEST_F(WindowTest, TheWindowKeepsItsSizeAndPlaceAcrossRunsAndIgnoresADamagedRecord) {
  if (!startServer()) GTEST_SKIP() << "needs Xvfb, xprop and xwininfo";
  keepPlacement(30, 40, 420, 700);
  // The first run reads the record written by the test, the second the one saved by the first. A
  // shift between the place saved and the place shown would therefore appear in run 2.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    startGame(1.5);
    std::string id = gameWindow();
    ASSERT_FALSE(id.empty()) << readAll(file("game.err"));
    Geometry shown = geometryOf(id);
    EXPECT_EQ(shown.x, 30);
    EXPECT_EQ(shown.y, 40);
    EXPECT_EQ(shown.width, 420);
    EXPECT_EQ(shown.height, 700);
    EXPECT_EQ(endOfGame(), 0);
    EXPECT_EQ(readAll(file("data/window.ini")),
              "# the game's window when it last closed\nx=30\ny=40\nwidth=420\nheight=700\n");
  }
  // Cut off inside the width. "width=4" is a number by itself, but the height is missing, so the
  // whole record has to be dropped and not a width of 4 used.
  std::ofstream(file("data/window.ini")) << "x=30\ny=40\nwidth=4";
  startGame(1.5);
  std::string id = gameWindow();
  ASSERT_FALSE(id.empty());
  Geometry shown = geometryOf(id);
  EXPECT_EQ(shown.width, 640) << "the frame's own size";
  EXPECT_EQ(shown.height, 960);
  EXPECT_EQ(endOfGame(), 0);
  EXPECT_EQ(readAll(file("game.err")).find("window.ini"), std::string::npos) << "ignored quietly";
}

TEST_F(WindowTest, AWindowOfAnotherShapeShowsThePictureBetweenBlackBars) {
  if (!startServer()) GTEST_SKIP() << "needs Xvfb, xprop and xwininfo";
  auto import = findProgram("import");
  if (!import) GTEST_SKIP() << "needs ImageMagick's import to read the window back";
  struct Case {
    const char* name;
    int width, height;
    // The picture (640 x 960 fitted) and the bars beside it.
    int pictureX, pictureY, pictureWidth, pictureHeight;
  };
  // The picture is scaled to fit and centred. Tall: 400 / 640 = 0.625 gives 400 x 600, leaving
  // (1000 - 600) / 2 = 200 above and below. Wide: 500 / 960 gives a width of 333.3, leaving 333.3
  // on either side, rounded down to 333.
  const Case cases[] = {{"tall", 400, 1000, 0, 200, 400, 600}, {"wide", 1000, 500, 333, 0, 333, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keepPlacement(0, 0, c.width, c.height);
    startGame(2.5);
    std::string id = gameWindow();
    ASSERT_FALSE(id.empty());
    // Gives the menu time to be drawn, yet leaves part of the 2.5 seconds for the capture before
    // the game quits.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    output(display, *import + " -window " + id + " " + file("window.png"));
    EXPECT_EQ(endOfGame(), 0);
    auto image = engine::loadPng(file("window.png"));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, c.width);
    ASSERT_EQ(image->height, c.height);
    // Bars: above and below a tall picture, left and right of a wide one.
    bool tall = c.pictureY > 0;
    // One pixel next to the picture is left out to allow for rounding. In the wide case the bars
    // measured are 332 wide, from 0 and from 333 + 333 + 1 = 667, ending at 999 of 1000.
    int barWidth = tall ? c.width : c.pictureX - 1, barHeight = tall ? c.pictureY - 1 : c.height;
    EXPECT_EQ(pictures::meanBrightness(*image, 0, 0, barWidth, barHeight), 0.0);
    EXPECT_EQ(pictures::meanBrightness(*image, tall ? 0 : c.pictureX + c.pictureWidth + 1,
                                       tall ? c.pictureY + c.pictureHeight + 1 : 0, barWidth, barHeight),
              0.0);
    EXPECT_GT(pictures::meanBrightness(*image, c.pictureX + 2, c.pictureY + 2, c.pictureWidth - 4, c.pictureHeight - 4),
              10.0)
        << "the menu fills the picture";
  }
}

TEST_F(WindowTest, F11AndAltEnterToggleFullScreen) {
  if (!startServer()) GTEST_SKIP() << "needs Xvfb, xprop and xwininfo";
  auto xdotool = findProgram("xdotool");
  auto manager = findProgram("openbox");
  // Full screen is the window manager's to grant.
  if (!xdotool || !manager) GTEST_SKIP() << "needs xdotool and a window manager (openbox)";
  pid_t wm = spawn({*manager}, environmentWith({"DISPLAY=" + display}, {}), file("wm.out"), file("wm.err"));
  ASSERT_GT(wm, 0);
  // The window manager needs a moment to take over the display before the game's window appears.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  keepPlacement(20, 20, 400, 600);
  startGame(6);
  std::string id = gameWindow();
  ASSERT_FALSE(id.empty());
  // The keys sent later go to the active window, so the game's must have the focus first; --sync
  // waits until it has.
  output(display, *xdotool + " windowactivate --sync " + id);
  auto fullscreen = [&] {
    return output(display, "xprop -id " + id + " _NET_WM_STATE").find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
  };
  // Full screen is granted asynchronously, so the state is polled for about 3 seconds and then
  // read once more for the result.
  auto pressAndWait = [&](const char* key, bool wanted) {
    output(display, *xdotool + " key " + key);
    for (int tries = 0; tries < 30 && fullscreen() != wanted; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return fullscreen() == wanted;
  };
  // The order tries both keys in both directions, and each mode entered with one key is left with
  // the other at least once.
  EXPECT_TRUE(pressAndWait("F11", true));
  Geometry full = geometryOf(id);
  // 1280 x 1100 is the screen size startServer() gives the server.
  EXPECT_EQ(full.width, 1280);
  EXPECT_EQ(full.height, 1100);
  EXPECT_TRUE(pressAndWait("alt+Return", false));
  EXPECT_TRUE(pressAndWait("alt+Return", true));
  EXPECT_TRUE(pressAndWait("F11", false));
  EXPECT_EQ(geometryOf(id).width, 400);
  EXPECT_EQ(endOfGame(), 0);
  // Read only after the game has ended, because the record is written when the window closes.
  EXPECT_NE(readAll(file("data/window.ini")).find("width=400\nheight=600\n"), std::string::npos)
      << "the window's own size is kept, not the screen's";
  ::kill(wm, SIGTERM);
  waitFor(wm);
}

}  // namespace

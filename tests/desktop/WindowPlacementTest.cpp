// The window's size and place between runs: what a file must hold to be read
// back, and how it is written (atomically, for this user only, never through
// a link).

#include "engine/sdl/WindowPlacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/ScratchDataDirectory.h"

namespace {

using engine::sdl::WindowPlacement;

// The texts go straight to the parser, with no file involved. All four keys have to be there
// exactly once with a whole number as value, and one bad line refuses the entire text instead of
// yielding part of a placement. An unknown key with a value is accepted.
TEST(WindowPlacement, OnlyACompleteFileOfSensibleNumbersIsReadBack) {
  struct Case {
    const char* name;
    const char* text;
    bool read;
  };
  // A place may be negative, as y=-40 shows, but a size has to be above zero. 99999999999 does not
  // fit a 32-bit int, whose largest value is 2147483647. The binary text is passed as a C string,
  // so the parser sees only the bytes before its first zero.
  const Case cases[] = {
      {"as written", "# a comment\nx=120\ny=40\nwidth=640\nheight=960\n", true},
      {"spaces, CRLF, another order, no last newline", " height = 960\r\nwidth=640\r\ny=-40\r\nx= 120", true},
      {"a key of a later version", "x=1\ny=2\nwidth=3\nheight=4\nmaximised=1\n", true},
      {"empty", "", false},
      {"a side missing", "x=1\ny=2\nwidth=3\n", false},
      {"a key twice", "x=1\nx=2\ny=2\nwidth=3\nheight=4\n", false},
      {"not a number", "x=1\ny=2\nwidth=wide\nheight=4\n", false},
      {"a number and more", "x=1\ny=2\nwidth=30px\nheight=4\n", false},
      {"past int", "x=1\ny=2\nwidth=99999999999\nheight=4\n", false},
      {"no size", "x=1\ny=2\nwidth=0\nheight=4\n", false},
      {"negative size", "x=1\ny=2\nwidth=-640\nheight=960\n", false},
      {"too large", "x=1\ny=2\nwidth=16385\nheight=960\n", false},
      {"too far away", "x=70000\ny=2\nwidth=640\nheight=960\n", false},
      {"a line without =", "x=1\ny=2\nwidth=3\nheight=4\ngarbage\n", false},
      {"binary", "\x89PNG\r\n\x1a\n\0\0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine::sdl::parseWindowPlacement(c.text).has_value(), c.read);
  }
  // The table only tells read from refused. This checks that each number lands in its own field,
  // with the keys in the reverse of the struct's order.
  auto read = engine::sdl::parseWindowPlacement(" height = 960\r\nwidth=640\r\ny=-40\r\nx= 120");
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (WindowPlacement{120, -40, 640, 960}));
}

class WindowPlacementFileTest : public ::testing::Test {
 protected:
  void SetUp() override { folder = ScratchDataDirectory::makeTemporaryFolder("starfall-window"); }
  void TearDown() override { ScratchDataDirectory::removeTree(folder); }
  std::string file(const std::string& name) const { return folder + "/" + name; }
  // Reads the raw text without the placement parser, so a test can see exactly what a file holds.
  static std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string folder;
};

TEST_F(WindowPlacementFileTest, WhatIsSavedIsReadBackFromAFileOnlyThisUserCanRead) {
  WindowPlacement placement{-30, 1200, 500, 800};
  std::string whyNot;
  ASSERT_TRUE(engine::sdl::saveWindowPlacement(file("window.ini"), placement, &whyNot)) << whyNot;
  EXPECT_EQ(engine::sdl::loadWindowPlacement(file("window.ini")), placement);
  struct stat info {};
  ASSERT_EQ(::stat(file("window.ini").c_str(), &info), 0);
  // The mask drops the file type and leaves the permission bits; 0600 is read and write for the
  // owner and nothing for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Saved again over it: replaced, and no temporary file left beside it.
  ASSERT_TRUE(engine::sdl::saveWindowPlacement(file("window.ini"), WindowPlacement{1, 2, 3, 4}, &whyNot));
  EXPECT_EQ(engine::sdl::loadWindowPlacement(file("window.ini")), (WindowPlacement{1, 2, 3, 4}));
  // A temporary file left behind by either save would bring the count to 2.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) entries += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 1);
}

TEST_F(WindowPlacementFileTest, ALinkInItsPlaceIsNeitherReadNorWrittenThrough) {
  // The target is itself a complete placement, so the load below can only be refused because of
  // the link.
  std::ofstream(file("elsewhere.ini")) << "x=1\ny=2\nwidth=300\nheight=400\n";
  ASSERT_EQ(::symlink(file("elsewhere.ini").c_str(), file("window.ini").c_str()), 0);
  EXPECT_FALSE(engine::sdl::loadWindowPlacement(file("window.ini")));
  std::string whyNot;
  ASSERT_TRUE(engine::sdl::saveWindowPlacement(file("window.ini"), WindowPlacement{5, 6, 700, 800}, &whyNot));
  EXPECT_EQ(readAll(file("elsewhere.ini")), "x=1\ny=2\nwidth=300\nheight=400\n") << "the link's target is untouched";
  struct stat info {};
  // lstat describes the link itself. stat would follow it and report a regular file even if the
  // link were still in place.
  ASSERT_EQ(::lstat(file("window.ini").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode)) << "the link itself was replaced";
}

TEST_F(WindowPlacementFileTest, WhatIsNoPlacementFileReadsAsNothing) {
  std::ofstream(file("damaged.ini")) << "x=1\ny=2\nwid";
  // The four keys are valid and the rest is a comment line, so it is the length, over 5000
  // characters, that has to get this file refused.
  std::ofstream(file("huge.ini")) << "x=1\ny=2\nwidth=3\nheight=4\n" << std::string(5000, '#') << "\n";
  ::mkdir(file("folder.ini").c_str(), 0700);
  ::mkfifo(file("fifo.ini").c_str(), 0600);
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here: a loader
  // that opened it that way would hang the test instead of failing it.
  for (const char* name : {"missing.ini", "damaged.ini", "huge.ini", "folder.ini", "fifo.ini"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(engine::sdl::loadWindowPlacement(file(name)));
  }
}

// The folder above the file does not exist. The save has to return false and give a reason, whose
// wording is left open.
TEST_F(WindowPlacementFileTest, AFolderThatCannotBeWrittenToIsReported) {
  std::string whyNot;
  EXPECT_FALSE(engine::sdl::saveWindowPlacement(file("no-such-folder/window.ini"), WindowPlacement{1, 2, 3, 4}, &whyNot));
  EXPECT_FALSE(whyNot.empty());
}

}  // namespace

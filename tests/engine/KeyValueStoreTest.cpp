/*
 * Tests the key-value store on real SQLite files, from plain reads and writes to damaged files, a
 * killed process and unusable directories. In the fixtures a scratch data directory installs its
 * own store as the shared one, and the tests reach it through KeyValueStore::shared(). A closed
 * store opens its file again at its next use, and the damage tests rely on this to swap the file
 * in between. Their log lines arrive through a global sink, which has to be removed after each
 * test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/ScratchDataDirectory.h"
#include "support/TestSupport.h"
#include "engine/base/Log.h"
#include "engine/native/DataDirectory.h"
#include "engine/native/SqliteKeyValueStore.h"
#include "engine/storage/KeyValueStore.h"

namespace {

using engine::KeyValueStore;
using engine::native::SqliteKeyValueStore;

class KeyValueStoreTest : public testing::Test {
 protected:
  ScratchDataDirectory data;  // first: it installs the store the reference below names
  KeyValueStore& store = KeyValueStore::shared();
};

TEST_F(KeyValueStoreTest, MissingKeysReadTheirDefaultAndWriteNothing) {
  EXPECT_EQ(store.getStringForKey("absent"), "");
  EXPECT_EQ(store.getStringForKey("absent", "fallback"), "fallback");
  EXPECT_TRUE(store.getBoolForKey("absent", true));
  EXPECT_FALSE(store.getBoolForKey("absent", false));
  // find() tells a missing key from an empty value, which getStringForKey() without a default
  // cannot do: it gives "" for both.
  EXPECT_EQ(store.find("absent"), std::nullopt);
  EXPECT_TRUE(store.entries().empty());
}

TEST_F(KeyValueStoreTest, KeepsTextExactlyAndOverwrites) {
  // Each text serves as key and as value. The quote would break SQL built by joining strings, "?1"
  // looks like a bound parameter, and the three bytes of "a\0b" would shrink to "a" if handled as
  // a C string.
  const std::string awkward[] = {"", "'; DROP TABLE kv; --", "成功获得5颗星钻", std::string("a\0b", 3), "?1"};
  for (const auto& text : awkward) {
    store.setStringForKey(text, text);
    EXPECT_EQ(store.find(text), text);
  }
  store.setStringForKey("k", "first");
  store.setStringForKey("k", "second");
  EXPECT_EQ(store.getStringForKey("k"), "second");
  // Five awkward keys, the empty one among them, plus "k" make 6 entries; writing "k" twice must
  // not add a seventh.
  EXPECT_EQ(store.entries().size(), std::size(awkward) + 1);
}

TEST_F(KeyValueStoreTest, BooleansAreStoredAsTrueAndFalse) {
  store.setBoolForKey("Sound", false);
  EXPECT_EQ(store.find("Sound"), "false");
  EXPECT_FALSE(store.getBoolForKey("Sound", true));
  store.setBoolForKey("Sound", true);
  EXPECT_EQ(store.find("Sound"), "true");
  // Text that is neither reads as the default rather than as a guess.
  for (const char* other : {"1", "TRUE", "yes", ""}) {
    store.setStringForKey("Sound", other);
    EXPECT_TRUE(store.getBoolForKey("Sound", true)) << other;
    EXPECT_FALSE(store.getBoolForKey("Sound", false)) << other;
  }
}

TEST_F(KeyValueStoreTest, ASetSurvivesCloseAndReopen) {
  store.setStringForKey("Diamond", "t0Ji");
  // Closing and reopening makes the next read come from the file and not from anything held in
  // memory.
  store.close();
  store.reopen();
  EXPECT_EQ(store.getStringForKey("Diamond"), "t0Ji");
  // What is on disk is the documented table, readable by any SQLite client.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(data.storePath().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT value FROM kv WHERE key = 'Diamond'", -1, &statement, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  // The text belongs to the statement, so it has to be compared before sqlite3_finalize() frees
  // it.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "t0Ji");
  sqlite3_finalize(statement);
  sqlite3_close(raw);
}

TEST_F(KeyValueStoreTest, ASetThatReturnedSurvivesSigkill) {
  store.close();  // the child opens its own connection
  ASSERT_TRUE(support::killWhenReady([](const std::function<void()>& ready) {
    KeyValueStore::shared().setStringForKey("before kill", "kept");
    ready();  // killed here, with the connection still open
  }));
  // Nothing calls reopen() here: the lookup itself opens the file again and finds what the killed
  // child wrote.
  EXPECT_EQ(store.getStringForKey("before kill"), "kept");
}

TEST_F(KeyValueStoreTest, CreatesPrivateDirectoryAndFiles) {
  // Neither "a" nor "a/b" exists yet, so the store has to create both levels, and each one is
  // checked for mode 0700.
  std::string nested = data.path() + "/a/b";
  SqliteKeyValueStore nestedStore(nested);
  nestedStore.setStringForKey("k", "v");
  struct stat info {};
  ASSERT_EQ(::stat((data.path() + "/a").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(nested.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((nested + "/store.db").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // An empty text means that values are reaching the disk.
  EXPECT_EQ(nestedStore.persistenceProblem(), "");
}

TEST(KeyValueStoreDefaults, DataDirectoryFollowsXdgDataHomeThenHome) {
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  const char* savedHome = std::getenv("HOME");
  // The values are copied because setenv() and unsetenv() may invalidate what getenv() returned.
  // After this the two pointers serve just to tell whether a variable was set at all.
  std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";

  using engine::native::defaultDataDirectory;
  ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
  ::setenv("HOME", "/home/player", 1);
  EXPECT_EQ(defaultDataDirectory(), "/xdg/data/starfall");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(defaultDataDirectory(), "/home/player/.local/share/starfall");
  ::setenv("XDG_DATA_HOME", "relative/not/allowed", 1);  // the XDG rule: only absolute paths count
  EXPECT_EQ(defaultDataDirectory(), "/home/player/.local/share/starfall");
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  // With neither variable set, the result is a relative path, so the data lands below the working
  // directory.
  EXPECT_EQ(defaultDataDirectory(), "starfall-data");

  // A variable that was unset before is unset again, not set to "". The checks above are EXPECT
  // and not ASSERT, so a failure still gets to this clean-up.
  savedXdg ? ::setenv("XDG_DATA_HOME", xdg.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
  savedHome ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");
}

// A damaged store.db is moved aside, not destroyed; the game carries on with
// an empty store and one line in the log says where the old file went.
class DamagedStoreTest : public KeyValueStoreTest {
 protected:
  void SetUp() override {
    // The sink captures this fixture, so TearDown() must remove it before the fixture is
    // destroyed, or a later log line would write into a dead object.
    engine::setLogSink([this](engine::LogLevel level, const std::string& tag, const std::string& message) {
      lines.push_back({level, tag, message});
    });
  }
  void TearDown() override { engine::setLogSink(nullptr); }

  // A real store of some size, so that cutting it leaves pages missing.
  std::string healthyStoreBytes() {
    // 500 values of 100 bytes are 50000 bytes before any overhead, which is more than twelve pages
    // of 4096.
    for (int i = 0; i < 500; ++i) store.setStringForKey("key " + std::to_string(i), std::string(100, 'v'));
    store.close();
    std::ifstream in(data.storePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  void replaceStoreFile(const std::string& bytes) { replaceStoreFile(data, bytes); }
  // Closes the shared store first, so that no open connection keeps using the old content; the
  // next get or set then opens the new bytes. The folder passed in must be the one whose store is
  // currently shared.
  void replaceStoreFile(const ScratchDataDirectory& folder, const std::string& bytes) {
    KeyValueStore::shared().close();
    std::ofstream(folder.storePath(), std::ios::binary | std::ios::trunc) << bytes;
  }

  struct Line {
    engine::LogLevel level;
    std::string tag;
    std::string message;
  };
  std::vector<Line> lines;
};

TEST_F(DamagedStoreTest, GarbageAndTruncatedFilesAreMovedAsideAndAFreshStoreWorks) {
  std::string healthy = healthyStoreBytes();
  // The cases below cut at 4096 and at size - 4096. More than two pages ensures that both cuts
  // leave something and lose something, and that the subtraction cannot wrap around.
  ASSERT_GT(healthy.size(), 8192u);
  const struct {
    const char* what;
    std::string bytes;
  } damages[] = {
      {"text that is no database", "not a database at all, just some words\n"},
      {"cut inside the header", healthy.substr(0, 60)},
      {"cut after the first page", healthy.substr(0, 4096)},
      {"cut in half", healthy.substr(0, healthy.size() / 2)},
      {"pages overwritten", healthy.substr(0, 4096) + std::string(healthy.size() - 4096, '\x5a')},
      // Damage that the first lookup would not touch: found by the check at open.
      {"last page zeroed", healthy.substr(0, healthy.size() - 4096) + std::string(4096, '\0')},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.what);
    // A new folder for each case installs a new shared store, so files moved aside by one case are
    // not counted in the next.
    ScratchDataDirectory folder;
    KeyValueStore& store = KeyValueStore::shared();  // the folder's own
    replaceStoreFile(folder, damage.bytes);
    lines.clear();

    // This first use opens the damaged file and triggers the move. "key 1" was in the healthy
    // store, so getting the default shows that the new store starts empty.
    EXPECT_EQ(store.getStringForKey("key 1", "default"), "default");
    store.setStringForKey("after", "works");
    EXPECT_EQ(store.getStringForKey("after"), "works");

    // One line for three calls: the damage is reported when the file is opened, not at each
    // access.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, engine::LogLevel::Warning);
    EXPECT_EQ(lines[0].tag, "store");
    std::vector<std::string> names = folder.fileNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "store.db");
    // rfind() with position 0 looks at the start of the text alone, so a result of 0 means that
    // the name has this prefix.
    EXPECT_EQ(names[1].rfind("store.db.damaged-", 0), 0u) << names[1];
    EXPECT_NE(lines[0].message.find(names[1]), std::string::npos) << lines[0].message;
    std::ifstream aside(folder.path() + "/" + names[1], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), damage.bytes) << "the old file is kept as it was";
    store.close();
  }
}

// Each round puts garbage in place of store.db and then forces an open. Both rounds normally fall
// within one second, so a name built from the time in seconds alone would let the second file
// replace the first. Expected are store.db and two files moved aside, 3 in all.
TEST_F(DamagedStoreTest, TwoDamagedFilesInOneSecondKeepBoth) {
  for (int round = 0; round < 2; ++round) {
    replaceStoreFile("garbage " + std::to_string(round));
    store.setStringForKey("k", "v");
  }
  store.close();
  EXPECT_EQ(data.fileNames().size(), 3u);
  EXPECT_EQ(lines.size(), 2u);
}

TEST_F(DamagedStoreTest, AnUnusableDirectoryKeepsValuesInMemoryForTheRun) {
  std::string blocker = data.path() + "/file";
  std::ofstream(blocker) << "a file where the directory should be";
  // A path below a regular file cannot be created even by root, so this fails whatever rights the
  // tests run with.
  SqliteKeyValueStore blocked(blocker + "/starfall");
  blocked.setStringForKey("k", "v");
  EXPECT_EQ(blocked.getStringForKey("k"), "v");
  // The set and the get together log one line, so the failure is not repeated for each call.
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_NE(blocked.persistenceProblem(), "");
}

// SQLite takes a file of zero bytes as a new database, so nothing is moved aside or logged.
TEST_F(DamagedStoreTest, AnEmptyFileIsAFreshStoreNotADamagedOne) {
  replaceStoreFile("");
  store.setStringForKey("k", "v");
  EXPECT_EQ(store.getStringForKey("k"), "v");
  EXPECT_TRUE(lines.empty());
}

}  // namespace

namespace {

// A folder that is already there may be shared on purpose (a sticky /tmp, a
// setgid group folder): the game uses it as it is and changes only what it creates.
TEST(DataDirectoryTest, AFolderThatExistsKeepsItsModeAndAFolderMadeHereIsPrivate) {
  ScratchDataDirectory scratch;
  for (mode_t mode : {01777, 02775, 0755, 0700}) {
    SCOPED_TRACE(mode);
    // The mode is written in decimal, so 01777 gives "existing-1023"; it just has to differ
    // between the cases.
    std::string folder = scratch.path() + "/existing-" + std::to_string(mode);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // mkdir() filters its mode through the umask, so the exact mode, with its sticky or setgid
    // bit, is set separately.
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
    std::string whyNot;
    ASSERT_TRUE(engine::native::prepareDataDirectory(folder, &whyNot)) << whyNot;
    SqliteKeyValueStore(folder).setStringForKey("k", "v");
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // The mask 07777 takes in the sticky, setuid and setgid bits, which 0777 would hide.
    EXPECT_EQ(info.st_mode & 07777, mode);
  }
  std::string made = scratch.path() + "/new/profile";
  std::string whyNot;
  ASSERT_TRUE(engine::native::prepareDataDirectory(made, &whyNot)) << whyNot;
  for (const std::string& folder : {scratch.path() + "/new", made}) {
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
  }
}

TEST(DataDirectoryTest, NoFolderOrAFileInItsPlaceIsAnError) {
  ScratchDataDirectory scratch;
  std::string file = scratch.path() + "/file";
  std::ofstream(file) << "x";
  // Three ways to fail: no path at all, a file where the folder should be, and a file where a
  // parent folder should be. Each must also give a reason.
  for (const std::string& folder : {std::string(), file, file + "/below"}) {
    std::string whyNot;
    EXPECT_FALSE(engine::native::prepareDataDirectory(folder, &whyNot)) << folder;
    EXPECT_NE(whyNot, "") << folder;
  }
}

}  // namespace

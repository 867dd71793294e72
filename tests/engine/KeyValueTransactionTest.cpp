// What a store transaction promises, checked on every store a host may
// install: its sets land together when it returns, none of them when it
// throws, reads inside see them, and a transaction inside another joins it.
// The SQLite store must also keep none of them when the process dies or the
// disk fills up before the commit.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/base/Log.h"
#include "engine/native/SqliteKeyValueStore.h"
#include "engine/storage/KeyValueStore.h"
#include "support/TestSupport.h"

namespace {

using engine::KeyValueStore;

// These two types tell the typed fixture which store to build. Both take a folder so that the
// fixture can call them alike; the memory store ignores it.
struct InMemory {
  static std::unique_ptr<KeyValueStore> make(const std::string&) {
    return std::make_unique<engine::MemoryKeyValueStore>();
  }
};
struct InSqlite {
  static std::unique_ptr<KeyValueStore> make(const std::string& folder) {
    return std::make_unique<engine::native::SqliteKeyValueStore>(folder);
  }
};

// Runs each TYPED_TEST once per store kind. Every test starts with "kept" holding "old", written
// outside any transaction, so a rollback has an earlier value to return to.
template <class Kind>
class TransactionTest : public testing::Test {
 protected:
  void SetUp() override { store->setStringForKey("kept", "old"); }
  // What a later run would find (nothing changes for the memory store).
  void restart() {
    store->close();
    store->reopen();
  }
  // Declared before the store, since members are built in this order: the folder exists when
  // make() uses its path, and outlives the store.
  support::TemporaryFolder folder;
  std::unique_ptr<KeyValueStore> store = Kind::make(folder.path());
};

// Gives the test runs readable names in place of the index that GoogleTest would use.
class StoreNames {
 public:
  template <class Kind>
  static std::string GetName(int) {
    return std::is_same_v<Kind, InMemory> ? "Memory" : "Sqlite";
  }
};
using Stores = testing::Types<InMemory, InSqlite>;
TYPED_TEST_SUITE(TransactionTest, Stores, StoreNames);

TYPED_TEST(TransactionTest, SetsLandTogetherAndReadsInsideSeeThem) {
  // The fixture is a template, so its members have to be reached through this->; the local
  // reference spares the lambdas from that.
  KeyValueStore& store = *this->store;
  store.transaction([&] {
    EXPECT_TRUE(store.isInTransaction());
    store.setStringForKey("kept", "new");
    store.setStringForKey("added", "1");
    EXPECT_EQ(store.find("kept"), "new");
    EXPECT_EQ(store.find("added"), "1");
  });
  EXPECT_FALSE(store.isInTransaction());
  // The values were already visible inside the transaction, so it takes a restart to show that
  // they were committed.
  this->restart();
  EXPECT_EQ(store.find("kept"), "new");
  EXPECT_EQ(store.find("added"), "1");
}

TYPED_TEST(TransactionTest, AThrowLandsNoneOfItsSetsAndTheStoreGoesOn) {
  KeyValueStore& store = *this->store;
  // The exception has to pass through transaction() to the caller after the sets are undone, not
  // be swallowed there.
  EXPECT_THROW(store.transaction([&] {
    store.setStringForKey("kept", "new");
    store.setStringForKey("added", "1");
    throw std::runtime_error("cut short");
  }),
               std::runtime_error);
  EXPECT_FALSE(store.isInTransaction());
  EXPECT_EQ(store.find("kept"), "old");
  EXPECT_EQ(store.find("added"), std::nullopt);
  // A rollback that left the old transaction open would show here: this set would join it and be
  // gone after the restart.
  store.transaction([&] { store.setStringForKey("after", "2"); });
  this->restart();
  EXPECT_EQ(store.find("kept"), "old");
  EXPECT_EQ(store.find("added"), std::nullopt);
  EXPECT_EQ(store.find("after"), "2");
}

TYPED_TEST(TransactionTest, ATransactionInsideAnotherLandsOrFallsWithIt) {
  KeyValueStore& store = *this->store;
  EXPECT_THROW(store.transaction([&] {
    store.setStringForKey("outer", "1");
    // The inner call returns normally, yet its set is still pending: it falls when the outer one
    // throws two lines later.
    store.transaction([&] { store.setStringForKey("inner", "1"); });
    EXPECT_TRUE(store.isInTransaction()) << "the inner one must not end the outer";
    throw std::runtime_error("after the inner one returned");
  }),
               std::runtime_error);
  EXPECT_EQ(store.find("outer"), std::nullopt);
  EXPECT_EQ(store.find("inner"), std::nullopt);

  store.transaction([&] {
    store.transaction([&] { store.setStringForKey("inner", "2"); });
    store.setStringForKey("outer", "2");
  });
  EXPECT_FALSE(store.isInTransaction());
  this->restart();
  EXPECT_EQ(store.find("inner"), "2");
  EXPECT_EQ(store.find("outer"), "2");
}

class SqliteTransactionTest : public testing::Test {
 protected:
  support::TemporaryFolder folder;
  engine::native::SqliteKeyValueStore store{folder.path()};
};

// The parent commits "old" and closes; a child process then opens the same folder, sets two values
// and is killed inside its transaction. Reopening must find the old state and report no problem
// with the file.
TEST_F(SqliteTransactionTest, AKillInsideATransactionKeepsNoneOfIt) {
  store.setStringForKey("kept", "old");
  store.close();  // the child opens its own connection
  std::string path = folder.path();
  ASSERT_TRUE(support::killWhenReady([&path](const std::function<void()>& ready) {
    engine::native::SqliteKeyValueStore own(path);
    own.transaction([&] {
      own.setStringForKey("kept", "new");
      own.setStringForKey("added", "1");
      ready();  // killed here, before the commit
    });
  }));
  store.reopen();
  EXPECT_EQ(store.find("kept"), "old");
  EXPECT_EQ(store.find("added"), std::nullopt);
  EXPECT_EQ(store.persistenceProblem(), "");
}

// Every write of SQLite's files fails as on a full disk while one lives.
class FullDisk {
 public:
  // A null name asks for SQLite's default VFS. It is shared by the whole process, so while this
  // object lives the failure hits every connection that uses it, not just the one under test.
  FullDisk() : vfs(sqlite3_vfs_find(nullptr)) {
    vfs->xSetSystemCall(vfs, "write", reinterpret_cast<sqlite3_syscall_ptr>(&fullWrite));
    vfs->xSetSystemCall(vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&fullPositionedWrite));
  }
  ~FullDisk() {
    // Passing null makes SQLite put its own system call back.
    vfs->xSetSystemCall(vfs, "write", nullptr);
    vfs->xSetSystemCall(vfs, "pwrite64", nullptr);
  }

 private:
  // Fails the way the real call does, with -1 and the cause in errno, so SQLite goes through its
  // usual handling of a full disk.
  static ssize_t fullWrite(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
  }
  static ssize_t fullPositionedWrite(int, const void*, size_t, off_t) {
    errno = ENOSPC;
    return -1;
  }
  sqlite3_vfs* vfs;
};

TEST_F(SqliteTransactionTest, ACommitTheDiskHasNoRoomForKeepsNoneOfItAndTheStoreGoesOn) {
  store.setStringForKey("kept", "old");
  std::vector<std::string> warnings;
  engine::setLogSink([&](engine::LogLevel level, const std::string&, const std::string& message) {
    if (level == engine::LogLevel::Warning) warnings.push_back(message);
  });
  {
    // Declared outside the lambda so that it lives on through the commit, which runs after the
    // lambda returns. The end of this block destroys it and lets writes through again.
    std::unique_ptr<FullDisk> full;
    store.transaction([&] {
      store.setStringForKey("kept", "new");
      store.setStringForKey("added", "1");
      full = std::make_unique<FullDisk>();  // the sets sit in memory until the commit
    });
  }
  // The sink refers to the local list of warnings, so it is removed before that list goes out of
  // scope.
  engine::setLogSink(nullptr);
  // The failed commit shows up as one warning; transaction() itself returns without throwing.
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_EQ(store.find("kept"), "old");
  EXPECT_EQ(store.find("added"), std::nullopt);
  // With writes working again, a plain set must succeed, which it could not do durably if the
  // failed transaction were still open.
  store.setStringForKey("after", "1");
  store.reopen();
  EXPECT_EQ(store.find("kept"), "old");
  EXPECT_EQ(store.find("added"), std::nullopt);
  EXPECT_EQ(store.find("after"), "1");
}

}  // namespace

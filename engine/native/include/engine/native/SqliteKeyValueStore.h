#pragma once
// The native hosts' key-value store: the SQLite database "store.db" in the
// data folder, table kv(key TEXT PRIMARY KEY, value TEXT NOT NULL).
//
// - Every set, and every transaction, is committed with a full sync before it
//   returns (rollback journal, synchronous=FULL); nothing is cached in memory.
//   A transaction is BEGIN IMMEDIATE ... COMMIT; one that cannot start, or in
//   which a read or a set fails, lands none of its sets.
// - The database is opened on first use; the folder is created then if it is
//   missing (0700, the files 0600). Only a file that SQLite finds is no
//   database or corrupt (SQLITE_NOTADB, SQLITE_CORRUPT, a failed quick_check)
//   is renamed aside to "store.db.damaged-<unix time>", with one warning in
//   the log under the tag "store", and a fresh, empty store takes its place.
//   Nothing is deleted.
// - A file that is there but cannot be written (read-only, another user's, a
//   read-only disk, a full disk, a stray store.db-journal folder, a database
//   of another program) is left exactly as it is. What can still be read
//   through SQLITE_OPEN_READONLY is loaded, and the game plays on with it in
//   memory; otherwise it starts empty in memory. Either way one warning goes
//   to the log and persistenceProblem() says that progress will not be saved
//   and why; problemKind() tells a host which words to show the player.
// - store.db and store.db-journal are never followed when they are symbolic
//   links: such a store is refused (in memory, nothing read or written).

#include <string>
#include <utility>
#include <vector>

#include "engine/storage/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine::native {

// Why a store keeps its values in memory only.
enum class StoreProblem {
  None,
  ReadOnly,        // the file, its folder or the disk cannot be written
  DiskFull,        // no room for the file or its journal
  SymbolicLink,    // store.db or its journal is a symbolic link
  Unreadable,      // the file cannot be opened or read, or is not this game's
  FolderUnusable,  // the data folder cannot be made or is not a folder
  InUse,           // another process holds the database locked
};

class SqliteKeyValueStore : public KeyValueStore {
 public:
  explicit SqliteKeyValueStore(std::string dataDirectory);
  ~SqliteKeyValueStore() override;

  // Full path of the database file.
  std::string databasePath() const;

  void setStringForKey(const std::string& key, const std::string& value) override;
  std::optional<std::string> find(const std::string& key) override;
  std::vector<std::pair<std::string, std::string>> entries() override;
  std::string persistenceProblem() const override { return problem; }
  // StoreProblem::None until an open has had to fall back to memory.
  StoreProblem problemKind() const { return kind; }
  void close() override;
  void reopen() override;

 protected:
  void beginBatch() override;
  void commitBatch() override;
  void rollbackBatch() override;

 private:
  enum class Opening { Writable, Damaged, NotWritable };
  struct OpenOutcome {
    Opening result;
    StoreProblem kind = StoreProblem::None;
    std::string why;  // for the log and persistenceProblem()
  };

  bool ensureOpen();
  OpenOutcome openWritable(const std::string& path);
  static OpenOutcome outcomeOf(int resultCode, const std::string& path);
  bool prepareStatements(std::string& whyNot);
  // Values live in memory from now on, starting with `saved`.
  void keepInMemory(StoreProblem why, const std::string& reason,
                    const std::vector<std::pair<std::string, std::string>>& saved, bool savedWereRead);
  // false, with the reason, when the file could not be renamed.
  bool setAsideDamagedFile(const std::string& path, const std::string& reason, std::string* whyNot);
  // A damaged database found after opening (corruption met by a query): move
  // it aside and start fresh, as at open.
  void recoverFromDamage(int resultCode);
  bool isDamage(int resultCode) const;
  bool runStatement(const char* sql, const char* what);
  // A read or set inside a transaction failed: the rest of it is dropped and
  // none of it lands.
  void breakBatch(int resultCode, const char* what);
  void endBatch(bool commit);

  std::string directory;
  sqlite3* database = nullptr;
  sqlite3_stmt* selectStatement = nullptr;
  sqlite3_stmt* upsertStatement = nullptr;
  sqlite3_stmt* listStatement = nullptr;
  bool inMemory = false;
  bool batchOpen = false;
  bool batchBroken = false;
  int damageInBatch = 0;  // a damage result met inside a transaction, dealt with at its end
  std::string problem;
  StoreProblem kind = StoreProblem::None;
};

}  // namespace engine::native

#pragma once
// The native hosts' key-value store: the SQLite database "store.db" in the
// data folder, table kv(key TEXT PRIMARY KEY, value TEXT NOT NULL).
//
// - Every set, and every transaction, is committed with a full sync before it
//   returns (rollback journal, synchronous=FULL); nothing is cached in memory.
// - The database is opened on first use; the folder is created then if it is
//   missing (0700, the files 0600). A file that fails its check (not a
//   database, truncated, garbage) is renamed aside to
//   "store.db.damaged-<unix time>", one warning goes to the log under the tag
//   "store", and a fresh, empty store takes its place. Nothing is deleted.
// - If not even a fresh file can be made, values live in memory for the rest
//   of the run, again with one warning, and persistenceProblem() says so.

#include <string>

#include "engine/storage/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine::native {

class SqliteKeyValueStore : public KeyValueStore {
 public:
  explicit SqliteKeyValueStore(std::string dataDirectory);
  ~SqliteKeyValueStore() override;

  const std::string& dataDirectory() const { return directory; }
  // Full path of the database file.
  std::string databasePath() const;

  void setStringForKey(const std::string& key, const std::string& value) override;
  std::optional<std::string> find(const std::string& key) override;
  std::vector<std::pair<std::string, std::string>> entries() override;
  std::string persistenceProblem() const override { return problem; }
  void close() override;
  void reopen() override;

 protected:
  void beginBatch() override;
  void commitBatch() override;
  void rollbackBatch() override;

 private:
  bool ensureOpen();
  bool openFile(const std::string& path, std::string& whyNot);
  bool prepareStatements(std::string& whyNot);
  void openInMemory(const std::string& why);
  void setAsideDamagedFile(const std::string& path, const std::string& reason);
  // A damaged database found after opening (corruption met by a query): move
  // it aside and start fresh, as at open.
  void recoverFromDamage(int resultCode);
  bool isDamage(int resultCode) const;
  bool runStatement(const char* sql, const char* what);

  std::string directory;
  sqlite3* database = nullptr;
  sqlite3_stmt* selectStatement = nullptr;
  sqlite3_stmt* upsertStatement = nullptr;
  sqlite3_stmt* listStatement = nullptr;
  bool inMemory = false;
  bool batchOpen = false;
  std::string problem;
};

}  // namespace engine::native

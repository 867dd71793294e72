#pragma once
// The persistent key-value store: text values under text keys, kept in the
// SQLite database "store.db" of the data directory, table
// kv(key TEXT PRIMARY KEY, value TEXT NOT NULL).
//
// - Every set is committed (synchronous=FULL) before it returns: a process
//   killed right after a set keeps the value. Nothing is cached in memory.
// - The database is opened on first use. One that cannot be opened or fails
//   its check (not a database, truncated, garbage) is renamed aside to
//   "store.db.damaged-<unix time>", one warning goes to the log under the tag
//   "store", and a fresh, empty store takes its place. The old file is kept for
//   whoever wants to look at it; nothing is ever deleted.
// - If not even a fresh file can be made (say the directory is read-only), the
//   store lives in memory for the rest of the run, again with one warning.
// - Main thread only; no locking.

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
 public:
  static KeyValueStore& shared();

  // Where store.db lives. Default: $XDG_DATA_HOME/starfall, else
  // ~/.local/share/starfall. The directory is created on first use with mode
  // 0700 and the database files with 0600. Changing it closes the open store;
  // the next call opens the one in the new directory.
  static void setDataDirectory(std::string directory);
  static std::string dataDirectory();
  // Full path of the database file in the current data directory.
  static std::string databasePath();

  // The stored text, or defaultValue when the key is missing. Writes nothing.
  std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
  void setStringForKey(const std::string& key, const std::string& value);

  // Booleans are stored as "true" / "false"; any other stored text reads as
  // defaultValue, as does a missing key. Reading writes nothing.
  bool getBoolForKey(const std::string& key, bool defaultValue);
  void setBoolForKey(const std::string& key, bool value);

  // The raw stored text, or nothing when the key is missing. For dumps and
  // tests: it never writes.
  std::optional<std::string> find(const std::string& key);
  // Every entry, ordered by key.
  std::vector<std::pair<std::string, std::string>> entries();

  // Closes the database; the next call opens it again. close() then reopen()
  // is what a restart of the game looks like to the store.
  void close();
  void reopen();

  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

 private:
  KeyValueStore() = default;
  ~KeyValueStore();

  bool ensureOpen();
  bool openFile(const std::string& path, std::string& whyNot);
  bool prepareStatements(std::string& whyNot);
  void openInMemory();
  void setAsideDamagedFile(const std::string& path, const std::string& reason);
  // A damaged database found after opening (corruption met by a query): move
  // it aside and start fresh, as at open.
  void recoverFromDamage(int resultCode);
  bool isDamage(int resultCode) const;

  sqlite3* database = nullptr;
  sqlite3_stmt* selectStatement = nullptr;
  sqlite3_stmt* upsertStatement = nullptr;
  sqlite3_stmt* listStatement = nullptr;
  bool inMemory = false;
};

}  // namespace engine

#include "engine/native/SqliteKeyValueStore.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/native/DataDirectory.h"

namespace engine::native {
namespace {

constexpr const char* logTag = "store";
constexpr const char* fileName = "store.db";
// A second process holding a write lock (a second copy of the game) gets this
// long to finish before a call gives up.
constexpr int busyTimeoutMilliseconds = 2000;

bool pathExists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// SQLite gives its journal the mode of the database file, so creating the
// file ourselves is enough to keep every file of the store at 0600.
bool createPrivateFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);
  ::close(fd);
  return true;
}

bool execute(sqlite3* database, const char* sql, std::string& whyNot) {
  char* message = nullptr;
  if (sqlite3_exec(database, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  whyNot = message ? message : sqlite3_errmsg(database);
  sqlite3_free(message);
  return false;
}

// quick_check reads every page, so a truncated or overwritten file shows up
// here rather than on some later write.
bool passesQuickCheck(sqlite3* database, std::string& whyNot) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(database, "PRAGMA quick_check(1)", -1, &statement, nullptr) != SQLITE_OK) {
    whyNot = sqlite3_errmsg(database);
    return false;
  }
  int result = sqlite3_step(statement);
  bool ok = false;
  if (result == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    ok = text && std::strcmp(reinterpret_cast<const char*>(text), "ok") == 0;
    if (!ok) whyNot = text ? reinterpret_cast<const char*>(text) : "integrity check failed";
  } else {
    whyNot = sqlite3_errmsg(database);
  }
  sqlite3_finalize(statement);
  return ok;
}

std::string columnText(sqlite3_stmt* statement, int column) {
  const auto* text = static_cast<const char*>(sqlite3_column_blob(statement, column));
  int bytes = sqlite3_column_bytes(statement, column);
  return text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
}

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

}  // namespace

SqliteKeyValueStore::SqliteKeyValueStore(std::string dataDirectory) : directory(std::move(dataDirectory)) {}

SqliteKeyValueStore::~SqliteKeyValueStore() { close(); }

std::string SqliteKeyValueStore::databasePath() const { return directory + "/" + fileName; }

void SqliteKeyValueStore::close() {
  for (sqlite3_stmt** statement : {&selectStatement, &upsertStatement, &listStatement}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
  if (database) sqlite3_close(database);  // an open batch is rolled back, as a kill would
  database = nullptr;
  inMemory = false;
  batchOpen = false;
}

void SqliteKeyValueStore::reopen() {
  close();
  ensureOpen();
}

bool SqliteKeyValueStore::ensureOpen() {
  if (database) return true;
  std::string whyNoFolder;
  if (!prepareDataDirectory(directory, &whyNoFolder)) {
    log(LogLevel::Warning, logTag, "cannot use the data folder (%s); values are kept in memory for this run",
        whyNoFolder.c_str());
    openInMemory(whyNoFolder);
    return database != nullptr;
  }
  std::string path = databasePath();
  std::string whyNot;
  if (openFile(path, whyNot)) return true;
  if (sqlite3_errcode(database) == SQLITE_BUSY || sqlite3_errcode(database) == SQLITE_LOCKED) {
    // Locked is not damaged: leave the file alone.
    log(LogLevel::Warning, logTag, "%s is in use by another process (%s); values are kept in memory for this run",
        path.c_str(), whyNot.c_str());
    close();
    openInMemory(path + " is in use by another process");
    return database != nullptr;
  }
  close();
  setAsideDamagedFile(path, whyNot);
  std::string whyNotAgain;
  if (openFile(path, whyNotAgain)) return true;
  close();
  log(LogLevel::Warning, logTag, "cannot create a fresh %s (%s); values are kept in memory for this run", path.c_str(),
      whyNotAgain.c_str());
  openInMemory(whyNotAgain);
  return database != nullptr;
}

bool SqliteKeyValueStore::openFile(const std::string& path, std::string& whyNot) {
  if (!createPrivateFile(path)) {
    whyNot = std::strerror(errno);
    return false;
  }
  if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    whyNot = database ? sqlite3_errmsg(database) : "out of memory";
    return false;
  }
  sqlite3_extended_result_codes(database, 0);
  sqlite3_busy_timeout(database, busyTimeoutMilliseconds);
  // Rollback journal with a full sync at every commit: a returned set is on
  // disk, and a half-written one is rolled back at the next open.
  return execute(database, "PRAGMA journal_mode=DELETE", whyNot) &&
         execute(database, "PRAGMA synchronous=FULL", whyNot) && passesQuickCheck(database, whyNot) &&
         execute(database, "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT NOT NULL)", whyNot) &&
         prepareStatements(whyNot);
}

bool SqliteKeyValueStore::prepareStatements(std::string& whyNot) {
  const struct {
    sqlite3_stmt** statement;
    const char* sql;
  } statements[] = {
      {&selectStatement, "SELECT value FROM kv WHERE key = ?1"},
      {&upsertStatement, "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
      {&listStatement, "SELECT key, value FROM kv ORDER BY key"},
  };
  for (const auto& entry : statements) {
    if (sqlite3_prepare_v3(database, entry.sql, -1, SQLITE_PREPARE_PERSISTENT, entry.statement, nullptr) != SQLITE_OK) {
      whyNot = sqlite3_errmsg(database);
      return false;
    }
  }
  return true;
}

void SqliteKeyValueStore::openInMemory(const std::string& why) {
  problem = "progress will not be saved: " + why;
  std::string whyNot;
  if (sqlite3_open(":memory:", &database) == SQLITE_OK &&
      execute(database, "CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT NOT NULL)", whyNot) &&
      prepareStatements(whyNot)) {
    inMemory = true;
    return;
  }
  close();  // every call then answers with its default
}

void SqliteKeyValueStore::setAsideDamagedFile(const std::string& path, const std::string& reason) {
  std::string aside = path + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  for (int attempt = 1; pathExists(aside); ++attempt)
    aside = path + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr))) + "-" +
            std::to_string(attempt);
  if (::rename(path.c_str(), aside.c_str()) != 0) {
    log(LogLevel::Warning, logTag, "%s is damaged (%s) and could not be moved aside (%s)", path.c_str(),
        reason.c_str(), std::strerror(errno));
    return;
  }
  // A journal left beside the damaged file belongs to it, not to the fresh one.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    std::string companion = path + suffix;
    if (pathExists(companion)) ::rename(companion.c_str(), (aside + suffix).c_str());
  }
  log(LogLevel::Warning, logTag, "%s is damaged (%s); moved it aside to %s and started an empty store", path.c_str(),
      reason.c_str(), aside.c_str());
}

bool SqliteKeyValueStore::isDamage(int resultCode) const {
  return !inMemory && (resultCode == SQLITE_CORRUPT || resultCode == SQLITE_NOTADB);
}

void SqliteKeyValueStore::recoverFromDamage(int resultCode) {
  std::string reason = sqlite3_errstr(resultCode);
  close();
  setAsideDamagedFile(databasePath(), reason);
  ensureOpen();
}

std::optional<std::string> SqliteKeyValueStore::find(const std::string& key) {
  for (int attempt = 0; attempt < 2 && ensureOpen(); ++attempt) {
    bindText(selectStatement, 1, key);
    int result = sqlite3_step(selectStatement);
    std::optional<std::string> value;
    if (result == SQLITE_ROW) value = columnText(selectStatement, 0);
    sqlite3_reset(selectStatement);
    sqlite3_clear_bindings(selectStatement);
    if (result == SQLITE_ROW || result == SQLITE_DONE) return value;
    if (!isDamage(result)) {
      log(LogLevel::Warning, logTag, "read failed: %s", sqlite3_errstr(result));
      return std::nullopt;
    }
    recoverFromDamage(result);
  }
  return std::nullopt;
}

void SqliteKeyValueStore::setStringForKey(const std::string& key, const std::string& value) {
  for (int attempt = 0; attempt < 2 && ensureOpen(); ++attempt) {
    bindText(upsertStatement, 1, key);
    bindText(upsertStatement, 2, value);
    int result = sqlite3_step(upsertStatement);
    sqlite3_reset(upsertStatement);
    sqlite3_clear_bindings(upsertStatement);
    if (result == SQLITE_DONE) return;
    if (!isDamage(result)) {
      log(LogLevel::Warning, logTag, "write failed: %s", sqlite3_errstr(result));
      return;
    }
    recoverFromDamage(result);
  }
}

std::vector<std::pair<std::string, std::string>> SqliteKeyValueStore::entries() {
  std::vector<std::pair<std::string, std::string>> all;
  if (!ensureOpen()) return all;
  int result;
  while ((result = sqlite3_step(listStatement)) == SQLITE_ROW)
    all.emplace_back(columnText(listStatement, 0), columnText(listStatement, 1));
  sqlite3_reset(listStatement);
  if (result != SQLITE_DONE) log(LogLevel::Warning, logTag, "listing failed: %s", sqlite3_errstr(result));
  return all;
}

bool SqliteKeyValueStore::runStatement(const char* sql, const char* what) {
  std::string whyNot;
  if (execute(database, sql, whyNot)) return true;
  log(LogLevel::Warning, logTag, "%s failed: %s", what, whyNot.c_str());
  return false;
}

void SqliteKeyValueStore::beginBatch() {
  // IMMEDIATE takes the write lock now, so the batch cannot fail half-way for
  // want of it.
  batchOpen = ensureOpen() && runStatement("BEGIN IMMEDIATE", "starting a transaction");
}

void SqliteKeyValueStore::commitBatch() {
  if (!batchOpen || !database) return;
  batchOpen = false;
  if (!runStatement("COMMIT", "committing a transaction")) runStatement("ROLLBACK", "rolling back a transaction");
}

void SqliteKeyValueStore::rollbackBatch() {
  if (!batchOpen || !database) return;
  batchOpen = false;
  runStatement("ROLLBACK", "rolling back a transaction");
}

}  // namespace engine::native

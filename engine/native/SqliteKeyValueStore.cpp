#include "engine/native/SqliteKeyValueStore.h"

#include <cerrno>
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

bool isSymbolicLink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// SQLite gives its journal the mode of the database file, so creating the
// file ourselves is enough to keep every file of the store at 0600. 0, or the
// errno of the failure (EEXIST when it is already there).
int createPrivateFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  ::fchmod(fd, 0600);
  ::close(fd);
  return 0;
}

// A store made before its files were kept private loses what others may do
// with it, once it is known to be in use; the owner's own bits stay.
void keepFilePrivate(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && (info.st_mode & 077) != 0) ::fchmod(fd, info.st_mode & 0600);
  ::close(fd);
}

StoreProblem problemOfErrno(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT: return StoreProblem::DiskFull;
    case EROFS:
    case EACCES:
    case EPERM: return StoreProblem::ReadOnly;
    case ELOOP: return StoreProblem::SymbolicLink;
    default: return StoreProblem::Unreadable;
  }
}

StoreProblem problemOfResult(int resultCode) {
  if (resultCode == SQLITE_CANTOPEN_SYMLINK) return StoreProblem::SymbolicLink;
  switch (resultCode & 0xff) {
    case SQLITE_READONLY: return StoreProblem::ReadOnly;
    case SQLITE_FULL: return StoreProblem::DiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return StoreProblem::InUse;
    default: return StoreProblem::Unreadable;
  }
}

bool isDamageResult(int resultCode) {
  int primary = resultCode & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool execute(sqlite3* database, const char* sql, std::string& whyNot) {
  char* message = nullptr;
  if (sqlite3_exec(database, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  whyNot = message ? message : sqlite3_errmsg(database);
  sqlite3_free(message);
  return false;
}

// quick_check reads every page, so a truncated or overwritten file shows up
// here rather than on some later write. SQLITE_OK, SQLITE_CORRUPT when the
// check finds damage, or the result code that kept it from running.
int runQuickCheck(sqlite3* database, std::string& whyNot) {
  sqlite3_stmt* statement = nullptr;
  int result = sqlite3_prepare_v2(database, "PRAGMA quick_check(1)", -1, &statement, nullptr);
  if (result != SQLITE_OK) {
    whyNot = sqlite3_errmsg(database);
    return sqlite3_extended_errcode(database);
  }
  result = sqlite3_step(statement);
  if (result == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    if (text && std::strcmp(reinterpret_cast<const char*>(text), "ok") == 0) {
      result = SQLITE_OK;
    } else {
      whyNot = text ? reinterpret_cast<const char*>(text) : "integrity check failed";
      result = SQLITE_CORRUPT;
    }
  } else {
    whyNot = sqlite3_errmsg(database);
    result = sqlite3_extended_errcode(database);
  }
  sqlite3_finalize(statement);
  return result;
}

std::string columnText(sqlite3_stmt* statement, int column) {
  const auto* text = static_cast<const char*>(sqlite3_column_blob(statement, column));
  int bytes = sqlite3_column_bytes(statement, column);
  return text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
}

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Tables, but none named kv: the file is some other program's database,
// which the store must not write into.
bool holdsOtherTables(sqlite3* database) {
  sqlite3_stmt* statement = nullptr;
  bool other = false;
  const char* sql = "SELECT count(*), coalesce(sum(name = 'kv'), 0) FROM sqlite_master WHERE type = 'table'";
  if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    other = sqlite3_column_int(statement, 0) > 0 && sqlite3_column_int(statement, 1) == 0;
  }
  sqlite3_finalize(statement);
  return other;
}

// Every entry of the file, read through a connection that cannot write.
bool readWithoutWriting(const std::string& path, std::vector<std::pair<std::string, std::string>>& entries) {
  sqlite3* reader = nullptr;
  bool read = false;
  if (sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(reader, "SELECT key, value FROM kv ORDER BY key", -1, &statement, nullptr) == SQLITE_OK) {
      int result;
      while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        entries.emplace_back(columnText(statement, 0), columnText(statement, 1));
      }
      read = result == SQLITE_DONE;
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(reader);
  if (!read) entries.clear();
  return read;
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
  if (database) sqlite3_close(database);  // an open transaction is rolled back, as a kill would
  database = nullptr;
  inMemory = false;
  // Sets after this would reach a new connection outside the transaction.
  if (batchOpen) batchBroken = true;
}

void SqliteKeyValueStore::reopen() {
  close();
  ensureOpen();
}

bool SqliteKeyValueStore::ensureOpen() {
  if (database) return true;
  std::string whyNoFolder;
  if (!prepareDataDirectory(directory, &whyNoFolder)) {
    keepInMemory(StoreProblem::FolderUnusable, "cannot use the data folder (" + whyNoFolder + ")", {}, false);
    return database != nullptr;
  }
  std::string path = databasePath();
  OpenOutcome outcome = openWritable(path);
  if (outcome.result == Opening::Damaged) {
    close();
    std::string whyNotAside;
    if (setAsideDamagedFile(path, outcome.why, &whyNotAside)) {
      outcome = openWritable(path);
    } else {
      outcome = {Opening::NotWritable, StoreProblem::Unreadable,
                 path + " is damaged (" + outcome.why + ") and cannot be moved aside (" + whyNotAside + ")"};
    }
  }
  if (outcome.result == Opening::Writable) return true;
  close();
  if (outcome.result == Opening::Damaged) {
    outcome = {Opening::NotWritable, StoreProblem::Unreadable,
               "a fresh " + path + " is damaged too (" + outcome.why + ")"};
  }
  std::vector<std::pair<std::string, std::string>> saved;
  // A link is not followed even to read; a file that is not there holds nothing.
  bool read = outcome.kind != StoreProblem::SymbolicLink && !isSymbolicLink(path) && pathExists(path) &&
              readWithoutWriting(path, saved);
  keepInMemory(outcome.kind, outcome.why, saved, read);
  return database != nullptr;
}

SqliteKeyValueStore::OpenOutcome SqliteKeyValueStore::outcomeOf(int resultCode, const std::string& path) {
  std::string message = sqlite3_errstr(resultCode);
  if (isDamageResult(resultCode)) return {Opening::Damaged, StoreProblem::None, message};
  StoreProblem problemKind = problemOfResult(resultCode);
  std::string what = problemKind == StoreProblem::Unreadable ? " cannot be used (" : " cannot be written (";
  return {Opening::NotWritable, problemKind, path + what + message + ")"};
}

SqliteKeyValueStore::OpenOutcome SqliteKeyValueStore::openWritable(const std::string& path) {
  for (const std::string& file : {path, path + "-journal"}) {
    if (isSymbolicLink(file)) {
      return {Opening::NotWritable, StoreProblem::SymbolicLink, file + " is a symbolic link, which is not followed"};
    }
  }
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return {Opening::NotWritable, StoreProblem::Unreadable, path + " is not a file"};
  } else if (int error = createPrivateFile(path); error != 0 && error != EEXIST) {
    return {Opening::NotWritable, problemOfErrno(error), "cannot create " + path + " (" + std::strerror(error) + ")"};
  }
  int result = sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (result != SQLITE_OK) return outcomeOf(database ? sqlite3_extended_errcode(database) : result, path);
  sqlite3_extended_result_codes(database, 0);
  sqlite3_busy_timeout(database, busyTimeoutMilliseconds);
  // SQLite opens a file it may not write read-only, without saying so.
  bool readOnly = sqlite3_db_readonly(database, "main") == 1;
  auto step = [this](const char* sql) {
    return sqlite3_exec(database, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? SQLITE_OK
                                                                               : sqlite3_extended_errcode(database);
  };
  // Rollback journal with a full sync at every commit: a returned set is on
  // disk, and a half-written one is rolled back at the next open.
  for (const char* sql : {"PRAGMA journal_mode=DELETE", "PRAGMA synchronous=FULL"}) {
    if (readOnly) break;
    if (int failed = step(sql)) return outcomeOf(failed, path);
  }
  std::string whyNot;
  if (int failed = runQuickCheck(database, whyNot)) {
    if (isDamageResult(failed)) return {Opening::Damaged, StoreProblem::None, whyNot};
    return outcomeOf(failed, path);
  }
  if (readOnly) return {Opening::NotWritable, StoreProblem::ReadOnly, path + " is read-only"};
  if (holdsOtherTables(database)) {
    return {Opening::NotWritable, StoreProblem::Unreadable, path + " is a database of another program"};
  }
  if (int failed = step("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT NOT NULL)")) {
    return outcomeOf(failed, path);
  }
  // A writable file in a folder that takes no journal, or on a full disk,
  // only shows when something is written: write a page and take it back.
  if (int failed = step("BEGIN IMMEDIATE")) return outcomeOf(failed, path);
  int probe = step("PRAGMA user_version=0");
  step("ROLLBACK");
  if (probe != SQLITE_OK) return outcomeOf(probe, path);
  if (!prepareStatements(whyNot)) {
    return {Opening::NotWritable, StoreProblem::Unreadable, path + " is not a store of this game (" + whyNot + ")"};
  }
  keepFilePrivate(path);
  return {Opening::Writable, StoreProblem::None, ""};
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

void SqliteKeyValueStore::keepInMemory(StoreProblem why, const std::string& reason,
                                       const std::vector<std::pair<std::string, std::string>>& saved,
                                       bool savedWereRead) {
  kind = why;
  problem = "progress will not be saved: " + reason;
  if (savedWereRead) {
    log(LogLevel::Warning, logTag,
        "%s; the file is left as it is and the %zu values read from it are kept in memory for this run",
        problem.c_str(), saved.size());
  } else {
    log(LogLevel::Warning, logTag, "%s; the file is left as it is and values are kept in memory for this run",
        problem.c_str());
  }
  std::string whyNot;
  if (sqlite3_open(":memory:", &database) == SQLITE_OK &&
      execute(database, "CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT NOT NULL)", whyNot) &&
      prepareStatements(whyNot)) {
    inMemory = true;
    for (const auto& [key, value] : saved) {
      bindText(upsertStatement, 1, key);
      bindText(upsertStatement, 2, value);
      sqlite3_step(upsertStatement);
      sqlite3_reset(upsertStatement);
    }
    sqlite3_clear_bindings(upsertStatement);
    return;
  }
  close();  // every call then answers with its default
}

bool SqliteKeyValueStore::setAsideDamagedFile(const std::string& path, const std::string& reason,
                                              std::string* whyNot) {
  std::string aside = path + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  for (int attempt = 1; pathExists(aside); ++attempt)
    aside = path + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr))) + "-" +
            std::to_string(attempt);
  if (::rename(path.c_str(), aside.c_str()) != 0) {
    *whyNot = std::strerror(errno);
    return false;
  }
  // A journal left beside the damaged file belongs to it, not to the fresh one.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    std::string companion = path + suffix;
    if (pathExists(companion)) ::rename(companion.c_str(), (aside + suffix).c_str());
  }
  log(LogLevel::Warning, logTag, "%s is damaged (%s); moved it aside to %s and started an empty store", path.c_str(),
      reason.c_str(), aside.c_str());
  return true;
}

bool SqliteKeyValueStore::isDamage(int resultCode) const { return !inMemory && isDamageResult(resultCode); }

void SqliteKeyValueStore::recoverFromDamage(int resultCode) {
  std::string reason = sqlite3_errstr(resultCode);
  close();
  std::string whyNot;
  if (!setAsideDamagedFile(databasePath(), reason, &whyNot)) {
    keepInMemory(StoreProblem::Unreadable,
                 databasePath() + " is damaged (" + reason + ") and cannot be moved aside (" + whyNot + ")", {}, false);
    return;
  }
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
    // A default read in place of a value would be written back, computed on.
    if (batchOpen) {
      breakBatch(result, "a read");
      return std::nullopt;
    }
    if (!isDamage(result)) {
      log(LogLevel::Warning, logTag, "read failed: %s", sqlite3_errstr(result));
      return std::nullopt;
    }
    recoverFromDamage(result);
  }
  return std::nullopt;
}

void SqliteKeyValueStore::setStringForKey(const std::string& key, const std::string& value) {
  if (batchOpen && batchBroken) return;
  for (int attempt = 0; attempt < 2 && ensureOpen(); ++attempt) {
    bindText(upsertStatement, 1, key);
    bindText(upsertStatement, 2, value);
    int result = sqlite3_step(upsertStatement);
    sqlite3_reset(upsertStatement);
    sqlite3_clear_bindings(upsertStatement);
    if (result == SQLITE_DONE) return;
    if (batchOpen) {
      breakBatch(result, "a write");
      return;
    }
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

void SqliteKeyValueStore::breakBatch(int resultCode, const char* what) {
  if (isDamage(resultCode)) damageInBatch = resultCode;
  if (batchBroken) return;
  batchBroken = true;
  log(LogLevel::Warning, logTag, "%s in a transaction failed (%s); none of its changes are saved", what,
      sqlite3_errstr(resultCode));
}

void SqliteKeyValueStore::beginBatch() {
  bool open = ensureOpen();  // before the batch: falling back to memory closes the file
  batchOpen = true;
  batchBroken = !open;
  damageInBatch = 0;
  if (!open) return;
  // IMMEDIATE takes the write lock now, so the batch cannot fail half-way for
  // want of it.
  if (sqlite3_exec(database, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    breakBatch(sqlite3_errcode(database), "starting");
  }
}

void SqliteKeyValueStore::endBatch(bool commit) {
  batchOpen = false;
  if (database && commit && !batchBroken) {
    if (sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return;
    log(LogLevel::Warning, logTag, "committing a transaction failed (%s); none of its changes are saved",
        sqlite3_errmsg(database));
  }
  // A failed statement may have ended the transaction already.
  if (database && !sqlite3_get_autocommit(database)) runStatement("ROLLBACK", "rolling back a transaction");
  batchBroken = false;
  if (int damage = std::exchange(damageInBatch, 0)) recoverFromDamage(damage);
}

void SqliteKeyValueStore::commitBatch() { endBatch(true); }

void SqliteKeyValueStore::rollbackBatch() { endBatch(false); }

}  // namespace engine::native

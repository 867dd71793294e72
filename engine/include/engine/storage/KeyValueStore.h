#pragma once
// The persistent key-value store: text values under text keys. The profile
// keeps the player's progress here, so every implementation makes the same
// promises:
//
// - A set is durable before it returns: a process killed right after it keeps
//   the value. Reads never write.
// - transaction() groups sets so that they land together or not at all.
// - Bad storage never crashes the game: an implementation that cannot keep
//   values says why in persistenceProblem() and carries on in memory.
//
// The process has one shared store, installed by the host the way the audio
// engine is (the desktop's SQLite file, the browser's localStorage). Until a
// host installs one it is a MemoryKeyValueStore. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;

  static KeyValueStore& shared();
  // Installs the process's store; nullptr puts a fresh MemoryKeyValueStore back.
  static void setShared(std::unique_ptr<KeyValueStore> store);
  // Hands the installed store over (a fresh MemoryKeyValueStore takes its
  // place), so a test can put it back after using one of its own.
  static std::unique_ptr<KeyValueStore> takeShared();

  // The stored text, or defaultValue when the key is missing. Writes nothing.
  std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
  virtual void setStringForKey(const std::string& key, const std::string& value) = 0;

  // Booleans are stored as "true" / "false"; any other stored text reads as
  // defaultValue, as does a missing key. Reading writes nothing.
  bool getBoolForKey(const std::string& key, bool defaultValue);
  void setBoolForKey(const std::string& key, bool value);

  // The raw stored text, or nothing when the key is missing. It never writes.
  virtual std::optional<std::string> find(const std::string& key) = 0;
  // Every entry, ordered by key.
  virtual std::vector<std::pair<std::string, std::string>> entries() = 0;

  // Runs `writes`; the sets made inside land together or not at all, and are
  // durable before this returns. If `writes` throws, none of them land; nor
  // do they when the store cannot keep one of them (a failed set or read, a
  // process killed half-way). Reads inside see the sets made so far. A
  // transaction started inside another joins it: the outermost one commits,
  // so an inner one whose throw the outer writes catch is not undone.
  void transaction(const std::function<void()>& writes);
  bool isInTransaction() const { return transactionDepth > 0; }

  // Why values set now will not outlive this run (the file is read-only, or
  // the store fell back to memory), in words a player can be shown; empty
  // when they will.
  virtual std::string persistenceProblem() const { return ""; }

  // Lets go of the underlying storage; the next call takes it up again.
  // close() then reopen() is what a restart of the game looks like to the store.
  virtual void close() {}
  virtual void reopen() {}

  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

 protected:
  KeyValueStore() = default;
  // The outermost transaction's bounds. commitBatch() makes every set since
  // beginBatch() durable at once; rollbackBatch() (when the writes threw)
  // forgets them.
  virtual void beginBatch() = 0;
  virtual void commitBatch() = 0;
  virtual void rollbackBatch() = 0;

 private:
  int transactionDepth = 0;
};

// Keeps values for the life of the process only: the store before a host
// installs one, and a test double.
class MemoryKeyValueStore : public KeyValueStore {
 public:
  void setStringForKey(const std::string& key, const std::string& value) override;
  std::optional<std::string> find(const std::string& key) override;
  std::vector<std::pair<std::string, std::string>> entries() override;

 protected:
  void beginBatch() override;
  void commitBatch() override;
  void rollbackBatch() override;

 private:
  std::map<std::string, std::string> values;
  std::map<std::string, std::string> valuesBeforeBatch;
};

}  // namespace engine

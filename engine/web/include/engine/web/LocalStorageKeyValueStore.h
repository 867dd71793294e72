#pragma once
// The browser's key-value store: window.localStorage, which keeps a write
// through a reload and a browser restart (the IndexedDB file system lost the
// last write of a page reloaded right after it).
//
// - One localStorage entry per key, holding the value exactly as the desktop
//   store does; a set is in localStorage before it returns.
// - A transaction is written as one journal entry (kJournalKey, a JSON object
//   of the pending sets) in a single setItem, then applied, then the journal is
//   removed. A page closed halfway leaves the journal, which the next start
//   applies before anything is read: the batch lands whole or not at all.
// - Where localStorage is unusable (private modes, disabled storage, a full
//   quota) the values live in memory for the rest of the run and
//   persistenceProblem() says so, in words for the player.

#include <map>
#include <string>

#include "engine/storage/KeyValueStore.h"

namespace engine::web {

class LocalStorageKeyValueStore : public KeyValueStore {
 public:
  // A key no stored name can be: the game's names are Base64 and plain words.
  static constexpr const char* kJournalKey = "starfall.journal";

  // Applies a journal left by an interrupted transaction.
  LocalStorageKeyValueStore();

  void setStringForKey(const std::string& key, const std::string& value) override;
  std::optional<std::string> find(const std::string& key) override;
  // Every entry but the journal, ordered by key.
  std::vector<std::pair<std::string, std::string>> entries() override;
  std::string persistenceProblem() const override { return problem; }

 protected:
  void beginBatch() override;
  void commitBatch() override;
  void rollbackBatch() override;

 private:
  void replayJournal();
  // Moves to memory for good, taking along what storage still gives.
  void fallBackToMemory();
  std::optional<std::string> stored(const std::string& key);

  bool inMemory = false;
  std::map<std::string, std::string> memory;   // every value, once in memory
  bool batchOpen = false;
  std::map<std::string, std::string> pending;  // sets of the open transaction
  std::string problem;
};

}  // namespace engine::web

/*
 * Stores strings in the browser's localStorage and moves to a map in memory once the browser
 * refuses, for the rest of the object's life. Writes made during a batch wait in pending, where
 * reads see them first. commitBatch() stores the whole batch under one journal key before touching
 * the real keys, so the constructor of a later visit can finish a commit that was cut short.
 */
#include "engine/web/LocalStorageKeyValueStore.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "WebPage.h"
#include "engine/base/Log.h"

namespace engine::web {
namespace {

// Shown to the player once; the store cannot know more than that the browser refused.
constexpr const char* kNotKept = "浏览器不允许保存，进度不会保留";
constexpr const char* kProbeKey = "starfall.probe";

// The numbers are the codes web_storage_get() writes through its int pointer; they are cast
// straight to this type, so they must stay in step with it.
enum class Status { Found = 0, Missing = 1, Unusable = 2 };

struct Read {
  Status status = Status::Unusable;
  std::string value;
};

Read storageGet(const std::string& key) {
  int status = static_cast<int>(Status::Unusable);
  char* value = web_storage_get(key.c_str(), &status);
  Read read;
  read.status = static_cast<Status>(status);
  if (value) {
    read.value = value;
    std::free(value);
  }
  return read;
}

bool storageSet(const std::string& key, const std::string& value) {
  return web_storage_set(key.c_str(), value.c_str()) != 0;
}

// No value means the list could not be had. Text that is not a JSON array gives an empty list
// instead, since parsing here does not throw.
std::optional<std::vector<std::string>> storageKeys() {
  char* text = web_storage_keys();
  if (!text) return std::nullopt;
  nlohmann::json keys = nlohmann::json::parse(text, nullptr, false);
  std::free(text);
  std::vector<std::string> out;
  if (keys.is_array()) {
    for (const auto& key : keys)
      if (key.is_string()) out.push_back(key.get<std::string>());
  }
  return out;
}

}  // namespace

LocalStorageKeyValueStore::LocalStorageKeyValueStore() {
  // Some browsers read fine and refuse every write (a full quota, some
  // private modes): find out now, not at the first saved score.
  if (!storageSet(kProbeKey, "1") || web_storage_remove(kProbeKey) == 0) {
    fallBackToMemory();
    return;
  }
  replayJournal();
}

void LocalStorageKeyValueStore::replayJournal() {
  Read journal = storageGet(kJournalKey);
  if (journal.status == Status::Unusable) fallBackToMemory();
  if (journal.status != Status::Found) return;
  // The journal went in with one setItem, so it is whole or absent; anything
  // else was not written by this store and carries nothing to apply.
  nlohmann::json sets = nlohmann::json::parse(journal.value, nullptr, false);
  if (!sets.is_object()) {
    log(LogLevel::Warning, "store", "ignoring a damaged transaction journal in localStorage");
  } else {
    log(LogLevel::Info, "store", "completing a transaction the last visit left halfway");
    for (const auto& [key, value] : sets.items()) {
      if (value.is_string()) setStringForKey(key, value.get<std::string>());
    }
  }
  // Removed last, so a visit that ends during the replay just starts it again; setting the same
  // values twice does no harm. If a write failed on the way, the journal stays for a later visit.
  if (!inMemory) web_storage_remove(kJournalKey);
}

void LocalStorageKeyValueStore::fallBackToMemory() {
  // A second call must not copy again: older stored values would overwrite newer ones in memory.
  if (inMemory) return;
  inMemory = true;
  problem = kNotKept;
  log(LogLevel::Warning, "store", "localStorage is not usable; progress is kept for this visit only");
  if (auto keys = storageKeys()) {
    for (const std::string& key : *keys) {
      if (key == kJournalKey || key == kProbeKey) continue;
      Read read = storageGet(key);
      if (read.status == Status::Found) memory[key] = read.value;
    }
  }
}

// Missing is a real answer, while Unusable switches to memory and looks the key up there.
std::optional<std::string> LocalStorageKeyValueStore::stored(const std::string& key) {
  if (!inMemory) {
    Read read = storageGet(key);
    if (read.status == Status::Found) return read.value;
    if (read.status == Status::Missing) return std::nullopt;
    fallBackToMemory();
  }
  auto found = memory.find(key);
  if (found == memory.end()) return std::nullopt;
  return found->second;
}

void LocalStorageKeyValueStore::setStringForKey(const std::string& key, const std::string& value) {
  if (batchOpen) {
    pending[key] = value;
    return;
  }
  if (!inMemory && storageSet(key, value)) return;
  // Runs before the assignment below, because the copy it makes may bring in the key's old value.
  fallBackToMemory();
  memory[key] = value;
}

std::optional<std::string> LocalStorageKeyValueStore::find(const std::string& key) {
  if (batchOpen) {
    auto found = pending.find(key);
    if (found != pending.end()) return found->second;
  }
  return stored(key);
}

std::vector<std::pair<std::string, std::string>> LocalStorageKeyValueStore::entries() {
  std::map<std::string, std::string> all;
  if (!inMemory) {
    auto keys = storageKeys();
    if (keys) {
      for (const std::string& key : *keys) {
        if (key == kJournalKey || key == kProbeKey) continue;
        if (auto value = stored(key)) all[key] = *value;
      }
    } else {
      fallBackToMemory();
    }
  }
  // Not an else: stored() can fall back halfway through the loop above, and the complete map then
  // replaces the partial result.
  if (inMemory) all = memory;
  if (batchOpen) {
    // The open batch wins. Stored a=1, b=5 with a=2 pending gives a=2, b=5, in key order.
    for (const auto& [key, value] : pending) all[key] = value;
  }
  return {all.begin(), all.end()};
}

void LocalStorageKeyValueStore::beginBatch() {
  pending.clear();
  batchOpen = true;
}

void LocalStorageKeyValueStore::commitBatch() {
  batchOpen = false;
  std::map<std::string, std::string> sets;
  sets.swap(pending);
  if (sets.empty()) return;
  if (!inMemory) {
    nlohmann::json journal(sets);
    // With the replace handler, bytes that are not valid UTF-8 become replacement characters in
    // the journal; by default dump() would throw.
    if (storageSet(kJournalKey, journal.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))) {
      bool applied = true;
      for (const auto& [key, value] : sets) {
        if (!storageSet(key, value)) {
          applied = false;
          break;
        }
      }
      // A half-applied batch keeps its journal: the next visit completes it.
      if (applied) {
        web_storage_remove(kJournalKey);
        return;
      }
    }
    fallBackToMemory();
  }
  // The whole batch goes over the copy from storage. If a was written and b refused, memory first
  // holds the new a and the old b, then both new values.
  for (auto& [key, value] : sets) memory[key] = std::move(value);
}

// Nothing of an open batch has reached storage or memory yet, so dropping pending undoes it all.
void LocalStorageKeyValueStore::rollbackBatch() {
  batchOpen = false;
  pending.clear();
}

}  // namespace engine::web

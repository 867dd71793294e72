/*
 * Builds boolean access and nested transactions on a store's string operations, and provides a
 * store held in memory. Only the outermost transaction calls the batch methods, beginning one and
 * then either committing or rolling back.
 */
#include "engine/storage/KeyValueStore.h"

#include "base/SharedService.h"

namespace engine {

using SharedStore = SharedService<KeyValueStore, MemoryKeyValueStore>;

KeyValueStore& KeyValueStore::shared() { return SharedStore::get(); }
void KeyValueStore::setShared(std::unique_ptr<KeyValueStore> store) { SharedStore::install(std::move(store)); }
std::unique_ptr<KeyValueStore> KeyValueStore::takeShared() { return SharedStore::take(); }

std::string KeyValueStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
  return find(key).value_or(defaultValue);
}

bool KeyValueStore::getBoolForKey(const std::string& key, bool defaultValue) {
  std::optional<std::string> stored = find(key);
  if (stored == "true") return true;
  if (stored == "false") return false;
  // Reached when nothing is stored and also for other text, such as "1".
  return defaultValue;
}

void KeyValueStore::setBoolForKey(const std::string& key, bool value) { setStringForKey(key, value ? "true" : "false"); }

void KeyValueStore::transaction(const std::function<void()>& writes) {
  if (transactionDepth > 0) {
    // Joins the outer transaction, which commits or rolls back for both.
    struct Leave {
      // The destructor lowers the depth even when writes throws. If the outer writes catches that
      // exception, the inner writes stay and are committed with the rest.
      int& depth;
      ~Leave() { --depth; }
    } leave{++transactionDepth};
    writes();
    return;
  }
  // Runs before the depth is raised, so a throw here leaves no transaction marked as open.
  beginBatch();
  transactionDepth = 1;
  try {
    writes();
  } catch (...) {
    transactionDepth = 0;
    rollbackBatch();
    throw;
  }
  // Reset before committing, so that a commit that throws does not make later transactions believe
  // they are nested.
  transactionDepth = 0;
  commitBatch();
}

void MemoryKeyValueStore::setStringForKey(const std::string& key, const std::string& value) { values[key] = value; }

std::optional<std::string> MemoryKeyValueStore::find(const std::string& key) {
  auto found = values.find(key);
  if (found == values.end()) return std::nullopt;
  return found->second;
}

std::vector<std::pair<std::string, std::string>> MemoryKeyValueStore::entries() {
  return {values.begin(), values.end()};
}

void MemoryKeyValueStore::beginBatch() { valuesBeforeBatch = values; }

void MemoryKeyValueStore::commitBatch() { valuesBeforeBatch.clear(); }

// Needs a beginBatch before it: the copy taken there becomes the live map, and without one the
// store would end up empty.
void MemoryKeyValueStore::rollbackBatch() { values.swap(valuesBeforeBatch); valuesBeforeBatch.clear(); }

}  // namespace engine

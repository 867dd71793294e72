/*
 * Installs the SQLite key-value store, given the data directory, and the fontconfig locator as the
 * process's shared instances.
 */
#include "engine/native/NativePlatform.h"

#include <memory>

#include "engine/native/FontconfigLocator.h"
#include "engine/native/SqliteKeyValueStore.h"

namespace engine::native {

void installNativePlatform(const std::string& dataDirectory) {
  KeyValueStore::setShared(std::make_unique<SqliteKeyValueStore>(dataDirectory));
  FontLocator::setShared(std::make_unique<FontconfigLocator>());
}

}  // namespace engine::native

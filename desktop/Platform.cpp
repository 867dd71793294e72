#include "desktop/Platform.h"

#include "engine/platform/Backend.h"
#include "engine/storage/KeyValueStore.h"

namespace desktop {

std::unique_ptr<engine::Backend> createBackend(const Options& options, std::string* error) {
  if (options.mode == Options::Mode::Headless) return engine::createHeadlessBackend();
  *error = "this build has no window support yet; use --headless";
  return nullptr;
}

void useDataDirectory(const std::string& folder) { engine::KeyValueStore::setDataDirectory(folder); }

}  // namespace desktop

/*
 * Gives tests throwaway key-value stores on two levels. A global environment installs one for the
 * whole run, and each ScratchDataDirectory puts its own in front and later restores the one it
 * displaced. Scratch objects must therefore end in the reverse order of their creation.
 */
#include "ScratchDataDirectory.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/native/FontconfigLocator.h"
#include "engine/native/SqliteKeyValueStore.h"

namespace {

// Keeps the whole test program away from ~/.local/share.
class ProcessDataDirectory : public testing::Environment {
 public:
  void SetUp() override {
    folder = ScratchDataDirectory::makeTemporaryFolder("starfall-tests-");
    engine::KeyValueStore::setShared(std::make_unique<engine::native::SqliteKeyValueStore>(folder));
    engine::FontLocator::setShared(std::make_unique<engine::native::FontconfigLocator>());
  }
  void TearDown() override {
    engine::KeyValueStore::setShared(nullptr);
    ScratchDataDirectory::removeTree(folder);
  }
  static std::string folder;
};
std::string ProcessDataDirectory::folder;

// Registered during static initialisation, before the tests run. Google Test takes ownership of
// the object, so it is not deleted here.
[[maybe_unused]] testing::Environment* const processDataDirectory =
    testing::AddGlobalTestEnvironment(new ProcessDataDirectory);

}  // namespace

std::string ScratchDataDirectory::makeTemporaryFolder(const char* prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
  // mkdtemp replaces the six X characters in place, so pattern holds the real path afterwards.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder at " + pattern);
  return pattern;
}

void ScratchDataDirectory::removeTree(const std::string& folder) {
  // With an error code remove_all does not throw for file system errors, which matters because a
  // destructor calls this.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

ScratchDataDirectory::ScratchDataDirectory()
    : directory(makeTemporaryFolder("starfall-data-")), previous(engine::KeyValueStore::takeShared()) {
  engine::KeyValueStore::setShared(std::make_unique<engine::native::SqliteKeyValueStore>(directory));
}

ScratchDataDirectory::~ScratchDataDirectory() {
  // The earlier store goes back first, so the shared store no longer points into the folder when
  // it is deleted.
  engine::KeyValueStore::setShared(std::move(previous));
  removeTree(directory);
}

std::string ScratchDataDirectory::storePath() const { return directory + "/store.db"; }

std::vector<std::string> ScratchDataDirectory::fileNames() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

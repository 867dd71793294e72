#pragma once
// A data directory of its own for one test: a fresh temporary folder with an
// SQLite store of its own installed as the shared one, removed with everything
// in it afterwards. Every test program also starts with a store in a
// per-process scratch folder (and fontconfig's fonts), so no test ever reads
// or writes the real home directory.

#include <memory>
#include <string>
#include <vector>

#include "engine/storage/KeyValueStore.h"

class ScratchDataDirectory {
 public:
  ScratchDataDirectory();
  ~ScratchDataDirectory();
  ScratchDataDirectory(const ScratchDataDirectory&) = delete;
  ScratchDataDirectory& operator=(const ScratchDataDirectory&) = delete;

  const std::string& path() const { return directory; }
  // path() + "/store.db".
  std::string storePath() const;
  // Names in the folder, sorted (".", ".." left out).
  std::vector<std::string> fileNames() const;

  // Makes a fresh folder under the system's temporary directory.
  static std::string makeTemporaryFolder(const char* prefix);
  static void removeTree(const std::string& folder);

 private:
  std::string directory;
  std::unique_ptr<engine::KeyValueStore> previous;  // put back afterwards, so scratch folders nest
};

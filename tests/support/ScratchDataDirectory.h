#pragma once
// A data directory of its own for one test: a fresh temporary folder that the
// key-value store is pointed at, removed with everything in it afterwards.
// Every test program also starts with the store pointed at a per-process
// scratch folder, so no test ever reads or writes the real home directory.

#include <string>
#include <vector>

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
  std::string previous;  // restored afterwards, so scratch folders nest
};

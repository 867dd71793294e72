#pragma once
// Resource lookup: content files are named relative to one resource folder,
// and their bytes come from the installed ResourceSource (the file system
// unless the host installs another).

#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
 public:
  static FileUtils& shared();

  // The folder content names are resolved against. Defaults to the
  // STARFALL_RESOURCE_DIR environment variable, else the folder the build wrote.
  void setResourceRoot(std::string folder);
  const std::string& resourceRoot() const { return root; }

  // Full path of a content file, or "" when it is not there. Absolute paths are
  // taken as they are. A missing file is logged once per name.
  std::string fullPathForFilename(const std::string& name);
  bool isFileExist(const std::string& name);

  // Whole file, or nothing (missing or unreadable; logged).
  std::optional<std::vector<unsigned char>> readData(const std::string& name);
  std::optional<std::string> readText(const std::string& name);

  // Folder part of a path ("spine/ui_20.json" -> "spine/"), for files that name
  // their neighbours relative to themselves.
  static std::string directoryOf(const std::string& path);

 private:
  FileUtils();
  std::string root;
  std::vector<std::string> reportedMissing;
};

}  // namespace engine

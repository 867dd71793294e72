/*
 * Resolves content names against a resource root and reads them through the shared ResourceSource.
 * A name starting with a slash is taken as a full path. Reads go through fullPathForFilename,
 * which logs a missing name once, while isFileExist checks without logging.
 */
#include "engine/storage/FileUtils.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/storage/ResourceSource.h"

namespace engine {

FileUtils& FileUtils::shared() {
  static FileUtils instance;
  return instance;
}

FileUtils::FileUtils() {
  const char* env = std::getenv("STARFALL_RESOURCE_DIR");
  // A variable that is set but empty counts as unset.
  root = env && *env ? env : STARFALL_DEFAULT_RESOURCE_DIR;
}

void FileUtils::setResourceRoot(std::string folder) {
  root = std::move(folder);
  // A name missing under the old root deserves a new report under this one.
  reportedMissing.clear();
}

static bool isRegularFile(const std::string& path) { return ResourceSource::shared().isFile(path); }

std::string FileUtils::fullPathForFilename(const std::string& name) {
  if (name.empty()) return "";
  std::string path = name.front() == '/' ? name : root + "/" + name;
  if (isRegularFile(path)) return path;
  if (std::find(reportedMissing.begin(), reportedMissing.end(), name) == reportedMissing.end()) {
    reportedMissing.push_back(name);
    log(LogLevel::Warning, "files", "missing content file '%s' (looked in %s)", name.c_str(), root.c_str());
  }
  return "";
}

bool FileUtils::isFileExist(const std::string& name) {
  if (name.empty()) return false;
  return isRegularFile(name.front() == '/' ? name : root + "/" + name);
}

std::optional<std::vector<unsigned char>> FileUtils::readData(const std::string& name) {
  std::string path = fullPathForFilename(name);
  if (path.empty()) return std::nullopt;
  auto bytes = ResourceSource::shared().read(path);
  // A missing file was already logged while resolving, so this covers only files that are there
  // but unreadable.
  if (!bytes) log(LogLevel::Warning, "files", "cannot read '%s'", path.c_str());
  return bytes;
}

std::optional<std::string> FileUtils::readText(const std::string& name) {
  auto data = readData(name);
  if (!data) return std::nullopt;
  return std::string(data->begin(), data->end());
}

std::string FileUtils::directoryOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  // The slash is kept so a file name can be appended: "a/b.png" gives "a/", and "b.png" gives "".
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace engine

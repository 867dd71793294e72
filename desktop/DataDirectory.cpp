/*
 * Picks the profile folder from the environment, and creates a given folder one path level at a
 * time before checking what stands there.
 */
#include "desktop/DataDirectory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"

namespace desktop {

std::string defaultDataDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Only an absolute path counts; a relative or empty value falls through to HOME.
  if (xdg && *xdg == '/') return std::string(xdg) + "/starfall";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/starfall";
  return "starfall-data";
}

bool prepareDataDirectory(const std::string& folder) {
  if (folder.empty()) return false;
  std::string path;
  std::size_t start = 0;
  while (start <= folder.size()) {
    std::size_t slash = folder.find('/', start);
    // Each pass takes a longer prefix: "/a/b" gives an empty part, which is skipped, then "/a",
    // then "/a/b".
    std::string part = folder.substr(0, slash == std::string::npos ? folder.size() : slash);
    start = slash == std::string::npos ? folder.size() + 1 : slash + 1;
    if (part.empty()) continue;
    // EEXIST also covers a plain file of that name, hence the stat after the loop.
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      engine::log(engine::LogLevel::Error, "data", "cannot create %s: %s", part.c_str(), std::strerror(errno));
      return false;
    }
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    engine::log(engine::LogLevel::Error, "data", "%s is not a folder", folder.c_str());
    return false;
  }
  // The profile is the player's own: nobody else on the machine reads it.
  if ((info.st_mode & 0077) != 0) ::chmod(folder.c_str(), info.st_mode & 0700);
  return true;
}

}  // namespace desktop

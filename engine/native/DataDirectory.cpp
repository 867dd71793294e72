/*
 * Works out a per-user data folder from the environment, and separately creates a given folder
 * with its parents, reporting failure as false plus a reason.
 */
#include "engine/native/DataDirectory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace engine::native {

std::string defaultDataDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The XDG rule ignores relative values.
  if (xdg && *xdg == '/') return std::string(xdg) + "/starfall";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/starfall";
  return "starfall-data";
}

bool prepareDataDirectory(const std::string& folder, std::string* whyNot) {
  if (folder.empty()) {
    *whyNot = "no folder named";
    return false;
  }
  // Each pass makes one longer prefix: "/a/b" gives "/a", then the whole path once find returns
  // npos. Starting at 1 skips the root slash. EEXIST also covers a plain file, hence the stat
  // check afterwards.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    std::string prefix = folder.substr(0, slash);
    if (!prefix.empty() && ::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      *whyNot = "cannot create " + prefix + ": " + std::strerror(errno);
      return false;
    }
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) {
    *whyNot = folder + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    *whyNot = folder + " is not a folder";
    return false;
  }
  return true;
}

}  // namespace engine::native

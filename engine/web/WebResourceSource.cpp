/*
 * Answers file queries from the page's JavaScript file store, turning negative sizes and null
 * pointers into empty results.
 */
#include "engine/web/WebResourceSource.h"

#include <cstdlib>

#include "WebPage.h"

namespace engine::web {

bool WebResourceSource::isFile(const std::string& path) { return web_file_size(path.c_str()) >= 0; }

std::optional<std::uintmax_t> WebResourceSource::fileSize(const std::string& path) {
  double size = web_file_size(path.c_str());
  // Must precede the cast: converting -1.0 to an unsigned type is undefined.
  if (size < 0) return std::nullopt;
  return static_cast<std::uintmax_t>(size);
}

std::optional<std::vector<unsigned char>> WebResourceSource::read(const std::string& path) {
  std::size_t size = 0;
  unsigned char* bytes = web_file_read(path.c_str(), &size);
  if (!bytes) return std::nullopt;
  std::vector<unsigned char> copy(bytes, bytes + size);
  // The buffer came from malloc and is ours, so release it once copied.
  std::free(bytes);
  return copy;
}

}  // namespace engine::web

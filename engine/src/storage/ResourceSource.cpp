/*
 * Gives access to the shared source of content bytes and implements the one that reads the file
 * system. An empty optional means failure, while an empty file gives an empty vector.
 */
#include "engine/storage/ResourceSource.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/SharedService.h"

namespace engine {

using SharedSource = SharedService<ResourceSource, FileSystemSource>;

ResourceSource& ResourceSource::shared() { return SharedSource::get(); }
void ResourceSource::setShared(std::unique_ptr<ResourceSource> source) { SharedSource::install(std::move(source)); }

// Works for any source that has read, at the cost of reading the whole file. A file shorter than
// count comes back whole.
std::optional<std::vector<unsigned char>> ResourceSource::readPrefix(const std::string& path, std::size_t count) {
  auto bytes = read(path);
  if (bytes && bytes->size() > count) bytes->resize(count);
  return bytes;
}

bool FileSystemSource::isFile(const std::string& path) {
  // With an error code the query answers false on failure where the other overload would throw.
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::optional<std::uintmax_t> FileSystemSource::fileSize(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  return size;
}

std::optional<std::vector<unsigned char>> FileSystemSource::read(const std::string& path) {
  // On some systems a directory can be opened as a stream, so the kind of file is checked first.
  if (!isFile(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<std::vector<unsigned char>> FileSystemSource::readPrefix(const std::string& path, std::size_t count) {
  if (!isFile(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<unsigned char> bytes(count);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  // A file shorter than count sets the end and fail bits but not bad, so it still succeeds, and
  // gcount trims the buffer to what arrived.
  if (in.bad()) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

}  // namespace engine

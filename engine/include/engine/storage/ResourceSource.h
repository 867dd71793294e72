#pragma once
// Where content files come from. FileUtils names a file by its full path; the
// installed source says whether it is there and hands over its bytes. The
// default reads the file system; the browser host installs one that serves
// the files it has downloaded and fetches the rest when they are asked for.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class ResourceSource {
 public:
  virtual ~ResourceSource() = default;

  static ResourceSource& shared();
  // Installs the process's source; nullptr puts the file-system one back.
  static void setShared(std::unique_ptr<ResourceSource> source);

  // Whether a regular file is at the path.
  virtual bool isFile(const std::string& path) = 0;
  // Its size in bytes, or nothing when it is not there: lets a reader refuse
  // an oversized file before reading it.
  virtual std::optional<std::uintmax_t> fileSize(const std::string& path) = 0;
  // The whole file, or nothing when it is missing or unreadable (not logged:
  // FileUtils reports it under the content name).
  virtual std::optional<std::vector<unsigned char>> read(const std::string& path) = 0;
  // The first `count` bytes (all of them when the file is shorter), or nothing
  // like read(): a picture's header without its pixels. Sources that hold
  // whole files anyway answer from read().
  virtual std::optional<std::vector<unsigned char>> readPrefix(const std::string& path, std::size_t count);
};

// Reads files from the file system with the standard library alone.
class FileSystemSource : public ResourceSource {
 public:
  bool isFile(const std::string& path) override;
  std::optional<std::uintmax_t> fileSize(const std::string& path) override;
  std::optional<std::vector<unsigned char>> read(const std::string& path) override;
  std::optional<std::vector<unsigned char>> readPrefix(const std::string& path, std::size_t count) override;
};

}  // namespace engine

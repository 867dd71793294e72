/*
 * Reads a content file into a string under a byte cap, sending each failure through one helper
 * that words the reason. The cap is checked against the reported size and again against the bytes
 * received.
 */
#include "storage/ContentFile.h"

#include <cstdint>

#include "engine/storage/FileUtils.h"
#include "engine/storage/ResourceSource.h"

namespace engine {
namespace {

std::string sizeText(std::uintmax_t bytes) {
  // 4194304 reads as "4 MB", while 1536 stays "1536 bytes".
  if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MB";
  return std::to_string(bytes) + " bytes";
}

std::string tooLarge(std::uintmax_t size, std::size_t maxBytes) {
  return "the file holds " + std::to_string(size) + " bytes, more than the " + sizeText(maxBytes) +
         " such a file may hold";
}

}  // namespace

std::optional<std::string> readContentFile(const std::string& name, std::size_t maxBytes, std::string* problem) {
  auto fail = [problem](std::string why) -> std::optional<std::string> {
    if (problem) *problem = std::move(why);
    return std::nullopt;
  };
  FileUtils& files = FileUtils::shared();
  // Asked first because isFileExist is silent, whereas fullPathForFilename would log a missing
  // name itself.
  if (!files.isFileExist(name)) return fail("the file is missing (looked in " + files.resourceRoot() + ")");
  std::string path = files.fullPathForFilename(name);
  ResourceSource& source = ResourceSource::shared();
  auto size = source.fileSize(path);
  if (!size) return fail("the file cannot be read");
  // A file of exactly maxBytes is accepted.
  if (*size > maxBytes) return fail(tooLarge(*size, maxBytes));
  auto bytes = source.read(path);
  if (!bytes) return fail("the file cannot be read");
  // It may have grown since its size was taken.
  if (bytes->size() > maxBytes) return fail(tooLarge(bytes->size(), maxBytes));
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace engine

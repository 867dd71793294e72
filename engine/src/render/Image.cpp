#include "engine/render/Image.h"

#include <cstdint>
#include <cstring>
#include <png.h>

#include "engine/base/Log.h"
#include "engine/storage/ResourceSource.h"

namespace engine {
namespace {

// A header claiming an absurd size is damage, not a picture to allocate for:
// false, with one log line.
bool plausibleSize(std::uint32_t width, std::uint32_t height, const char* what) {
  constexpr auto kLargest = static_cast<std::uint32_t>(kLargestPictureSide);
  if (width == 0 || height == 0) {
    log(LogLevel::Warning, "image", "'%s' claims an impossible size %ux%u", what, static_cast<unsigned>(width),
        static_cast<unsigned>(height));
    return false;
  }
  if (width > kLargest || height > kLargest) {
    log(LogLevel::Warning, "image", "'%s' claims a size of %ux%u, more than the %dx%d a picture may have", what,
        static_cast<unsigned>(width), static_cast<unsigned>(height), kLargestPictureSide, kLargestPictureSide);
    return false;
  }
  return true;
}

std::optional<Image> finishRead(png_image& info, const char* what) {
  info.format = PNG_FORMAT_RGBA;
  if (!plausibleSize(info.width, info.height, what)) {
    png_image_free(&info);
    return std::nullopt;
  }
  Image image;
  image.width = static_cast<int>(info.width);
  image.height = static_cast<int>(info.height);
  image.rgba.resize(PNG_IMAGE_SIZE(info));
  if (!png_image_finish_read(&info, nullptr, image.rgba.data(), 0, nullptr)) {
    log(LogLevel::Warning, "image", "cannot decode '%s': %s", what, info.message);
    png_image_free(&info);
    return std::nullopt;
  }
  return image;
}

}  // namespace

std::optional<Image> loadPng(const std::string& path) {
  // Through the installed source, so pictures come from wherever the host
  // keeps content (the browser's downloads), not only from files.
  auto bytes = ResourceSource::shared().read(path);
  if (!bytes) {
    log(LogLevel::Warning, "image", "cannot read '%s'", path.c_str());
    return std::nullopt;
  }
  png_image info;
  std::memset(&info, 0, sizeof info);
  info.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&info, bytes->data(), bytes->size())) {
    log(LogLevel::Warning, "image", "cannot read '%s': %s", path.c_str(), info.message);
    png_image_free(&info);
    return std::nullopt;
  }
  return finishRead(info, path.c_str());
}

std::optional<Image> decodePng(const std::uint8_t* data, std::size_t size) {
  png_image info;
  std::memset(&info, 0, sizeof info);
  info.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&info, data, size)) {
    log(LogLevel::Warning, "image", "cannot decode PNG data: %s", info.message);
    png_image_free(&info);
    return std::nullopt;
  }
  return finishRead(info, "PNG data");
}

std::optional<std::pair<int, int>> readPngSize(const std::string& path) {
  // Signature (8) + IHDR length and type (8) + width and height (8).
  constexpr std::size_t kHeaderSize = 24;
  auto bytes = ResourceSource::shared().readPrefix(path, kHeaderSize);
  if (!bytes) {
    log(LogLevel::Warning, "image", "cannot open '%s'", path.c_str());
    return std::nullopt;
  }
  const unsigned char* header = bytes->data();
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes->size() < kHeaderSize || std::memcmp(header, signature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0) {
    log(LogLevel::Warning, "image", "'%s' is not a PNG file", path.c_str());
    return std::nullopt;
  }
  auto be32 = [](const unsigned char* p) {
    return (static_cast<unsigned>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
  };
  unsigned width = be32(header + 16), height = be32(header + 20);
  if (!plausibleSize(width, height, path.c_str())) return std::nullopt;
  return std::pair<int, int>(static_cast<int>(width), static_cast<int>(height));
}

bool savePng(const Image& image, const std::string& path) {
  png_image info;
  std::memset(&info, 0, sizeof info);
  info.version = PNG_IMAGE_VERSION;
  info.width = static_cast<png_uint_32>(image.width);
  info.height = static_cast<png_uint_32>(image.height);
  info.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&info, path.c_str(), 0, image.rgba.data(), 0, nullptr)) {
    log(LogLevel::Warning, "image", "cannot write '%s': %s", path.c_str(), info.message);
    return false;
  }
  return true;
}

}  // namespace engine

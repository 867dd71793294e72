/*
 * Moves pictures between PNG data and RGBA pixels through libpng's simplified API. A decode starts
 * either from a path, by way of beginRead, or from bytes in memory, and both ways end in
 * finishRead, which checks the claimed size before it allocates. Between those two steps the
 * png_image owns decoder state, so an early exit has to free it. Asking only for a picture's size
 * takes another path, which parses the first 24 bytes by hand and never starts a decode.
 */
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
  // A side equal to the limit passes. Because larger ones stop here, the callers can cast both
  // sides to int without changing their value.
  if (width > kLargest || height > kLargest) {
    log(LogLevel::Warning, "image", "'%s' claims a size of %ux%u, more than the %dx%d a picture may have", what,
        static_cast<unsigned>(width), static_cast<unsigned>(height), kLargestPictureSide, kLargestPictureSide);
    return false;
  }
  return true;
}

// Decodes into a buffer of the picture's size made by makeBuffer(width,
// height), which returns where the RGBA bytes go.
template <class Picture, class MakeBuffer>
std::optional<Picture> finishRead(png_image& info, const char* what, MakeBuffer makeBuffer) {
  // Set before PNG_IMAGE_SIZE is used, as that macro derives the byte count from the format: a 3x2
  // picture needs 3 * 2 * 4 = 24 bytes.
  info.format = PNG_FORMAT_RGBA;
  if (!plausibleSize(info.width, info.height, what)) {
    // Only a finished read releases the decoder state, so giving up before it must do so here.
    png_image_free(&info);
    return std::nullopt;
  }
  Picture picture;
  picture.width = static_cast<int>(info.width);
  picture.height = static_cast<int>(info.height);
  void* bytes = makeBuffer(picture, PNG_IMAGE_SIZE(info));
  // A row stride of 0 means tightly packed rows, top row first, which is the layout PNG_IMAGE_SIZE
  // counted. The background and colour map stay null because RGBA output uses neither.
  if (!png_image_finish_read(&info, nullptr, bytes, 0, nullptr)) {
    log(LogLevel::Warning, "image", "cannot decode '%s': %s", what, info.message);
    png_image_free(&info);
    return std::nullopt;
  }
  return picture;
}

std::optional<Image> finishRead(png_image& info, const char* what) {
  // The explicit template argument selects the three-argument template above, so this overload
  // does not call itself.
  return finishRead<Image>(info, what, [](Image& image, std::size_t size) {
    image.rgba.resize(size);
    return static_cast<void*>(image.rgba.data());
  });
}

// Reads the file and starts decoding it: false (with one log line) when it
// cannot be read or is no PNG.
bool beginRead(const std::string& path, std::optional<std::vector<std::uint8_t>>& bytes, png_image& info) {
  // Through the installed source, so pictures come from wherever the host
  // keeps content (the browser's downloads), not only from files.
  bytes = ResourceSource::shared().read(path);
  if (!bytes) {
    log(LogLevel::Warning, "image", "cannot read '%s'", path.c_str());
    return false;
  }
  // libpng refuses an image whose version is not set or whose internal pointer is not null, so the
  // whole struct is cleared first.
  std::memset(&info, 0, sizeof info);
  info.version = PNG_IMAGE_VERSION;
  // libpng keeps a pointer to these bytes, not a copy. That is why the caller owns the buffer and
  // must keep it until finishRead returns.
  if (!png_image_begin_read_from_memory(&info, bytes->data(), bytes->size())) {
    log(LogLevel::Warning, "image", "cannot read '%s': %s", path.c_str(), info.message);
    png_image_free(&info);
    return false;
  }
  return true;
}

}  // namespace

std::optional<Image> loadPng(const std::string& path) {
  std::optional<std::vector<std::uint8_t>> bytes;
  png_image info;
  if (!beginRead(path, bytes, info)) return std::nullopt;
  return finishRead(info, path.c_str());
}

std::optional<WordImage> loadPngWords(const std::string& path) {
  std::optional<std::vector<std::uint8_t>> bytes;
  png_image info;
  if (!beginRead(path, bytes, info)) return std::nullopt;
  return finishRead<WordImage>(info, path.c_str(), [](WordImage& image, std::size_t size) {
    // One element for each four bytes, so a 10x10 picture's 400 bytes become 100 elements. libpng
    // still writes them in R, G, B, A memory order.
    image.words.resize(size / 4);
    return static_cast<void*>(image.words.data());
  });
}

// The input bytes need to last only for this call, since the returned picture owns its pixels.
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
  // The length is tested first so that neither comparison reads past a short file. IHDR is the
  // first chunk of a PNG, which puts its type at offset 12, after the signature and a four-byte
  // length.
  if (bytes->size() < kHeaderSize || std::memcmp(header, signature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0) {
    log(LogLevel::Warning, "image", "'%s' is not a PNG file", path.c_str());
    return std::nullopt;
  }
  auto be32 = [](const unsigned char* p) {
    // PNG stores numbers high byte first: 00 00 02 80 gives 2 * 256 + 128 = 640. The top byte
    // becomes unsigned before its shift, as a value of 128 or more would otherwise reach the sign
    // bit of an int.
    return (static_cast<unsigned>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
  };
  unsigned width = be32(header + 16), height = be32(header + 20);
  if (!plausibleSize(width, height, path.c_str())) return std::nullopt;
  return std::pair<int, int>(static_cast<int>(width), static_cast<int>(height));
}

// The image must hold width * height * 4 bytes, because libpng gets no length to check against.
// The file goes straight to the given path, not through ResourceSource.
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

#pragma once
// Decoded pictures. Pixels are 8-bit RGBA, straight (not premultiplied) alpha,
// rows top to bottom.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

// The widest and tallest picture read. The game's largest is 720 x 1710; a
// header claiming more is taken for damage and refused before any pixel
// memory is allocated (a 1 MB file can claim 16384 x 16384, a gigabyte).
constexpr int kLargestPictureSide = 4096;

// Reads a PNG file through the installed ResourceSource (the file system
// unless the host serves content otherwise). Nothing (and one log line) when
// it is missing, damaged or larger than kLargestPictureSide either way.
std::optional<Image> loadPng(const std::string& path);
// Reads only the header: width and height, without decoding the pixels.
// Refuses like loadPng.
std::optional<std::pair<int, int>> readPngSize(const std::string& path);
// The same picture in 32-bit words, each word's bytes R, G, B, A in memory
// order: for a renderer that turns it into its own form in place, so that
// the picture is never held twice.
struct WordImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> words;  // width * height
};
std::optional<WordImage> loadPngWords(const std::string& path);
// Decodes PNG bytes held in memory; refuses like loadPng.
std::optional<Image> decodePng(const std::uint8_t* data, std::size_t size);
// Writes a PNG file; false on failure.
bool savePng(const Image& image, const std::string& path);

}  // namespace engine

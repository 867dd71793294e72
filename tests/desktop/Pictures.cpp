/*
 * Measures pictures held as rows of four-byte RGBA pixels, so that tests can check a drawing by
 * its colours. Single pixels are read through one accessor, which the averages over a square or a
 * rectangle build on. The two colour statistics share a histogram instead, walking the bytes
 * directly. Nothing here keeps state between calls, and the images passed in are not changed.
 */
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace pictures {

engine::Color4B pixel(const engine::Image& image, int x, int y) {
  // There is no bounds check, so callers keep x and y inside the picture. The cast makes the
  // offset a size_t before it can overflow an int.
  const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
  return engine::Color4B{p[0], p[1], p[2], p[3]};
}

engine::Color4B meanAround(const engine::Image& image, int x, int y, int radius) {
  double sum[4] = {0, 0, 0, 0};
  int count = 0;
  for (int yy = std::max(0, y - radius); yy <= std::min(image.height - 1, y + radius); ++yy) {
    for (int xx = std::max(0, x - radius); xx <= std::min(image.width - 1, x + radius); ++xx) {
      engine::Color4B c = pixel(image, xx, yy);
      sum[0] += c.r;
      sum[1] += c.g;
      sum[2] += c.b;
      sum[3] += c.a;
      ++count;
    }
  }
  // A square wholly outside the picture has no pixels to average and gives transparent black.
  if (count == 0) return engine::Color4B{0, 0, 0, 0};
  auto channel = [&](int i) { return static_cast<std::uint8_t>(std::lround(sum[i] / count)); };
  return engine::Color4B{channel(0), channel(1), channel(2), channel(3)};
}

namespace {
std::unordered_map<std::uint32_t, std::size_t> histogram(const engine::Image& image) {
  std::unordered_map<std::uint32_t, std::size_t> counts;
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    // Alpha is left out of the key, so pixels that differ only in alpha count as one colour.
    std::uint32_t key = image.rgba[i] | image.rgba[i + 1] << 8 | image.rgba[i + 2] << 16;
    ++counts[key];
  }
  return counts;
}
}  // namespace

std::size_t distinctColours(const engine::Image& image) { return histogram(image).size(); }

double shareOfCommonestColour(const engine::Image& image) {
  std::size_t most = 0;
  for (const auto& [colour, count] : histogram(image)) most = std::max(most, count);
  std::size_t total = image.rgba.size() / 4;
  return total ? static_cast<double>(most) / total : 0;
}

double meanBrightness(const engine::Image& image, int x, int y, int width, int height) {
  double sum = 0;
  long count = 0;
  // Only the right and bottom are clipped: x and y must not be negative.
  for (int yy = y; yy < y + height && yy < image.height; ++yy) {
    for (int xx = x; xx < x + width && xx < image.width; ++xx) {
      engine::Color4B c = pixel(image, xx, yy);
      sum += (c.r + c.g + c.b) / 3.0;
      ++count;
    }
  }
  return count ? sum / count : 0;
}

std::string colourName(engine::Color4B c) {
  int high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
  if (high < 60 || high - low < 40) return "other";  // too dark or too grey to name
  double r = c.r, g = c.g, b = c.b;
  double hue;
  if (high == c.r) {
    // Reds leaning to blue come out negative, so a turn is added: (255, 0, 100) gives -23.5, then
    // 336.5, which is still red. The early return keeps the divisor at 40 or more.
    hue = std::fmod(60 * (g - b) / (high - low) + 360, 360);
  } else if (high == c.g) {
    hue = 60 * (b - r) / (high - low) + 120;
  } else {
    hue = 60 * (r - g) / (high - low) + 240;
  }
  if (hue < 20 || hue >= 330) return "red";
  if (hue < 75) return "yellow";
  if (hue < 170) return "green";
  if (hue < 255) return "blue";
  return "purple";
}

engine::Image solid(int width, int height, engine::Color4B colour) {
  engine::Image image;
  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    image.rgba[i] = colour.r;
    image.rgba[i + 1] = colour.g;
    image.rgba[i + 2] = colour.b;
    image.rgba[i + 3] = colour.a;
  }
  return image;
}

std::string describe(engine::Color4B c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
         std::to_string(c.a) + ")";
}

}  // namespace pictures

#pragma once
// The engine's own rasteriser for 32-bit surfaces (XRGB or ARGB 8888, the
// window surfaces X11 gives and the off-screen pictures): where there is no
// GPU it is several times faster than SDL's software renderer, which blends
// every textured triangle through a general per-pixel path.
//
// - Pictures are kept premultiplied, sampled at the nearest texel.
// - A pixel belongs to a triangle when its centre lies inside it, edges
//   half-open, so triangles that share an edge never both paint a pixel.
// - Every pixel's value depends only on the geometry, never on the clip
//   rectangle, so a rectangle repainted alone matches a full repaint exactly.

#include <cstdint>
#include <vector>

namespace engine::raster {

// Rows of 32-bit pixels the painter and RasterRenderer write into.
struct PixelTarget {
  std::uint32_t* pixels = nullptr;  // 0xAARRGGBB words (ARGB8888), not owned
  int width = 0, height = 0;
  int pitch = 0;  // in pixels
};

struct Clip {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open
};

// A picture, premultiplied ARGB; straight holds the unpremultiplied colours,
// made on first use by Premultiplied blending only.
struct Picture {
  std::vector<std::uint32_t> premultiplied;
  std::vector<std::uint32_t> straight;
  int width = 0, height = 0;
};

enum class Blend {
  Copy,           // the source replaces (opaque pictures)
  Alpha,          // source over
  Additive,       // source alpha, one
  Premultiplied,  // one, one minus source alpha, applied to a straight picture
};

struct Corner {
  float x = 0, y = 0;  // target pixels
  float u = 0, v = 0;  // 0..1
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

// Converts straight RGBA bytes to a premultiplied picture.
Picture makePicture(const std::uint8_t* rgba, int width, int height);
// The same from width * height words that hold the RGBA bytes in memory
// order, converted where they are: the picture is never held twice.
Picture makePicture(std::vector<std::uint32_t>&& rgbaWords, int width, int height);

void fill(const PixelTarget& target, const Clip& clip, std::uint32_t colour);

// Triangles given as index triples into corners. picture may be null (the
// corner colours alone).
void drawTriangles(const PixelTarget& target, const Clip& clip, Picture* picture, const Corner* corners,
                   const int* indices, std::size_t indexCount, Blend blend);

// An upright rectangle whose picture is not turned: the fast path for
// sprites, labels and backgrounds. (x0, y0) is the corner showing (u0, v0).
struct Rectangle {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
};
void drawRectangle(const PixelTarget& target, const Clip& clip, Picture* picture, const Rectangle& rectangle, Blend blend);

// The pixels a rectangle covers (centres inside, half-open), before clipping.
Clip coverage(const Rectangle& rectangle);

}  // namespace engine::raster

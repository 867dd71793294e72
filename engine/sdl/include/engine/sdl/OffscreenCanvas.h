#pragma once
// A picture of the device frame in memory: no display, no window system.
// What --offscreen draws into, and what a screenshot is taken from. Drawn by
// the engine's rasteriser, as a window without a GPU is; or, to check that
// path, through SDL's own software renderer.

#include <memory>
#include <vector>

#include "engine/render/Image.h"
#include "engine/sdl/SdlRenderer.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {
class Director;
}

namespace engine::sdl {

class OffscreenCanvas {
 public:
  enum class Drawing { Rasteriser, SdlRenderer };
  // A width x height picture (device pixels); nothing (and one log line) when
  // SDL cannot make it.
  static std::unique_ptr<OffscreenCanvas> create(int width, int height, Drawing drawing = Drawing::Rasteriser);
  ~OffscreenCanvas();
  OffscreenCanvas(const OffscreenCanvas&) = delete;
  OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

  // Draws the director's frame, fitted by its view's resolution policy.
  // full repaints every pixel; otherwise only what changed since the last draw.
  void draw(Director& director, bool full = false);
  // The picture as straight RGBA, fully opaque, as a window shows it.
  Image readPixels() const;

  SdlRenderer& renderer() { return *drawer; }

 private:
  OffscreenCanvas() = default;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdlRenderer = nullptr;
  std::unique_ptr<SdlRenderer> drawer;
};

// Draws the director's scene (and overlay) through renderer, fitted to a
// target of the given size; returns the rectangles that changed. Shared by
// the window and the canvas.
const std::vector<raster::PixelRect>& drawDirectorFrame(Director& director, SdlRenderer& renderer, int targetWidth, int targetHeight, bool full);

}  // namespace engine::sdl

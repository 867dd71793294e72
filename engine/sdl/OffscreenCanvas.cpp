/*
 * Draws a director's scene into an SDL surface in memory and hands it back as RGBA bytes. create
 * makes the surface, an SDL software renderer on top if asked for, and the drawer that paints
 * through whichever was chosen. Each draw runs one frame through drawDirectorFrame, and readPixels
 * then copies whatever the surface holds at that moment.
 */
#include "engine/sdl/OffscreenCanvas.h"

#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/raster/RasterRenderer.h"

namespace engine::sdl {

const std::vector<raster::PixelRect>& drawDirectorFrame(Director& director, SdlRenderer& renderer, int targetWidth, int targetHeight, bool full) {
  renderer.beginFrame(raster::fitDirectorFrame(director, targetWidth, targetHeight), targetWidth, targetHeight, full);
  director.drawScene(renderer);
  return renderer.endFrame();
}

std::unique_ptr<OffscreenCanvas> OffscreenCanvas::create(int width, int height, Drawing drawing) {
  if (width <= 0 || height <= 0) {
    log(LogLevel::Error, "render", "cannot draw a %dx%d picture", width, height);
    return nullptr;
  }
  std::unique_ptr<OffscreenCanvas> canvas(new OffscreenCanvas());
  // The textures' own format: every blit is then a same-format copy or blend.
  canvas->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (canvas->surface && drawing == Drawing::SdlRenderer) canvas->sdlRenderer = SDL_CreateSoftwareRenderer(canvas->surface);
  // Returning null here also runs the canvas's destructor, which frees a surface that was made
  // before its renderer failed.
  if (!canvas->surface || (drawing == Drawing::SdlRenderer && !canvas->sdlRenderer)) {
    log(LogLevel::Error, "render", "cannot make an off-screen %dx%d picture: %s", width, height, SDL_GetError());
    return nullptr;
  }
  if (canvas->sdlRenderer) {
    canvas->drawer = std::make_unique<SdlRenderer>(canvas->sdlRenderer);
  } else {
    canvas->drawer = std::make_unique<SdlRenderer>(canvas->surface);
  }
  return canvas;
}

OffscreenCanvas::~OffscreenCanvas() {
  // Users go before what they use: the drawer holds textures of sdlRenderer, and sdlRenderer draws
  // into the surface.
  drawer.reset();
  if (sdlRenderer) SDL_DestroyRenderer(sdlRenderer);
  if (surface) SDL_FreeSurface(surface);
}

void OffscreenCanvas::draw(Director& director, bool full) {
  drawDirectorFrame(director, *drawer, surface->w, surface->h, full);
  // SDL may queue render commands; readPixels reads the surface directly and would miss those
  // still waiting.
  if (sdlRenderer) SDL_RenderFlush(sdlRenderer);
}

Image OffscreenCanvas::readPixels() const {
  Image image;
  image.width = surface->w;
  image.height = surface->h;
  image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                    SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4);
  // A window has no transparency: what shows through is the black behind.
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

}  // namespace engine::sdl

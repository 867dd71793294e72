/*
 * Draws the engine's triangles by one of two ways, fixed by the constructor. Given an SDL_Surface,
 * a RasterRenderer writes the pixels itself; given an SDL_Renderer, GeometryPath records the
 * frame's commands and repaints only the changed rectangles when the frame ends. Either way a
 * frame is beginFrame, any number of drawTriangles, then endFrame, which returns the changed
 * rectangles and completes the statistics. Textures reach SDL through SdlTextureCopier while
 * commands are recorded.
 */
#include "engine/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/raster/FrameRecorder.h"
#include "engine/raster/RasterRenderer.h"
#include "engine/raster/TextureCopier.h"
#include "engine/render/Image.h"

namespace engine::sdl {
namespace {

struct SdlTextureCopy final : raster::TextureCopy {
  SDL_Texture* texture = nullptr;

  ~SdlTextureCopy() override { release(); }
  void release() {
    // A renderer destroys its textures itself when it goes; only a live one may be asked.
    if (texture && copierAlive()) SDL_DestroyTexture(texture);
    texture = nullptr;
  }
};

// Gives the recorder SDL textures for the engine's pictures. The SDL_Renderer is borrowed and must
// be the one the textures are later drawn with, since SDL ties a texture to its renderer.
class SdlTextureCopier final : public raster::TextureCopier {
 public:
  explicit SdlTextureCopier(SDL_Renderer* target) : target(target) {}

 protected:
  std::unique_ptr<raster::TextureCopy> makeCopy() const override { return std::make_unique<SdlTextureCopy>(); }

  bool upload(raster::TextureCopy& base, const Image& image) override {
    auto& copy = static_cast<SdlTextureCopy&>(base);
    // An SDL texture cannot change size, so a picture of new dimensions needs a new one; with the
    // same size only the pixels are replaced.
    if (copy.texture && (copy.width != image.width || copy.height != image.height)) copy.release();
    if (!copy.texture) {
      copy.texture =
          SDL_CreateTexture(target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
      if (!copy.texture) {
        log(LogLevel::Warning, "render", "cannot upload a %dx%d picture: %s", image.width, image.height,
            SDL_GetError());
        return false;
      }
    }
    // Converted once here, so every later draw is a same-format blit.
    converted.resize(static_cast<std::size_t>(image.width) * image.height);
    SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4,
                      SDL_PIXELFORMAT_ARGB8888, converted.data(), image.width * 4);
    SDL_UpdateTexture(copy.texture, nullptr, converted.data(), image.width * 4);
    converted.clear();
    // clear() alone would keep the memory, and one large picture would hold its four bytes per
    // pixel for as long as the copier lives.
    converted.shrink_to_fit();
    return true;
  }

 private:
  SDL_Renderer* target;
  std::vector<std::uint32_t> converted;
};

// Result = source + destination * (1 - source alpha), for alpha as well. The source colour is not
// multiplied again: a half-covered white pixel is stored as 128, and over black it stays 128,
// where plain alpha blending would darken it to about 64.
SDL_BlendMode premultipliedBlendMode() {
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                    SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

bool isSoftware(SDL_Renderer* target) {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(target, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// The software renderer knows only SDL's fixed modes.
bool blendsPremultiplied(SDL_Renderer* target) {
  // Tried on a real texture and on the draw mode as well, because flush sets one for textured
  // batches and the other for untextured ones.
  SDL_Texture* probe = SDL_CreateTexture(target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
  if (!probe) return false;
  SDL_BlendMode mode = premultipliedBlendMode();
  bool supported = SDL_SetTextureBlendMode(probe, mode) == 0 && SDL_SetRenderDrawBlendMode(target, mode) == 0;
  SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_NONE);
  SDL_DestroyTexture(probe);
  return supported;
}

// Through an SDL_Renderer: the recorded frame's changed rectangles are
// repainted with SDL_RenderGeometry, consecutive triangles with the same
// texture and blend mode in one call.
class GeometryPath {
 public:
  // Members are initialised in the order they are declared, not in the order of this list:
  // software and premultipliedSupported must stay declared above the recorder, which takes both.
  explicit GeometryPath(SDL_Renderer* target)
      : target(target),
        software(isSoftware(target)),
        premultipliedSupported(blendsPremultiplied(target)),
        copier(target),
        recorder(software ? raster::FrameRecorder::Shapes::KeepQuarterTurns : raster::FrameRecorder::Shapes::AsGiven,
                 premultipliedSupported) {}

  bool keepsPixels() const { return software; }
  bool supportsPremultiplied() const { return premultipliedSupported; }
  float pixelsPerUnit() const { return recorder.fit().pixelsPerUnit; }

  void beginFrame(const raster::FrameFit& fit, int targetWidth, int targetHeight, bool full) {
    recorder.begin(fit, targetWidth, targetHeight, full);
  }
  void drawTriangles(Texture* texture, const Vertex* vertices, std::size_t vertexCount,
                     const std::uint16_t* indices, std::size_t indexCount, BlendMode blend) {
    recorder.record(copier, texture, vertices, vertexCount, indices, indexCount, blend);
  }
  // end() calls paint back with a region to repaint, and paint adds its calls and pixels to the
  // stats that SdlRenderer::beginFrame set to zero.
  const std::vector<raster::PixelRect>& endFrame(SdlRenderer::FrameStats& stats) {
    stats.commands = recorder.frame().commands.size();
    stats.uploads = recorder.uploads();
    return recorder.end([&](const raster::PixelRect& region) { paint(region, stats); });
  }

 private:
  SDL_BlendMode modeFor(raster::Blend blend) const {
    switch (blend) {
      case raster::Blend::Copy: return SDL_BLENDMODE_NONE;
      case raster::Blend::Additive: return SDL_BLENDMODE_ADD;
      case raster::Blend::Premultiplied: return premultipliedMode;  // recorded only where SDL has it
      case raster::Blend::Alpha: break;
    }
    return SDL_BLENDMODE_BLEND;
  }

  // Rebuilds one rectangle from nothing: black first, then every recorded command that touches it,
  // in recorded order. The clip matters because a command's triangles may reach beyond the region,
  // and blending them again over pixels outside it would change those.
  void paint(const raster::PixelRect& region, SdlRenderer::FrameStats& stats) {
    SDL_Rect clip{region.x, region.y, region.width, region.height};
    SDL_RenderSetClipRect(target, &clip);
    SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(target, 0, 0, 0, 255);
    SDL_RenderFillRect(target, &clip);

    SDL_Texture* batchTexture = nullptr;
    SDL_BlendMode batchMode = SDL_BLENDMODE_NONE;
    auto flush = [&] {
      // Nothing is batched when no command touched the region; it then stays black.
      if (batchIndices.empty()) return;
      if (batchTexture) {
        SDL_SetTextureBlendMode(batchTexture, batchMode);
      } else {
        SDL_SetRenderDrawBlendMode(target, batchMode);
      }
      SDL_RenderGeometry(target, batchTexture, batchVertices.data(), static_cast<int>(batchVertices.size()),
                         batchIndices.data(), static_cast<int>(batchIndices.size()));
      ++stats.geometryCalls;
      batchVertices.clear();
      batchIndices.clear();
    };

    const raster::RecordedFrame& frame = recorder.frame();
    for (const raster::DrawCommand& command : frame.commands) {
      if (!raster::overlaps(command.bounds, region)) continue;
      SDL_Texture* texture = command.copy ? static_cast<SdlTextureCopy*>(command.copy)->texture : nullptr;
      SDL_BlendMode mode = modeFor(command.blend);
      // Commands are never reordered to make larger batches, since blending depends on their
      // order: textures A, A, B, A take three calls. The check for an empty batch lets the first
      // command simply set the state.
      if (!batchIndices.empty() && (texture != batchTexture || mode != batchMode)) flush();
      batchTexture = texture;
      batchMode = mode;
      // Taken before this command's corners are added. Recorded indices count from the command's
      // own first corner, so after a batch of 4 vertices the indices 0, 1, 2 become 4, 5, 6.
      int base = static_cast<int>(batchVertices.size());
      for (std::uint32_t i = 0; i < command.cornerCount; ++i) {
        const raster::Corner& c = frame.corners[command.firstCorner + i];
        batchVertices.push_back(SDL_Vertex{SDL_FPoint{c.x, c.y}, SDL_Color{c.r, c.g, c.b, c.a}, SDL_FPoint{c.u, c.v}});
      }
      for (std::uint32_t i = 0; i < command.indexCount; ++i) {
        batchIndices.push_back(base + frame.indices[command.firstIndex + i]);
      }
    }
    flush();
    SDL_RenderSetClipRect(target, nullptr);
    // Counts the region's area, not what the triangles cover: 10x20 adds 200 however many commands
    // overlap there.
    stats.paintedPixels += static_cast<std::size_t>(region.width) * region.height;
  }

  SDL_Renderer* target;
  bool software;
  bool premultipliedSupported;
  SDL_BlendMode premultipliedMode = premultipliedBlendMode();
  // Declared before the recorder, so a frame's last hold on a texture goes
  // while the copier can still free the texture's SDL copy.
  SdlTextureCopier copier;
  raster::FrameRecorder recorder;
  // Both are empty between calls of paint, and are members so that clear() keeps their capacity
  // for the next batch.
  std::vector<SDL_Vertex> batchVertices;
  std::vector<int> batchIndices;
};

}  // namespace

// One of the two ways is set: painter (into a surface) or geometry.
struct SdlRenderer::State {
  // Forgetting the pointer makes a second call do nothing, so beginFrame, endFrame and the
  // destructor can call it without asking whether a lock is held.
  void unlockSurface() {
    if (lockedSurface) SDL_UnlockSurface(lockedSurface);
    lockedSurface = nullptr;
  }

  // Borrowed: the caller owns it and must keep it alive while frames are drawn into it.
  SDL_Surface* surface = nullptr;
  SDL_Surface* lockedSurface = nullptr;  // from beginFrame to endFrame, where SDL asks for a lock
  std::unique_ptr<raster::RasterRenderer> painter;
  std::unique_ptr<GeometryPath> geometry;
  FrameStats stats;
};

SdlRenderer::SdlRenderer(SDL_Renderer* target) : state(std::make_unique<State>()) {
  state->geometry = std::make_unique<GeometryPath>(target);
}

SdlRenderer::SdlRenderer(SDL_Surface* target) : state(std::make_unique<State>()) {
  state->surface = target;
  state->painter = std::make_unique<raster::RasterRenderer>();
}

// For a caller whose surface may be replaced, as a window's is on resizing. Call it between
// frames, since the painter gets the pixel pointer in beginFrame. Drawing through an SDL_Renderer
// ignores it.
void SdlRenderer::setSurface(SDL_Surface* target) {
  if (state->painter) state->surface = target;
}

// The painter writes whole 32-bit pixels with red, green and blue in fixed places, and beginFrame
// turns the pitch into pixels, so rows must be a multiple of 4 bytes. The alpha mask is not looked
// at. Null gives false.
bool SdlRenderer::canPaintInto(const SDL_Surface* surface) {
  return surface && surface->format && surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0x00FF0000u &&
         surface->format->Gmask == 0x0000FF00u && surface->format->Bmask == 0x000000FFu && surface->pitch % 4 == 0;
}

// A frame that was begun but not ended may still hold the lock.
SdlRenderer::~SdlRenderer() { state->unlockSurface(); }

float SdlRenderer::pixelsPerUnit() const {
  return state->painter ? state->painter->pixelsPerUnit() : state->geometry->pixelsPerUnit();
}
const SdlRenderer::FrameStats& SdlRenderer::lastFrameStats() const { return state->stats; }
// True when the last frame's pixels are still there, so that painting only the changes is enough.
bool SdlRenderer::keepsPixels() const { return state->painter || state->geometry->keepsPixels(); }
bool SdlRenderer::supportsPremultiplied() const { return state->painter || state->geometry->supportsPremultiplied(); }

void SdlRenderer::beginFrame(const raster::FrameFit& fit, int targetWidth, int targetHeight, bool full) {
  State& s = *state;
  s.stats = FrameStats{};
  if (s.geometry) {
    s.geometry->beginFrame(fit, targetWidth, targetHeight, full);
    return;
  }
  s.unlockSurface();
  // Stays as constructed when there is no surface or the lock fails; the painter's frame is begun
  // all the same, so the drawTriangles and endFrame that follow still have a frame to belong to.
  raster::PixelTarget target;
  SDL_Surface* surface = s.surface;
  if (surface && (!SDL_MUSTLOCK(surface) || SDL_LockSurface(surface) == 0)) {
    if (SDL_MUSTLOCK(surface)) s.lockedSurface = surface;
    target.pixels = static_cast<std::uint32_t*>(surface->pixels);
    // The smaller of the two, so a target size larger than the surface cannot lead past its end:
    // 800 asked of a 640-wide surface gives 640.
    target.width = std::min(targetWidth, surface->w);
    target.height = std::min(targetHeight, surface->h);
    // SDL's pitch is in bytes, this one in pixels: 2560 becomes 640.
    target.pitch = surface->pitch / 4;
  }
  s.painter->beginFrame(fit, target, full);
}

void SdlRenderer::drawTriangles(Texture* texture, const Vertex* vertices, std::size_t vertexCount,
                                const std::uint16_t* indices, std::size_t indexCount, BlendMode blend) {
  if (state->painter) {
    state->painter->drawTriangles(texture, vertices, vertexCount, indices, indexCount, blend);
  } else {
    state->geometry->drawTriangles(texture, vertices, vertexCount, indices, indexCount, blend);
  }
}

const std::vector<raster::PixelRect>& SdlRenderer::endFrame() {
  State& s = *state;
  if (s.geometry) return s.geometry->endFrame(s.stats);
  const std::vector<raster::PixelRect>& changed = s.painter->endFrame();
  // Only after the painter has ended its frame, as its pixel pointer is valid just while the lock
  // is held.
  s.unlockSurface();
  const raster::RasterRenderer::FrameStats& painted = s.painter->lastFrameStats();
  // Filled by position, so this list must follow the order of FrameStats's fields.
  s.stats = FrameStats{painted.commands, painted.triangleBatches, painted.paintedPixels, painted.uploads};
  return changed;
}

}  // namespace engine::sdl

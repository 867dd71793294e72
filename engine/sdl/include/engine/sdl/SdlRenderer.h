#pragma once
// The engine's Renderer for SDL targets, in one of two ways:
// - into a 32-bit SDL_Surface (a window surface, an off-screen picture) with
//   the engine's own software rasteriser (raster::RasterRenderer on the
//   surface's pixels): the way to draw without a GPU, and the default;
// - through an SDL_Renderer (an accelerated one such as OpenGL; SDL's own
//   software renderer works too, only slowly), with SDL_RenderGeometry.
//
// - A frame is recorded first (beginFrame, the tree's drawTriangles calls,
//   endFrame) and painted at endFrame. Recording lets the renderer compare the
//   frame with the last one and repaint only the rectangles where the two
//   differ: on the software renderer an animated star costs its own few
//   thousand pixels, not the whole screen. Targets whose pixels do not
//   survive a present (GL back buffers) ask for full frames.
// - Through an SDL_Renderer, consecutive triangles with the same texture and
//   blend mode go to SDL in one call.
// - Each engine Texture is uploaded once, on first draw, and again when its
//   version() changes; the copy lives in the texture's BackendData slot and
//   dies with the texture (or is dropped after this renderer goes).
// - Pictures that cannot be decoded draw nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/raster/FrameFit.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine::sdl {

class SdlRenderer final : public Renderer {
 public:
  // target is not owned and must outlive this renderer.
  explicit SdlRenderer(SDL_Renderer* target);
  // Paints into the surface, which must be one canPaintInto accepts. The
  // surface is not owned; setSurface replaces it (a resized window's).
  explicit SdlRenderer(SDL_Surface* target);
  void setSurface(SDL_Surface* target);
  // 32 bits a pixel, red, green and blue in the ARGB8888 places.
  static bool canPaintInto(const SDL_Surface* surface);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Starts recording a frame for a target of the given size (on a surface, at
  // most the surface's, which stays locked until endFrame where SDL asks for
  // a lock). A full frame repaints everything; otherwise only what differs
  // from the last frame (a change of target size, fit or surface pixels
  // repaints everything too).
  void beginFrame(const raster::FrameFit& fit, int targetWidth, int targetHeight, bool full);
  // Paints the recorded frame (SDL calls are queued, not yet presented) and
  // returns the rectangles it changed, in target pixels; empty when the
  // picture is the same as before.
  const std::vector<raster::PixelRect>& endFrame();

  float pixelsPerUnit() const override;
  void drawTriangles(Texture* texture, const Vertex* vertices, std::size_t vertexCount,
                     const std::uint16_t* indices, std::size_t indexCount, BlendMode blend) override;

  struct FrameStats {
    std::size_t commands = 0;       // drawTriangles calls kept (those on the target)
    std::size_t geometryCalls = 0;  // SDL_RenderGeometry calls made (or, painting, triangle batches)
    std::size_t paintedPixels = 0;  // area of the repainted rectangles
    std::size_t uploads = 0;        // textures uploaded or re-uploaded
  };
  const FrameStats& lastFrameStats() const;
  // True when the target keeps its pixels between frames (a surface, or SDL's
  // software renderer), so repainting only the changes is enough.
  bool keepsPixels() const;
  // False where SDL cannot blend premultiplied pictures (its software
  // renderer); they are then drawn with ordinary alpha blending.
  bool supportsPremultiplied() const;

 private:
  struct State;
  std::unique_ptr<State> state;
};

}  // namespace engine::sdl

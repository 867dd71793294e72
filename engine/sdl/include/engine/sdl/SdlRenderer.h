#pragma once
// The engine's Renderer on an SDL_Renderer (a window's or an off-screen
// surface's).
//
// - A frame is recorded first (beginFrame, the tree's drawTriangles calls,
//   endFrame) and painted at endFrame. Recording lets the renderer compare the
//   frame with the last one and repaint only the rectangles where the two
//   differ: on the software renderer an animated star costs its own few
//   thousand pixels, not the whole screen. Targets whose pixels do not
//   survive a present (GL back buffers) ask for full frames.
// - Consecutive triangles with the same texture and blend mode go to SDL in
//   one call.
// - Each engine Texture is uploaded once, on first draw, and again when its
//   version() changes; the copy lives in the texture's BackendData slot and
//   dies with the texture (or with this renderer, whichever goes first).
// - Pictures that cannot be decoded draw nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/sdl/FrameFit.h"

struct SDL_Renderer;

namespace engine::sdl {

class SdlRenderer final : public Renderer {
 public:
  // target is not owned and must outlive this renderer.
  explicit SdlRenderer(SDL_Renderer* target);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Starts recording a frame for a target of the given size. A full frame
  // repaints everything; otherwise only what differs from the last frame
  // (a change of target size or fit repaints everything too).
  void beginFrame(const FrameFit& fit, int targetWidth, int targetHeight, bool full);
  // Paints the recorded frame (SDL calls are queued, not yet presented) and
  // returns the rectangles it changed, in target pixels; empty when the
  // picture is the same as before.
  const std::vector<PixelRect>& endFrame();

  float pixelsPerUnit() const override;
  void drawTriangles(Texture* texture, const Vertex* vertices, std::size_t vertexCount,
                     const std::uint16_t* indices, std::size_t indexCount, BlendMode blend) override;

  struct FrameStats {
    std::size_t commands = 0;       // drawTriangles calls kept (those on the target)
    std::size_t geometryCalls = 0;  // SDL_RenderGeometry calls made
    std::size_t paintedPixels = 0;  // area of the repainted rectangles
    std::size_t uploads = 0;        // textures uploaded or re-uploaded
  };
  const FrameStats& lastFrameStats() const;
  // True for SDL's software renderer, whose target keeps its pixels between frames.
  bool isSoftware() const;
  // False where SDL cannot blend premultiplied pictures (the software
  // renderer); they are then drawn with ordinary alpha blending.
  bool supportsPremultiplied() const;

 private:
  struct State;
  std::unique_ptr<State> state;
};

}  // namespace engine::sdl

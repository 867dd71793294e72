#pragma once
// The engine's Renderer for plain 32-bit pixel buffers (an SDL surface's
// pixels, a browser canvas's), painted with the engine's own rasteriser.
//
// - A frame is recorded first (beginFrame, the tree's drawTriangles calls,
//   endFrame) and painted at endFrame, and only where it differs from the
//   frame before: an animated star costs its own few thousand pixels, not the
//   whole screen. Pixels outside the returned rectangles are not written.
// - Upright, unturned pictures (most of a frame) take a faster rectangle path.
// - Each engine Texture is converted once, on first draw, and again when its
//   version() changes; the copy lives in the texture's BackendData slot and
//   dies with the texture (or is dropped after this renderer goes).
// - Pictures that cannot be decoded draw nothing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/raster/FrameFit.h"
#include "engine/raster/RegionPainter.h"
#include "engine/raster/SoftwarePainter.h"
#include "engine/render/Renderer.h"

namespace engine {
class Director;
}

namespace engine::raster {

class RasterRenderer final : public Renderer {
 public:
  RasterRenderer();
  ~RasterRenderer() override;
  RasterRenderer(const RasterRenderer&) = delete;
  RasterRenderer& operator=(const RasterRenderer&) = delete;

  // Starts recording a frame for the target, which must stay valid until
  // endFrame. full repaints everything; otherwise only what differs from the
  // last frame (a change of target size, pixels pointer or fit repaints
  // everything too). A target without pixels, with a side of 0 or a pitch
  // below its width is left alone and draws nothing.
  void beginFrame(const FrameFit& fit, const PixelTarget& target, bool full);
  // Paints the recorded frame and returns the rectangles it changed, in
  // target pixels; empty when the picture is the same as before. The
  // rectangles stay valid until the next beginFrame.
  // For a frame painted elsewhere too (by a painter holding copies of the
  // pictures), handoff gets the frame and those rectangles while the frame's
  // pictures are alive; with paintHere false the target is left alone.
  using FrameHandoff = std::function<void(const PaintableFrame& frame, const std::vector<PixelRect>& changed)>;
  const std::vector<PixelRect>& endFrame(bool paintHere = true, const FrameHandoff& handoff = nullptr);
  // Makes this renderer's copy of the texture now (decoding its file) unless
  // it has one, so that the frame first drawing it need not; false when the
  // texture has no usable pixels.
  bool prepare(Texture& texture);
  // The same, giving this renderer's picture of the texture and the serial
  // frames know it by (for a painter elsewhere); null when it has no usable pixels.
  const Picture* preparePicture(Texture& texture, std::uint64_t* serial);

  // Target pixels per design unit, from the frame's fit (1 before any frame).
  float pixelsPerUnit() const override;
  void drawTriangles(Texture* texture, const Vertex* vertices, std::size_t vertexCount,
                     const std::uint16_t* indices, std::size_t indexCount, BlendMode blend) override;

  struct FrameStats {
    std::size_t commands = 0;         // drawTriangles calls kept (those on the target)
    std::size_t triangleBatches = 0;  // painter calls for triangles (rectangles not counted)
    std::size_t paintedPixels = 0;    // area of the repainted rectangles
    std::size_t uploads = 0;          // textures converted or converted again
  };
  const FrameStats& lastFrameStats() const;

 private:
  struct State;
  std::unique_ptr<State> state;
};

// The device frame's place in a target of the given size: the director's
// view's frame size and scale, or without a view the target itself at one
// pixel a design unit.
FrameFit fitDirectorFrame(const Director& director, int targetWidth, int targetHeight);

// Draws the director's current scene (and overlay) into the renderer for a
// target: the fit of the device frame into the target, beginFrame, the tree,
// endFrame(paintHere, handoff). Returns endFrame's rectangles.
const std::vector<PixelRect>& drawDirectorFrame(Director& director, RasterRenderer& renderer,
                                                const PixelTarget& target, bool full, bool paintHere = true,
                                                const RasterRenderer::FrameHandoff& handoff = nullptr);

}  // namespace engine::raster

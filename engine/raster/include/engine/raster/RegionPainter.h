#pragma once
// Painting a recorded frame into pixels, one rectangle at a time: the
// rasteriser's half of RasterRenderer, shared with a painter elsewhere (the
// browser's worker) that holds its own copies of the pictures.

#include <cstddef>

#include "engine/raster/FrameFit.h"
#include "engine/raster/FrameRecorder.h"
#include "engine/raster/SoftwarePainter.h"

namespace engine::raster {

struct PaintableFrame {
  const RecordedFrame* frame = nullptr;
  Picture* const* pictures = nullptr;  // one per command, null where untextured
  PixelRect picture;  // the device frame's place in the target: the bars beside it stay black
};

// Repaints the region of the target (which it must lie in) from the frame:
// black, then every command that reaches it, in order. Returns the painter
// calls made for triangles (rectangles not counted).
std::size_t paintRegion(const PixelTarget& target, const PaintableFrame& frame, const PixelRect& region);

}  // namespace engine::raster

#include "engine/raster/RegionPainter.h"

#include <algorithm>

namespace engine::raster {
namespace {

constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

}  // namespace

std::size_t paintRegion(const PixelTarget& target, const PaintableFrame& painted, const PixelRect& region) {
  const RecordedFrame& frame = *painted.frame;
  Clip whole{region.x, region.y, region.x + region.width, region.y + region.height};
  // Only the device frame's picture is drawn into: the bars beside it (a
  // window or page of another shape) stay black, whatever the scene puts
  // beyond its visible size.
  const PixelRect& picture = painted.picture;
  Clip clip{std::max(whole.x0, picture.x), std::max(whole.y0, picture.y),
            std::min(whole.x1, picture.x + picture.width), std::min(whole.y1, picture.y + picture.height)};
  bool inPicture = clip.x0 == whole.x0 && clip.y0 == whole.y0 && clip.x1 == whole.x1 && clip.y1 == whole.y1;
  bool covered = false;
  for (const DrawCommand& command : frame.commands) {
    if (!inPicture || !overlaps(command.bounds, region)) continue;
    // An opaque picture over the whole region (a background) makes clearing it first pointless.
    if (command.isRectangle && command.blend == Blend::Copy) {
      Clip c = coverage(command.rectangle);
      covered = c.x0 <= clip.x0 && c.y0 <= clip.y0 && c.x1 >= clip.x1 && c.y1 >= clip.y1;
    }
    break;
  }
  if (!covered) fill(target, whole, kOpaqueBlack);
  if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return 0;

  std::size_t triangleBatches = 0;
  for (std::size_t i = 0; i < frame.commands.size(); ++i) {
    const DrawCommand& command = frame.commands[i];
    if (!overlaps(command.bounds, region)) continue;
    Picture* picture = painted.pictures[i];
    if (command.isRectangle) {
      drawRectangle(target, clip, picture, command.rectangle, command.blend);
      continue;
    }
    drawTriangles(target, clip, picture, frame.corners.data() + command.firstCorner,
                  frame.indices.data() + command.firstIndex, command.indexCount, command.blend);
    ++triangleBatches;
  }
  return triangleBatches;
}

}  // namespace engine::raster

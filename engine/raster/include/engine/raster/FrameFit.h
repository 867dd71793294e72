#pragma once
// Where the device frame sits inside a target of another size (a resized or
// HiDPI window): scaled to fit, keeping its aspect, centred, the rest black.
//
// Three spaces meet here: design units (y up, the game's), device-frame
// pixels (y down, what GLView calls view pixels) and target pixels (y down,
// what the renderer writes: a window's drawable or an off-screen surface).

#include "engine/base/Types.h"

namespace engine::raster {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

// Whether two rectangles share a pixel (an empty one shares none).
inline bool overlaps(const PixelRect& a, const PixelRect& b) {
  return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < b.x + b.width &&
         b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

struct FrameFit {
  PixelRect picture;        // the device frame's place in the target
  float framePixelScale = 1;  // target pixels per device-frame pixel
  float pixelsPerUnit = 1;  // target pixels per design unit
  // Target pixel of design point (x, y): (originX + ppu * x, originY - ppu * y).
  float originX = 0;
  float originY = 0;

  Vec2 designToTarget(Vec2 design) const {
    return {originX + pixelsPerUnit * design.x, originY - pixelsPerUnit * design.y};
  }
  // A target pixel in device-frame pixels (may fall outside the frame, in the
  // black bars).
  Vec2 targetToFrame(Vec2 target) const {
    return {(target.x - picture.x) / framePixelScale, (target.y - picture.y) / framePixelScale};
  }
  bool isInsidePicture(Vec2 target) const {
    return target.x >= picture.x && target.y >= picture.y && target.x < picture.x + picture.width &&
           target.y < picture.y + picture.height;
  }
};

// frame: the device frame in pixels; designScale: device pixels per design
// unit (GLView::getScale). A degenerate frame or target gives an empty picture.
FrameFit fitFrame(Size frame, float designScale, int targetWidth, int targetHeight);

// The largest size of the frame's aspect that fits in the given bounds, never
// larger than the frame itself: the window size on a small display.
Size fitWithin(Size frame, Size bounds);

}  // namespace engine::raster

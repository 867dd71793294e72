#include "engine/raster/FrameFit.h"

#include <algorithm>
#include <cmath>

namespace engine::raster {

FrameFit fitFrame(Size frame, float designScale, int targetWidth, int targetHeight) {
  FrameFit fit;
  if (frame.width <= 0 || frame.height <= 0 || targetWidth <= 0 || targetHeight <= 0) {
    fit.picture = PixelRect{0, 0, 0, 0};
    return fit;
  }
  double k = std::min(targetWidth / static_cast<double>(frame.width), targetHeight / static_cast<double>(frame.height));
  int width = std::clamp(static_cast<int>(std::lround(frame.width * k)), 1, targetWidth);
  int height = std::clamp(static_cast<int>(std::lround(frame.height * k)), 1, targetHeight);
  // Whole-pixel offsets keep an unscaled picture on the pixel grid, so
  // sprites at whole design positions are copied, not resampled.
  fit.picture = PixelRect{(targetWidth - width) / 2, (targetHeight - height) / 2, width, height};
  fit.framePixelScale = static_cast<float>(k);
  fit.pixelsPerUnit = static_cast<float>(k * designScale);
  fit.originX = static_cast<float>(fit.picture.x);
  // The design origin is the frame's bottom-left corner.
  fit.originY = static_cast<float>(fit.picture.y + height);
  return fit;
}

Size fitWithin(Size frame, Size bounds) {
  if (frame.width <= 0 || frame.height <= 0 || bounds.width <= 0 || bounds.height <= 0) return frame;
  double k = std::min({1.0, bounds.width / static_cast<double>(frame.width), bounds.height / static_cast<double>(frame.height)});
  return Size(static_cast<float>(std::floor(frame.width * k)), static_cast<float>(std::floor(frame.height * k)));
}

}  // namespace engine::raster

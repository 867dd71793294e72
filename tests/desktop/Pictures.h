#pragma once
// Reading test pictures: pixels, regions and colour names.

#include <string>

#include "engine/base/Types.h"
#include "engine/render/Image.h"

namespace pictures {

engine::Color4B pixel(const engine::Image& image, int x, int y);
// The mean colour of the (2r+1) x (2r+1) square around (x, y), clipped to the picture.
engine::Color4B meanAround(const engine::Image& image, int x, int y, int radius);
// How many different colours the picture holds (a blank screen has one).
std::size_t distinctColours(const engine::Image& image);
// The share of pixels that are exactly the most common colour.
double shareOfCommonestColour(const engine::Image& image);
// Mean of (r + g + b) / 3 over a rectangle of pixels.
double meanBrightness(const engine::Image& image, int x, int y, int width, int height);
// "blue", "green", "purple", "red", "yellow" or "other", by hue.
std::string colourName(engine::Color4B colour);
// A picture of one colour.
engine::Image solid(int width, int height, engine::Color4B colour);
std::string describe(engine::Color4B colour);

}  // namespace pictures

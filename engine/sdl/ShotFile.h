#pragma once
// Writing a screenshot, shared by both SDL backends.

#include <string>

#include "engine/render/Image.h"

namespace engine::sdl {

// Writes the picture to exactly this path (nothing else is created); false
// with one log line when it cannot.
bool writeShot(const Image& picture, const std::string& pngPath);

}  // namespace engine::sdl

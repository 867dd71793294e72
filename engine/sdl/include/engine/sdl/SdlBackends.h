#pragma once
// The desktop's backends on SDL2.
//
// Window: a real window in real time. The picture is the device frame
// (BackendConfig::framePixels) scaled to the window's drawable, aspect kept,
// black bars around; the window starts at the frame's size, or smaller to fit
// the display. Software rendering by default; SDL_RENDER_DRIVER=opengl (or
// another SDL driver name) in the environment picks another renderer.
//
// Offscreen: the same renderer into a picture in memory, no display needed,
// the virtual clock; screenshots show exactly what a window of the frame's
// size would.
//
// Both install the SDL_mixer audio engine at open() when the configuration
// asks for audio and a device exists.

#include <memory>

#include "engine/platform/Backend.h"

namespace engine::sdl {

std::unique_ptr<Backend> createWindowBackend();
std::unique_ptr<Backend> createOffscreenBackend();

}  // namespace engine::sdl

#include "desktop/Platform.h"

#include "engine/platform/Backend.h"
#ifdef STARFALL_HAVE_SDL
#include "engine/sdl/SdlBackends.h"
#endif

namespace desktop {

std::unique_ptr<engine::Backend> createBackend(const Options& options, std::string* error) {
  switch (options.mode) {
    case Options::Mode::Headless: return engine::createHeadlessBackend();
#ifdef STARFALL_HAVE_SDL
    case Options::Mode::Offscreen: return engine::sdl::createOffscreenBackend();
    case Options::Mode::Window: return engine::sdl::createWindowBackend();
#else
    case Options::Mode::Offscreen:
    case Options::Mode::Window: break;
#endif
  }
  *error = "this build has no SDL2 support; use --headless (install libsdl2-dev and libsdl2-mixer-dev to get it)";
  return nullptr;
}

}  // namespace desktop

/*
 * Turns the chosen mode into an engine backend and fills in the window's title, icon and placement
 * file. Headless is available in every build; the other two modes need STARFALL_HAVE_SDL, and
 * without it they break out of the switch to the error at the end.
 */
#include "desktop/Platform.h"

#include <cstdlib>

#include "engine/platform/Backend.h"
#ifdef STARFALL_HAVE_SDL
#include "engine/sdl/SdlBackends.h"
#endif

namespace desktop {

extern const std::uint8_t kWindowIconPng[];
extern const std::size_t kWindowIconPng_size;

namespace {

// A variable set to empty text counts as not set.
bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

std::unique_ptr<engine::Backend> createBackend(const Options& options, std::string* error) {
  switch (options.mode) {
    case Options::Mode::Headless: return engine::createHeadlessBackend();
#ifdef STARFALL_HAVE_SDL
    case Options::Mode::Offscreen: return engine::sdl::createOffscreenBackend();
    case Options::Mode::Window:
      // SDL would find a driver that shows nothing and the game would run
      // unseen; a driver asked for by name is left to SDL.
      if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !isSet("SDL_VIDEODRIVER")) {
        *error = "no display: set DISPLAY, or use --offscreen or --headless";
        // Any one of the three variables is enough to get past this check; off-screen drawing
        // never comes through it.
        return nullptr;
      }
      return engine::sdl::createWindowBackend();
#else
    case Options::Mode::Offscreen:
    case Options::Mode::Window: break;
#endif
  }
  *error = "this build has no SDL2 support; use --headless (install libsdl2-dev and libsdl2-mixer-dev to get it)";
  return nullptr;
}

void describeWindow(engine::BackendConfig* config, const std::string& dataDirectory) {
  config->title = "繁星坠落 Starfall";
  config->iconPng.assign(kWindowIconPng, kWindowIconPng + kWindowIconPng_size);
  config->placementFile = dataDirectory + "/window.ini";
}

}  // namespace desktop

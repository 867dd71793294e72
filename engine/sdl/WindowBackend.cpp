#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <vector>

#include "ShotFile.h"
#include "engine/base/Log.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/input/Hover.h"
#include "engine/media/AudioEngine.h"
#include "engine/node/Node.h"
#include "engine/render/Image.h"
#include "engine/sdl/OffscreenCanvas.h"
#include "engine/sdl/SdlAudioEngine.h"
#include "engine/sdl/SdlBackends.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/WindowPlacement.h"

namespace engine::sdl {
namespace {

// Room left on the display for the window's title bar and borders.
constexpr int kDecorationAllowance = 48;
constexpr int kMouseTouchId = 0;

double monotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

bool namesGLDriver(const char* driver) { return driver && std::strncmp(driver, "opengl", 6) == 0; }

// F11, or Alt+Enter as in other full-screen programs.
bool togglesFullscreen(const SDL_Keysym& key) {
  return key.sym == SDLK_F11 || ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT));
}

class WindowBackend final : public Backend {
 public:
  ~WindowBackend() override {
    rememberPlacement();
    drawer.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool open(const BackendConfig& config) override {
    frame = config.framePixels;
    // Without this SDL backs even a plain window surface with a GL texture,
    // loading the GL stack (and, with no GPU, a whole LLVM) anyway.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      log(LogLevel::Error, "window", "cannot open the display: %s", SDL_GetError());
      return false;
    }
    videoStarted = true;
    // Without a display SDL falls back on a driver that shows nothing, and
    // the game would run on unseen; only asked for by name is it wanted.
    const char* video = SDL_GetCurrentVideoDriver();
    if (video && (!std::strcmp(video, "offscreen") || !std::strcmp(video, "dummy")) && !SDL_getenv("SDL_VIDEODRIVER")) {
      log(LogLevel::Error, "window", "no display to open a window on");
      return false;
    }
    placementFile = config.placementFile;
    if (!createWindow(config.title)) return false;
    setIcon(config.iconPng);
    // Shown only now that the renderer exists, so the window is mapped once.
    SDL_ShowWindow(window);
    // The device itself opens once the first frame is up.
    if (config.withAudio) AudioEngine::setShared(std::make_unique<SdlAudioEngine>());
    return true;
  }

  void pollEvents(Director& director) override {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event, director);
    SdlAudioEngine::settleLiveEngine();
  }

  void present(Director& director) override {
    std::uint64_t revision = Node::getVisualRevision();
    bool busy = director.isAnimationRunning() && director.secondsUntilBusy() <= 0;
    if (shown && !mustRepaint && !busy && revision == drawnRevision) return;
    drawnRevision = revision;
    int width = 0, height = 0;
    if (renderer) {
      SDL_GetRendererOutputSize(renderer, &width, &height);
    } else {
      // The same surface until the window's size changes; then a new one.
      SDL_Surface* surface = SDL_GetWindowSurface(window);
      if (!surface) return;
      drawer->setSurface(surface);
      width = surface->w;
      height = surface->h;
    }
    // A GL back buffer does not keep the last frame, so it is drawn whole.
    bool full = mustRepaint || !drawer->keepsPixels();
    const std::vector<raster::PixelRect>& changed = drawDirectorFrame(director, *drawer, width, height, full);
    mustRepaint = false;
    if (changed.empty()) return;
    if (drawer->keepsPixels()) {
      // Only the changed pixels travel to the window system.
      if (renderer) SDL_RenderFlush(renderer);
      std::vector<SDL_Rect> rects;
      for (const raster::PixelRect& r : changed) rects.push_back(SDL_Rect{r.x, r.y, r.width, r.height});
      SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
    } else {
      SDL_RenderPresent(renderer);
    }
    if (!shown) {
      shown = true;
      log(LogLevel::Debug, "window", "first frame shown at %.6f s (monotonic clock)", monotonicSeconds());
      SdlAudioEngine::startDeviceOfLiveEngine();
    }
  }

  bool screenshot(Director& director, const std::string& pngPath) override {
    // Always the device frame's own size, whatever the window's size is now.
    auto canvas = OffscreenCanvas::create(static_cast<int>(frameSize(director).width),
                                          static_cast<int>(frameSize(director).height));
    if (!canvas) return false;
    canvas->draw(director, true);
    return writeShot(canvas->readPixels(), pngPath);
  }

  bool quitRequested() const override { return quit; }

  void waitForInput(double seconds) override {
    // Nothing is on the screen yet: the first frame comes before any rest.
    if (!shown || !(seconds > 0)) return;
    int milliseconds = static_cast<int>(std::ceil(std::min(seconds, 60.0) * 1000));
    SDL_WaitEventTimeout(nullptr, milliseconds);
  }

  bool hasVirtualClock() const override { return false; }

 private:
  bool createWindow(const std::string& title) {
    Size size = frame;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      size = raster::fitWithin(frame, Size(static_cast<float>(usable.w),
                                   static_cast<float>(std::max(usable.h - kDecorationAllowance, 1))));
    }
    int width = std::max(1, static_cast<int>(size.width)), height = std::max(1, static_cast<int>(size.height));
    // Half the device frame: the stars are still large enough to tap.
    Size smallest = raster::fitWithin(Size(frame.width / 2, frame.height / 2), size);
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (std::optional<WindowPlacement> kept = keptPlacement(smallest)) {
      x = kept->x, y = kept->y, width = kept->width, height = kept->height;
    }
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // SDL_RENDER_DRIVER in the environment asks for one of SDL's renderers
    // (opengl, opengles2, software); without it the engine's rasteriser
    // paints the window surface, which starts faster and holds far less
    // memory where there is no GPU.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    bool wantsRenderer = driver && *driver;
    // A GL renderer on a window made without GL makes SDL re-create the window.
    bool wantsGL = namesGLDriver(driver);
    window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags | (wantsGL ? SDL_WINDOW_OPENGL : 0));
    if (!window) {
      log(LogLevel::Error, "window", "cannot open a window: %s", SDL_GetError());
      return false;
    }
    if (wantsRenderer) {
      renderer = SDL_CreateRenderer(window, -1, 0);
      if (!renderer) {
        log(LogLevel::Warning, "window", "no %s renderer (%s): painting in software", driver, SDL_GetError());
        if (wantsGL) {
          SDL_DestroyWindow(window);
          window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
          if (!window) return false;
        }
      }
    }
    if (renderer) {
      drawer = std::make_unique<SdlRenderer>(renderer);
    } else {
      SDL_Surface* surface = SDL_GetWindowSurface(window);
      if (!SdlRenderer::canPaintInto(surface)) {
        // An unusual visual (16-bit, say): SDL converts for its own renderer.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) {
          log(LogLevel::Error, "window", "cannot draw into the window: %s", SDL_GetError());
          return false;
        }
        drawer = std::make_unique<SdlRenderer>(renderer);
      } else {
        drawer = std::make_unique<SdlRenderer>(surface);
      }
    }
    SDL_SetWindowMinimumSize(window, std::max(1, static_cast<int>(smallest.width)),
                             std::max(1, static_cast<int>(smallest.height)));
    SDL_RendererInfo info{};
    if (renderer) SDL_GetRendererInfo(renderer, &info);
    log(LogLevel::Debug, "window", "%dx%d window, %s", width, height,
        renderer ? info.name : "the engine's rasteriser");
    return true;
  }

  // The placement kept from the last run, if it is still usable: at least
  // `smallest` and at most a display's usable area, and mostly on a display.
  std::optional<WindowPlacement> keptPlacement(Size smallest) const {
    if (placementFile.empty()) return std::nullopt;
    std::optional<WindowPlacement> kept = loadWindowPlacement(placementFile);
    if (!kept) return std::nullopt;
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
      SDL_Rect usable;
      if (SDL_GetDisplayUsableBounds(display, &usable) != 0) continue;
      SDL_Rect shown{kept->x, kept->y, kept->width, kept->height}, overlap;
      // Enough of it on this display to grab and move it.
      if (!SDL_IntersectRect(&shown, &usable, &overlap) || overlap.w < 64 || overlap.h < 64) continue;
      kept->width = std::clamp(kept->width, static_cast<int>(smallest.width), std::max(usable.w, 1));
      kept->height = std::clamp(kept->height, static_cast<int>(smallest.height),
                                std::max(usable.h - kDecorationAllowance, 1));
      return kept;
    }
    return std::nullopt;
  }

  // What the window is now, unless it fills the screen or is minimised: the
  // size a player gave it by hand is what comes back next time.
  void notePlacement() {
    if (!window || (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP |
                                                   SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) {
      return;
    }
    WindowPlacement now;
    SDL_GetWindowPosition(window, &now.x, &now.y);
    SDL_GetWindowSize(window, &now.width, &now.height);
    windowed = now;
  }

  void rememberPlacement() {
    if (!window || placementFile.empty()) return;
    notePlacement();
    std::string whyNot;
    if (windowed && !saveWindowPlacement(placementFile, *windowed, &whyNot)) {
      log(LogLevel::Warning, "window", "cannot keep the window's size in %s: %s", placementFile.c_str(), whyNot.c_str());
    }
  }

  void setIcon(const std::vector<std::uint8_t>& png) {
    if (png.empty()) return;
    std::optional<Image> icon = decodePng(png.data(), png.size());
    if (!icon) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon->rgba.data(), icon->width, icon->height, 32,
                                                              icon->width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
  }

  void toggleFullscreen() {
    bool full = SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (!full) notePlacement();
    // The desktop's own mode: no mode switch, and the picture is fitted to
    // the screen like to any window, bars and all.
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      log(LogLevel::Warning, "window", "cannot change to %s: %s", full ? "a window" : "full screen", SDL_GetError());
    }
    mustRepaint = true;
  }

  void drawableSize(int* width, int* height) const {
    if (renderer) {
      SDL_GetRendererOutputSize(renderer, width, height);
    } else {
      SDL_GetWindowSizeInPixels(window, width, height);
    }
  }

  Size frameSize(Director& director) const {
    GLView* view = director.getOpenGLView();
    return view ? view->getFrameSize() : frame;
  }

  // A point in window coordinates, in device-frame pixels; false when it lies
  // in the black bars.
  bool toFrame(Director& director, float windowX, float windowY, Vec2* framePixel) const {
    int windowWidth = 0, windowHeight = 0, width = 0, height = 0;
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    drawableSize(&width, &height);
    if (windowWidth <= 0 || windowHeight <= 0) return false;
    GLView* view = director.getOpenGLView();
    raster::FrameFit fit = raster::fitFrame(frameSize(director), view ? view->getScale() : 1.0f, width, height);
    Vec2 target(windowX * width / windowWidth, windowY * height / windowHeight);
    *framePixel = fit.targetToFrame(target);
    return fit.isInsidePicture(target);
  }

  void touch(Director& director, TouchPhase phase, int id, float windowX, float windowY) {
    Vec2 pixel;
    bool inside = toFrame(director, windowX, windowY, &pixel);
    if (phase == TouchPhase::Began && !inside) return;
    director.queueTouch(phase, id, pixel);
  }

  // A mouse over the picture without a press: the game may show what a tap
  // there would do. Only what that changes on the screen is drawn again.
  void hover(Director& director, float windowX, float windowY) {
    Vec2 pixel;
    GLView* view = director.getOpenGLView();
    if (!view || !toFrame(director, windowX, windowY, &pixel)) {
      Hover::shared().setPoint(std::nullopt);
      return;
    }
    Hover::shared().setPoint(view->viewToDesign(pixel));
  }

  void enterBackground() {
    if (inBackground) return;
    inBackground = true;
    SdlAudioEngine::setInBackgroundOfLiveEngine(true);
    if (auto* app = Application::getInstance()) app->applicationDidEnterBackground();
  }

  void enterForeground() {
    if (!inBackground) return;
    inBackground = false;
    SdlAudioEngine::setInBackgroundOfLiveEngine(false);
    mustRepaint = true;
    if (auto* app = Application::getInstance()) app->applicationWillEnterForeground();
  }

  void handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
      case SDL_WINDOWEVENT_MINIMIZED:
      case SDL_WINDOWEVENT_HIDDEN: enterBackground(); break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_MAXIMIZED: enterForeground(); break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        notePlacement();
        mustRepaint = true;
        break;
      case SDL_WINDOWEVENT_MOVED: notePlacement(); break;
      case SDL_WINDOWEVENT_EXPOSED: mustRepaint = true; break;
      case SDL_WINDOWEVENT_LEAVE: Hover::shared().setPoint(std::nullopt); break;
      case SDL_WINDOWEVENT_CLOSE: quit = true; break;
      default: break;
    }
  }

  void handle(const SDL_Event& event, Director& director) {
    switch (event.type) {
      case SDL_QUIT: quit = true; break;
      case SDL_WINDOWEVENT: handleWindowEvent(event.window); break;
      case SDL_MOUSEBUTTONDOWN:
        // Touches arrive as fingers; their copies as mouse clicks are dropped.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        mouseDown = true;
        touch(director, TouchPhase::Began, kMouseTouchId, static_cast<float>(event.button.x),
              static_cast<float>(event.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        if (!mouseDown) {
          hover(director, static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
          break;
        }
        touch(director, TouchPhase::Moved, kMouseTouchId, static_cast<float>(event.motion.x),
              static_cast<float>(event.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (!mouseDown || event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        mouseDown = false;
        touch(director, TouchPhase::Ended, kMouseTouchId, static_cast<float>(event.button.x),
              static_cast<float>(event.button.y));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: finger(event.tfinger, director); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        SDL_Keycode key = event.key.keysym.sym;
        if (togglesFullscreen(event.key.keysym)) {
          if (event.type == SDL_KEYDOWN && !event.key.repeat) toggleFullscreen();
          break;
        }
        if (event.key.repeat || (key != SDLK_ESCAPE && key != SDLK_AC_BACK)) break;
        director.queueKey(KeyCode::Back, event.type == SDL_KEYDOWN);
        break;
      }
      default: break;
    }
  }

  void finger(const SDL_TouchFingerEvent& event, Director& director) {
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    float x = event.x * windowWidth, y = event.y * windowHeight;
    if (event.type == SDL_FINGERDOWN) {
      int id = nextFingerId++;
      fingers[event.fingerId] = id;
      touch(director, TouchPhase::Began, id, x, y);
      return;
    }
    auto found = fingers.find(event.fingerId);
    if (found == fingers.end()) return;
    touch(director, event.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved, found->second, x, y);
    if (event.type == SDL_FINGERUP) fingers.erase(found);
  }

  Size frame{640, 960};
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SdlRenderer> drawer;
  bool videoStarted = false;
  bool shown = false;
  bool mustRepaint = true;
  bool quit = false;
  bool inBackground = false;
  bool mouseDown = false;
  std::uint64_t drawnRevision = 0;
  std::string placementFile;                // "" = not kept
  std::optional<WindowPlacement> windowed;  // the last size and place as a window
  std::map<SDL_FingerID, int> fingers;
  int nextFingerId = 1;
};

}  // namespace

std::unique_ptr<Backend> createWindowBackend() { return std::make_unique<WindowBackend>(); }

}  // namespace engine::sdl

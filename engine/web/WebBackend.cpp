#include "engine/web/WebBackend.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CanvasPixels.h"
#include "WebPage.h"
#include "engine/base/Log.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/media/AudioEngine.h"
#include "engine/media/ParticleSystem.h"
#include "engine/media/SkeletonAnimation.h"
#include "engine/node/Node.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/web/WebAudioEngine.h"

namespace engine::web {
namespace {

constexpr const char* kCanvas = "#canvas";
constexpr int kMouseTouchId = 0;
constexpr long kNoFinger = -1;

// The page's callbacks (history, visibility) reach this backend.
WebBackend* livePage = nullptr;

double devicePixelRatio() {
  double ratio = emscripten_get_device_pixel_ratio();
  return ratio > 0 ? ratio : 1;
}

void cssSize(double* width, double* height) {
  if (emscripten_get_element_css_size(kCanvas, width, height) != EMSCRIPTEN_RESULT_SUCCESS) *width = *height = 0;
}

int backingSide(double css, double ratio) { return std::max(1, static_cast<int>(std::lround(css * ratio))); }

// [x, y, w, h] for each rectangle, as the page's side reads them.
std::vector<int> rectangleWords(const std::vector<raster::PixelRect>& rects) {
  std::vector<int> words;
  words.reserve(rects.size() * 4);
  for (const raster::PixelRect& r : rects) words.insert(words.end(), {r.x, r.y, r.width, r.height});
  return words;
}

// Rectangles sent to the worker while it was behind pile up; past this many
// their bounding box goes instead.
constexpr std::size_t kMostUnsentRects = 64;

}  // namespace

// What the page's touch and mouse callbacks share.
struct WebBackend::Input {
  WebBackend* backend = nullptr;
  long finger = kNoFinger;  // the browser's identifier of the finger that owns the gesture
  int fingerTouchId = 0;    // the director's id for it
  int nextTouchId = 1;
  bool mouseDown = false;

  // A point in the canvas's CSS pixels as device-frame pixels; false when it
  // falls in the black bars.
  bool toFrame(double cssX, double cssY, Vec2* framePixel) const {
    const WebBackend& b = *backend;
    if (b.cssWidth <= 0 || b.cssHeight <= 0) return false;
    raster::FrameFit fit = raster::fitDirectorFrame(Director::getInstance(), b.width, b.height);
    Vec2 target(static_cast<float>(cssX * b.width / b.cssWidth), static_cast<float>(cssY * b.height / b.cssHeight));
    *framePixel = fit.targetToFrame(target);
    return fit.isInsidePicture(target);
  }

  bool touch(TouchPhase phase, int id, double cssX, double cssY) const {
    Vec2 pixel;
    bool inside = toFrame(cssX, cssY, &pixel);
    if (phase == TouchPhase::Began && !inside) return false;
    Director::getInstance().queueTouch(phase, id, pixel);
    backend->wake();
    return true;
  }

  static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void* data) {
    auto& in = *static_cast<Input*>(data);
    for (int i = 0; i < event->numTouches; ++i) {
      const EmscriptenTouchPoint& point = event->touches[i];
      if (!point.isChanged) continue;
      if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        // A second finger while one is down (or the mouse) is ignored, as the
        // game's listeners follow one touch.
        if (in.finger != kNoFinger || in.mouseDown) continue;
        int id = in.nextTouchId++;
        if (in.touch(TouchPhase::Began, id, point.targetX, point.targetY)) {
          in.finger = point.identifier;
          in.fingerTouchId = id;
        }
        continue;
      }
      if (point.identifier != in.finger) continue;
      TouchPhase phase = type == EMSCRIPTEN_EVENT_TOUCHMOVE    ? TouchPhase::Moved
                         : type == EMSCRIPTEN_EVENT_TOUCHEND   ? TouchPhase::Ended
                                                                 : TouchPhase::Cancelled;
      in.touch(phase, in.fingerTouchId, point.targetX, point.targetY);
      if (phase != TouchPhase::Moved) in.finger = kNoFinger;
    }
    // Handled: no scrolling, no zoom, and no mouse events made up from the touch.
    return EM_TRUE;
  }

  static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void* data) {
    auto& in = *static_cast<Input*>(data);
    switch (type) {
      case EMSCRIPTEN_EVENT_MOUSEDOWN:
        if (event->button != 0 || in.mouseDown || in.finger != kNoFinger) return EM_FALSE;
        in.mouseDown = in.touch(TouchPhase::Began, kMouseTouchId, event->targetX, event->targetY);
        return EM_TRUE;
      case EMSCRIPTEN_EVENT_MOUSEMOVE:
        if (!in.mouseDown) return EM_FALSE;
        in.touch(TouchPhase::Moved, kMouseTouchId, event->targetX, event->targetY);
        return EM_TRUE;
      case EMSCRIPTEN_EVENT_MOUSEUP:
        if (event->button != 0 || !in.mouseDown) return EM_FALSE;
        in.mouseDown = false;
        in.touch(TouchPhase::Ended, kMouseTouchId, event->targetX, event->targetY);
        return EM_TRUE;
      default: return EM_FALSE;
    }
  }

  static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* event, void* data) {
    auto& in = *static_cast<Input*>(data);
    if (std::strcmp(event->key, "Escape") != 0) return EM_FALSE;
    if (!event->repeat) Director::getInstance().queueKey(KeyCode::Back, type == EMSCRIPTEN_EVENT_KEYDOWN);
    in.backend->wake();
    return EM_TRUE;
  }

  static EM_BOOL onResize(int, const EmscriptenUiEvent*, void* data) {
    static_cast<Input*>(data)->backend->resizePending = true;
    static_cast<Input*>(data)->backend->wake();
    return EM_FALSE;
  }
};

WebBackend::WebBackend(bool virtualClock) : virtualClock(virtualClock), input(std::make_unique<Input>()) {
  input->backend = this;
}

WebBackend::~WebBackend() {
  emscripten_html5_remove_all_event_listeners();
  if (livePage == this) livePage = nullptr;
}

Size WebBackend::measureBackingStore() {
  double width = 0, height = 0;
  cssSize(&width, &height);
  double ratio = devicePixelRatio();
  return Size(static_cast<float>(backingSide(width, ratio)), static_cast<float>(backingSide(height, ratio)));
}

bool WebBackend::open(const BackendConfig& config) {
  cssSize(&cssWidth, &cssHeight);
  if (cssWidth <= 0 || cssHeight <= 0) {
    log(LogLevel::Error, "page", "the page has no canvas %s to draw on", kCanvas);
    return false;
  }
  Size backing = measureBackingStore();
  resizeTo(static_cast<int>(backing.width), static_cast<int>(backing.height));

  Input* in = input.get();
  emscripten_set_touchstart_callback(kCanvas, in, EM_TRUE, &Input::onTouch);
  emscripten_set_touchmove_callback(kCanvas, in, EM_TRUE, &Input::onTouch);
  emscripten_set_touchend_callback(kCanvas, in, EM_TRUE, &Input::onTouch);
  emscripten_set_touchcancel_callback(kCanvas, in, EM_TRUE, &Input::onTouch);
  emscripten_set_mousedown_callback(kCanvas, in, EM_TRUE, &Input::onMouse);
  emscripten_set_mousemove_callback(kCanvas, in, EM_TRUE, &Input::onMouse);
  emscripten_set_mouseup_callback(kCanvas, in, EM_TRUE, &Input::onMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, in, EM_TRUE, &Input::onKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, in, EM_TRUE, &Input::onKey);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, in, EM_FALSE, &Input::onResize);
  livePage = this;
  web_page_install();

  if (config.withAudio) AudioEngine::setShared(std::make_unique<WebAudioEngine>());
  return true;
}

void WebBackend::resizeTo(int newWidth, int newHeight) {
  if (newWidth == width && newHeight == height) return;
  width = newWidth;
  height = newHeight;
  std::size_t count = static_cast<std::size_t>(width) * height;
  frame.assign(count, 0xff000000u);
  rgba.clear();
  unsent.clear();
  web_canvas_resize(width, height);
  counters.backingWidth = width;
  counters.backingHeight = height;
  mustRepaint = true;
}

void WebBackend::pollEvents(Director&) {
  if (!resizePending) return;
  resizePending = false;
  cssSize(&cssWidth, &cssHeight);
  if (cssWidth <= 0 || cssHeight <= 0) return;  // hidden or collapsed: keep the last size
  Size backing = measureBackingStore();
  resizeTo(static_cast<int>(backing.width), static_cast<int>(backing.height));
}

void WebBackend::present(Director& director) {
  pollEvents(director);
  askForIdleTime();
  std::uint64_t revision = Node::getVisualRevision();
  bool busy = director.isAnimationRunning() && director.secondsUntilBusy() <= 0;
  if (shown && !mustRepaint && !busy && !frameOwed && !wholePictureWanted && revision == drawnRevision) return;
  drawnRevision = revision;
  raster::PixelTarget target{frame.data(), width, height, width};
  // The page paints only when the worker cannot, or when it needs the
  // picture itself (a screenshot).
  bool elsewhere = web_worker_paints() && web_worker_ready(width, height);
  raster::RasterRenderer::FrameHandoff handoff;
  if (elsewhere) {
    bool paintWhole = wholePictureWanted;
    handoff = [this, &target, paintWhole](const raster::PaintableFrame& recorded,
                                          const std::vector<raster::PixelRect>& changed) {
      if (paintWhole) raster::paintRegion(target, recorded, raster::PixelRect{0, 0, width, height});
      sendFrame(recorded, changed);
    };
  }
  wholePictureWanted = false;
  const std::vector<raster::PixelRect>& changed =
      raster::drawDirectorFrame(director, renderer, target, mustRepaint, !elsewhere, handoff);
  mustRepaint = false;
  if (!changed.empty()) {
    for (const raster::PixelRect& r : changed) counters.pixelsPainted += static_cast<std::uint64_t>(r.width) * r.height;
    ++counters.framesPresented;
    if (!elsewhere) copyToCanvas(changed);
  }
  if (!shown && director.getRunningScene()) {
    shown = true;
    web_first_frame();
  }
}

// Pictures, skeletons and effects asked for ahead are read in the page's
// idle moments, in real time only: on the virtual clock a test's frames must
// not depend on the page's idle time.
void WebBackend::askForIdleTime() {
  if (virtualClock || idleAsked) return;
  if (!TextureCache::shared().prefetchWaiting() && !SkeletonAnimation::prefetchWaiting() &&
      !ParticleSystem::prefetchWaiting() && !canSendAhead()) {
    return;
  }
  idleAsked = true;
  web_when_idle();
}

void WebBackend::idle(double millisecondsLeft) {
  idleAsked = false;
  // One piece of work at least, and more while the longest piece so far
  // still fits into the idle time left.
  double started = emscripten_get_now(), longest = 0;
  for (;;) {
    double before = emscripten_get_now();
    if (!idleStep()) return;
    double now = emscripten_get_now();
    longest = std::max(longest, now - before);
    if (now - started + longest >= millisecondsLeft) break;
  }
  askForIdleTime();
}

bool WebBackend::idleStep() {
  // A file still on its way would be fetched synchronously: it waits for a
  // later moment, after the next frame asks again.
  auto arrived = [](const std::string& path) { return web_file_arrived(path.c_str()) != 0; };
  if (canSendAhead()) {
    sendPictureAhead();
    return true;
  }
  if (Texture* texture = TextureCache::shared().takeNextPrefetch(arrived)) {
    prepareAhead(*texture);
    return true;
  }
  return SkeletonAnimation::readNextPrefetch(arrived) || ParticleSystem::readNextPrefetch(arrived);
}

// A picture decoded ahead goes to a painting worker too, in an idle moment
// of its own, so that the busy frame first showing it (a screen's first)
// need not carry it; one decoded before the worker paints waits for it.
void WebBackend::prepareAhead(Texture& texture) {
  std::uint64_t serial = 0;
  if (renderer.preparePicture(texture, &serial) && web_worker_will_paint()) picturesAhead.emplace_back(&texture);
}

bool WebBackend::canSendAhead() const {
  return !picturesAhead.empty() && web_worker_paints() && !web_worker_behind() && web_worker_ready(width, height);
}

void WebBackend::sendPictureAhead() {
  RefPtr<Texture> texture = picturesAhead.front();
  picturesAhead.pop_front();
  std::uint64_t serial = 0;
  const raster::Picture* picture = renderer.preparePicture(*texture, &serial);
  if (!picture) return;
  const std::vector<std::uint32_t>& words = messages.writeAhead(serial, *picture, width, height);
  if (!words.empty()) web_worker_send_frame(words.data(), words.size());
}

void WebBackend::copyToCanvas(const std::vector<raster::PixelRect>& changed) {
  std::vector<int> rects = rectangleWords(changed);
  int count = static_cast<int>(changed.size());
  if (web_canvas_put_argb(frame.data(), width, height, rects.data(), count)) return;
  if (web_worker_ready(width, height)) {
    unsent.insert(unsent.end(), changed.begin(), changed.end());
    // A worker behind is sent nothing new until it catches up; then what
    // changed meanwhile goes as it is by that time, so nothing piles up.
    if (!web_worker_behind()) sendToWorker();
    return;
  }
  if (rgba.size() != frame.size()) {
    rgba.assign(frame.size(), 0xff000000u);
    convertToCanvas(raster::PixelRect{0, 0, width, height});
  } else {
    for (const raster::PixelRect& r : changed) convertToCanvas(r);
  }
  web_canvas_put(rgba.data(), width, height, rects.data(), count);
}

void WebBackend::presented() {
  askForIdleTime();
  if (unsent.empty() || web_worker_behind()) return;
  // A painting worker repaints what it missed from the next frame's own
  // commands: the pictures of the frame that changed them are let go of.
  if (web_worker_paints()) {
    frameOwed = true;
    wake();
    return;
  }
  if (web_worker_ready(width, height)) sendToWorker();
}

void WebBackend::presenterLost() {
  picturesAhead.clear();
  unsent.clear();
  frameOwed = false;
  messages.reset();
  mustRepaint = true;
  wake();
}

void WebBackend::painterLost() {
  picturesAhead.clear();
  // A painter that never came has nothing to take over from.
  if (counters.workerFrames == 0 && messages.picturesHeld() == 0) return;
  log(LogLevel::Warning, "page", "the worker stopped painting; the page paints from now on");
  presenterLost();
}

void WebBackend::boxUnsentIfMany() {
  if (unsent.size() <= kMostUnsentRects) return;
  raster::PixelRect box = unsent.front();
  for (const raster::PixelRect& r : unsent) {
    int x1 = std::max(box.x + box.width, r.x + r.width), y1 = std::max(box.y + box.height, r.y + r.height);
    box.x = std::min(box.x, r.x);
    box.y = std::min(box.y, r.y);
    box.width = x1 - box.x;
    box.height = y1 - box.y;
  }
  unsent.assign(1, box);
}

void WebBackend::sendFrame(const raster::PaintableFrame& recorded, const std::vector<raster::PixelRect>& changed) {
  unsent.insert(unsent.end(), changed.begin(), changed.end());
  if (unsent.empty()) {
    frameOwed = false;
    return;
  }
  // Behind, the worker is sent nothing new until it catches up; then a later
  // frame goes with everything that changed meanwhile.
  if (web_worker_behind()) {
    frameOwed = true;
    return;
  }
  boxUnsentIfMany();
  const std::vector<std::uint32_t>& words = messages.write(recorded, unsent, width, height);
  web_worker_send_frame(words.data(), words.size());
  ++counters.workerFrames;
  unsent.clear();
  frameOwed = false;
}

void WebBackend::sendToWorker() {
  boxUnsentIfMany();
  std::size_t total = 0;
  for (const raster::PixelRect& r : unsent) total += static_cast<std::size_t>(r.width) * r.height;
  std::vector<int> rects = rectangleWords(unsent);
  packed.resize(total);
  std::uint32_t* to = packed.data();
  for (const raster::PixelRect& r : unsent) {
    for (int y = r.y; y < r.y + r.height; ++y, to += r.width) {
      convertRow(frame.data() + static_cast<std::size_t>(y) * width + r.x, to, r.width);
    }
  }
  web_worker_send(packed.data(), static_cast<int>(total), rects.data(), static_cast<int>(unsent.size()));
  unsent.clear();
}

void WebBackend::convertToCanvas(const raster::PixelRect& r) {
  for (int y = r.y; y < r.y + r.height; ++y) {
    std::size_t at = static_cast<std::size_t>(y) * width + r.x;
    convertRow(frame.data() + at, rgba.data() + at, r.width);
  }
}

const std::vector<std::uint32_t>& WebBackend::canvasPixels() {
  // Through WebGL the canvas takes the rasteriser's words as they are; a
  // picture of the frame is converted only when one is asked for.
  if (rgba.size() != frame.size()) rgba.assign(frame.size(), 0xff000000u);
  convertToCanvas(raster::PixelRect{0, 0, width, height});
  return rgba;
}

void WebBackend::presentPaintedHere(Director& director) {
  // A worker that paints leaves this page's picture behind: the frame is
  // painted here too, whole, and the canvas still shows the worker's.
  wholePictureWanted = web_worker_paints() != 0;
  present(director);
}

std::vector<unsigned char> WebBackend::framePng(Director& director) {
  presentPaintedHere(director);
  png_image info;
  std::memset(&info, 0, sizeof info);
  info.version = PNG_IMAGE_VERSION;
  info.width = static_cast<png_uint_32>(width);
  info.height = static_cast<png_uint_32>(height);
  info.format = PNG_FORMAT_RGBA;
  const std::vector<std::uint32_t>& pixels = canvasPixels();
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&info, nullptr, &size, 0, pixels.data(), 0, nullptr)) return {};
  std::vector<unsigned char> bytes(size);
  if (!png_image_write_to_memory(&info, bytes.data(), &size, 0, pixels.data(), 0, nullptr)) {
    log(LogLevel::Warning, "render", "cannot encode the frame: %s", info.message);
    return {};
  }
  bytes.resize(size);
  return bytes;
}

bool WebBackend::screenshot(Director& director, const std::string& pngPath) {
  presentPaintedHere(director);
  Image image;
  image.width = width;
  image.height = height;
  const std::vector<std::uint32_t>& pixels = canvasPixels();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels.data());
  image.rgba.assign(bytes, bytes + pixels.size() * 4);
  return savePng(image, pngPath);
}

Vec2 WebBackend::designToTarget(Director& director, Vec2 design) const {
  return raster::fitDirectorFrame(director, width, height).designToTarget(design);
}

void WebBackend::backGesture() {
  Director& director = Director::getInstance();
  director.queueKey(KeyCode::Back, true);
  director.queueKey(KeyCode::Back, false);
  wake();
}

void WebBackend::pageVisibility(bool visible) {
  if (visible) {
    enterForeground();
  } else {
    enterBackground();
  }
  wake();
}

void WebBackend::enterBackground() {
  if (inBackground) return;
  inBackground = true;
  web_audio_page_visible(0);
  if (auto* app = Application::getInstance()) app->applicationDidEnterBackground();
}

void WebBackend::enterForeground() {
  if (!inBackground) return;
  inBackground = false;
  mustRepaint = true;
  web_audio_page_visible(1);
  if (auto* app = Application::getInstance()) app->applicationWillEnterForeground();
}

}  // namespace engine::web

extern "C" {

EMSCRIPTEN_KEEPALIVE void web_on_back() {
  if (engine::web::livePage) engine::web::livePage->backGesture();
}

EMSCRIPTEN_KEEPALIVE void web_on_idle(double millisecondsLeft) {
  if (engine::web::livePage) engine::web::livePage->idle(millisecondsLeft);
}

EMSCRIPTEN_KEEPALIVE void web_on_presented() {
  if (engine::web::livePage) engine::web::livePage->presented();
}

EMSCRIPTEN_KEEPALIVE void web_on_presenter_lost() {
  if (engine::web::livePage) engine::web::livePage->presenterLost();
}

EMSCRIPTEN_KEEPALIVE void web_on_painter_lost() {
  if (engine::web::livePage) engine::web::livePage->painterLost();
}

EMSCRIPTEN_KEEPALIVE void web_on_visibility(int visible) {
  if (engine::web::livePage) engine::web::livePage->pageVisibility(visible != 0);
}

}  // extern "C"

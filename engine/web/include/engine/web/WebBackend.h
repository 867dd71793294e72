#pragma once
// The engine on a web page: a canvas that fills the page, touches and mouse
// presses on it, the page's life cycle and its back gesture.
//
// - The canvas's backing store is its CSS size times devicePixelRatio, so the
//   picture is sharp on a phone. The game's device frame is the backing store
//   at start (the host creates the view with measureBackingStore()); when the
//   page is resized or turned, the backing store follows and the frame is
//   fitted into it with black bars, as in a resized desktop window.
// - Frames are painted with the engine's rasteriser into a buffer of the
//   backing store's size; only the rectangles that changed go to the canvas
//   (a WebGL texture; where the page has no WebGL, 2D canvases drawn by a
//   worker, or by the page itself where it cannot hand a canvas to one), and
//   nothing does when nothing changed. A worker that runs the painter program
//   gets each frame as recorded (FrameMessage) and paints it itself: the
//   page's thread then only records and compares frames, and paints one
//   whole only when it is asked for a picture of it.
// - Input: the first finger down owns the gesture until it lifts (the game's
//   touch listeners follow one touch); the left mouse button is a finger when
//   no finger is down. Escape and the browser's back gesture are the back key.
// - A hidden page is an application in the background: its entered-background
//   callback runs (the director stops, music falls silent) and, when the page
//   shows again, the will-enter-foreground one.
// - One backend per page: the page's callbacks reach the one created last.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/platform/Backend.h"
#include "engine/raster/FrameMessage.h"
#include "engine/raster/RasterRenderer.h"
#include "engine/render/Texture.h"

namespace engine::web {

class WebBackend final : public Backend {
 public:
  // virtualClock: frames are stepped 1/60 s each by whoever drives the game
  // (the page's test hook) instead of running in real time.
  explicit WebBackend(bool virtualClock);
  ~WebBackend() override;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  // The canvas's backing-store size for its CSS size now, in device pixels.
  static Size measureBackingStore();

  // Sizes the canvas, listens to the page and, with config.withAudio,
  // installs the Web Audio engine.
  bool open(const BackendConfig& config) override;
  // Follows a resize of the page; input itself is queued as it arrives.
  void pollEvents(Director& director) override;
  void present(Director& director) override;
  // Writes the frame (the whole backing store) as a PNG into the page's
  // memory file system.
  bool screenshot(Director& director, const std::string& pngPath) override;
  bool quitRequested() const override { return false; }
  // A page cannot sleep: the browser calls again when the next frame is due.
  void waitForInput(double) override {}
  bool hasVirtualClock() const override { return virtualClock; }

  // The current frame (after presenting what changed) as PNG bytes; empty
  // when it cannot be encoded.
  std::vector<unsigned char> framePng(Director& director);
  // Backing-store pixels (y down) of a design point, as drawn now.
  Vec2 designToTarget(Director& director, Vec2 design) const;

  struct Stats {
    std::uint64_t framesPresented = 0;  // frames that changed the canvas
    std::uint64_t pixelsPainted = 0;    // area of the rectangles copied to it
    std::uint64_t workerFrames = 0;     // frames sent to the worker to paint
    int backingWidth = 0, backingHeight = 0;
  };
  const Stats& stats() const { return counters; }

  // From the page (the JavaScript side): the back gesture and visibility.
  void backGesture();
  void pageVisibility(bool visible);
  // The page has time to spare, about millisecondsLeft: pictures, skeletons
  // and effects asked for ahead are read (one at least) and pictures sent ahead.
  void idle(double millisecondsLeft);
  // The worker that draws the canvas has shown a frame sent to it, or has
  // failed (the page then draws the whole picture itself).
  void presented();
  void presenterLost();
  // The worker's painter refused a frame or could not be had: the page paints from now on.
  void painterLost();

  // Called whenever the page hands the game something to act on (a touch, a
  // key, the back gesture, a resize, a change of visibility), so a host that
  // stops its frames while nothing is due can start them again.
  void setWakeHook(std::function<void()> hook) { wakeHook = std::move(hook); }

 private:
  struct Input;
  void resizeTo(int width, int height);
  void copyToCanvas(const std::vector<raster::PixelRect>& changed);
  void convertToCanvas(const raster::PixelRect& rect);
  void sendToWorker();
  // A frame for the worker to paint, with what changed since the last one sent.
  void sendFrame(const raster::PaintableFrame& recorded, const std::vector<raster::PixelRect>& changed);
  void boxUnsentIfMany();
  // Presents, with the whole picture in `frame` even when a worker paints.
  void presentPaintedHere(Director& director);
  // The whole frame as RGBA bytes.
  const std::vector<std::uint32_t>& canvasPixels();
  void askForIdleTime();
  // One piece of idle work; false when there was none to do now.
  bool idleStep();
  void prepareAhead(Texture& texture);
  bool canSendAhead() const;
  void sendPictureAhead();
  void enterBackground();
  void enterForeground();
  void wake() const {
    if (wakeHook) wakeHook();
  }

  bool virtualClock;
  raster::RasterRenderer renderer;
  std::vector<std::uint32_t> frame;  // ARGB, what the rasteriser paints
  std::vector<std::uint32_t> rgba;   // the same pixels as RGBA bytes: for the 2D canvas and pictures of the frame
  // For the worker: what changed since the last frame sent to it, and those
  // rectangles' pixels one after another as RGBA bytes.
  std::vector<raster::PixelRect> unsent;
  std::vector<std::uint32_t> packed;
  // For a worker that paints: its frames, a frame due because what it
  // missed while behind must still be painted, and a frame whose whole
  // picture is wanted here as well.
  raster::FrameMessageWriter messages;
  std::deque<RefPtr<Texture>> picturesAhead;  // decoded ahead, not yet sent
  bool frameOwed = false;
  bool wholePictureWanted = false;
  int width = 0, height = 0;         // backing store
  double cssWidth = 0, cssHeight = 0;
  bool resizePending = false;
  bool mustRepaint = true;
  bool shown = false;
  bool inBackground = false;
  bool idleAsked = false;
  std::uint64_t drawnRevision = 0;
  Stats counters;
  std::unique_ptr<Input> input;
  std::function<void()> wakeHook;
};

}  // namespace engine::web

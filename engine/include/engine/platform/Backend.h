#pragma once
// What a host runs the engine on: a window, an off-screen surface, or nothing
// at all (headless). The host picks one at start-up; game code never sees it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

class Director;

struct BackendConfig {
  std::string title = "Starfall";
  Size framePixels{640, 960};  // the device screen the game is fitted to
  bool withAudio = true;
  std::vector<std::uint8_t> iconPng;  // the window's icon as PNG bytes; empty: none
  std::string placementFile;          // where a window keeps its size and place; "": not kept
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Opens the surface (and the audio device where there is one). false with a
  // log line when it cannot.
  virtual bool open(const BackendConfig& config) = 0;
  // Moves waiting input into the director's queue and reports life-cycle
  // changes (minimised, restored) to the application.
  virtual void pollEvents(Director& director) = 0;
  // Draws the current frame if anything changed since the last one.
  virtual void present(Director& director) = 0;
  // Writes the frame as a PNG; false when this backend has no pixels or the
  // file cannot be written.
  virtual bool screenshot(Director& director, const std::string& pngPath) = 0;
  // Whether there are pixels to write at all (not headless).
  virtual bool hasPixels() const { return true; }
  // The user closed the window.
  virtual bool quitRequested() const = 0;
  // Sleeps until input arrives or `seconds` pass (real-time backends only).
  virtual void waitForInput(double seconds) = 0;
  // True when time is virtual: frames are stepped 1/60 s each as fast as possible.
  virtual bool hasVirtualClock() const = 0;
};

// No window, no audio device, no pixels; the virtual clock.
std::unique_ptr<Backend> createHeadlessBackend();

}  // namespace engine

#include "ShotFile.h"
#include "engine/media/AudioEngine.h"
#include "engine/sdl/OffscreenCanvas.h"
#include "engine/sdl/SdlAudioEngine.h"
#include "engine/sdl/SdlBackends.h"

namespace engine::sdl {
namespace {

// No window system at all: the picture lives in memory and time is virtual,
// so a run is the same on a build server as on a desk.
class OffscreenBackend final : public Backend {
 public:
  bool open(const BackendConfig& config) override {
    canvas = OffscreenCanvas::create(static_cast<int>(config.framePixels.width),
                                     static_cast<int>(config.framePixels.height));
    if (!canvas) return false;
    if (config.withAudio) {
      if (auto audio = SdlAudioEngine::open()) AudioEngine::setShared(std::move(audio));
    }
    return true;
  }
  void pollEvents(Director&) override {}
  void present(Director& director) override { canvas->draw(director); }
  bool screenshot(Director& director, const std::string& pngPath) override {
    canvas->draw(director);
    return writeShot(canvas->readPixels(), pngPath);
  }
  bool quitRequested() const override { return false; }
  void waitForInput(double) override {}
  bool hasVirtualClock() const override { return true; }

 private:
  std::unique_ptr<OffscreenCanvas> canvas;
};

}  // namespace

std::unique_ptr<Backend> createOffscreenBackend() { return std::make_unique<OffscreenBackend>(); }

}  // namespace engine::sdl

#include "engine/platform/Backend.h"

namespace engine {
namespace {

// Tests, bots and the scripted runner: everything the game does except
// putting pixels on a screen. Text is still measured with the real fonts.
class HeadlessBackend final : public Backend {
 public:
  bool open(const BackendConfig&) override { return true; }
  void pollEvents(Director&) override {}
  void present(Director&) override {}
  bool screenshot(Director&, const std::string&) override { return false; }
  bool hasPixels() const override { return false; }
  bool quitRequested() const override { return false; }
  void waitForInput(double) override {}
  bool hasVirtualClock() const override { return true; }
};

}  // namespace

std::unique_ptr<Backend> createHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace engine

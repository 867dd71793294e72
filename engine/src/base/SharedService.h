#pragma once
// The one instance of a service the host installs (audio, store, fonts,
// content): a Default stands in until the host installs its own, and again
// whenever it takes its own back. Internal to the engine; main thread only.

#include <memory>

namespace engine {

template <typename Interface, typename Default>
class SharedService {
 public:
  static Interface& get() { return *slot(); }
  // nullptr puts a fresh Default back.
  static void install(std::unique_ptr<Interface> service) {
    slot() = service ? std::move(service) : std::make_unique<Default>();
  }
  static std::unique_ptr<Interface> take() {
    std::unique_ptr<Interface> taken = std::move(slot());
    slot() = std::make_unique<Default>();
    return taken;
  }

 private:
  static std::unique_ptr<Interface>& slot() {
    static std::unique_ptr<Interface> service = std::make_unique<Default>();
    return service;
  }
};

}  // namespace engine

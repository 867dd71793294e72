#include "engine/text/FontLocator.h"

namespace engine {
namespace {

class NoFonts : public FontLocator {
 public:
  std::vector<FontFile> fontsFor(const std::string&) override { return {}; }
};

std::unique_ptr<FontLocator>& sharedLocator() {
  static std::unique_ptr<FontLocator> locator = std::make_unique<NoFonts>();
  return locator;
}

}  // namespace

FontLocator& FontLocator::shared() { return *sharedLocator(); }

void FontLocator::setShared(std::unique_ptr<FontLocator> locator) {
  sharedLocator() = locator ? std::move(locator) : std::make_unique<NoFonts>();
}

}  // namespace engine

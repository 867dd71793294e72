/*
 * Keeps one shared font locator through SharedService, paired with a NoFonts type that answers any
 * font name with an empty list of files.
 */
#include "engine/text/FontLocator.h"

#include "base/SharedService.h"

namespace engine {
namespace {

class NoFonts : public FontLocator {
 public:
  std::vector<FontFile> fontsFor(const std::string&) override { return {}; }
};

using SharedLocator = SharedService<FontLocator, NoFonts>;

}  // namespace

FontLocator& FontLocator::shared() { return SharedLocator::get(); }
void FontLocator::setShared(std::unique_ptr<FontLocator> locator) { SharedLocator::install(std::move(locator)); }

}  // namespace engine

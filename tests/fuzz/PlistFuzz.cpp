// Sprite sheets and particle descriptions come from files a player could
// replace: any bytes must parse or be refused, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "storage/Plist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto parsed = engine::plist::parse(text);
  if (parsed) {
    for (const auto& [key, value] : *parsed) {
      (void)value.asNumber();
      (void)value.asBool();
    }
    float a, b, c, d;
    engine::plist::parseRect(engine::plist::string(*parsed, "frame"), a, b, c, d);
    engine::plist::parsePair(engine::plist::string(*parsed, "offset"), a, b);
  }
  return 0;
}

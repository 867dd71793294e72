// Script lines come from whoever runs the game: every line parses to a
// command or to an error, never a crash or an out-of-range value, and what
// an error line shows of the script holds no control bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "desktop/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  auto parsed = desktop::parseLine(line, 1);
  if (parsed.command && parsed.error) std::abort();
  auto hasControlBytes = [](const std::string& text) {
    for (unsigned char c : text)
      if (c < 0x20 || c == 0x7f) return true;
    return false;
  };
  if (parsed.error && hasControlBytes(parsed.error->message)) std::abort();
  if (hasControlBytes(desktop::printable(line, 40))) std::abort();
  if (parsed.command) {
    const auto& c = *parsed.command;
    if (!std::isfinite(c.seconds) || c.seconds < 0 || !std::isfinite(c.x) || !std::isfinite(c.y) || c.index < 1) {
      std::abort();
    }
  }
  return 0;
}

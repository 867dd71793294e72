// The skeleton's atlas is a content file: any text must load or be refused.
#include <cstddef>
#include <cstdint>
#include <string>

#include "media/SpineAtlas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  (void)engine::spine::parseAtlas(text);
  return 0;
}

// Stored profile values are Base64 text read back from disk: decoding must
// refuse anything malformed, and what it accepts must encode back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/storage/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto decoded = engine::base64Decode(text);
  if (decoded && engine::base64Encode(decoded->data(), decoded->size()) != text) std::abort();
  std::string encoded = engine::base64Encode(data, size);
  auto back = engine::base64Decode(encoded);
  if (!back || *back != text) std::abort();
  return 0;
}

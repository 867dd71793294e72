/*
 * Converts bytes to padded Base64 text and back, three bytes to four characters through a 24-bit
 * group. The decoder accepts only what the encoder would write, so a wrong length, a foreign
 * character or leftover pad bits make it return nothing.
 */
#include "engine/storage/Base64.h"

#include <array>
#include <cstdint>

namespace engine {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int notInAlphabet = -1;

constexpr std::array<int, 256> makeDecodeTable() {
  std::array<int, 256> table{};
  for (auto& entry : table) entry = notInAlphabet;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = i;
  return table;
}
constexpr std::array<int, 256> decodeTable = makeDecodeTable();

// The cast keeps characters above 127 from becoming negative indexes where char is signed.
int sextet(char c) { return decodeTable[static_cast<unsigned char>(c)]; }

}  // namespace

std::string base64Encode(const void* data, std::size_t length) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((length + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    // Bytes 1, 2, 3 form 0x010203, which splits into 0, 16, 8, 3 and so "AQID".
    std::uint32_t group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    out += alphabet[group >> 18 & 63];
    out += alphabet[group >> 12 & 63];
    out += alphabet[group >> 6 & 63];
    out += alphabet[group & 63];
  }
  std::size_t rest = length - i;
  if (rest == 1) {
    std::uint32_t group = bytes[i] << 16;
    out += alphabet[group >> 18 & 63];
    out += alphabet[group >> 12 & 63];
    out += "==";
  } else if (rest == 2) {
    std::uint32_t group = bytes[i] << 16 | bytes[i + 1] << 8;
    out += alphabet[group >> 18 & 63];
    out += alphabet[group >> 12 & 63];
    out += alphabet[group >> 6 & 63];
    out += '=';
  }
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  // Looking two back is in range, since text that is not empty has at least four characters here.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;

  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    bool lastGroup = i + 4 == text.size();
    std::size_t padHere = lastGroup ? padding : 0;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      int value = 0;
      if (k < 4 - padHere) {
        value = sextet(text[i + k]);
        if (value == notInAlphabet) return std::nullopt;  // also catches a stray "="
      }
      group = group << 6 | static_cast<std::uint32_t>(value);
    }
    out += static_cast<char>(group >> 16 & 0xFF);
    if (padHere == 2) {
      // "QQ==" gives 0x410000 and decodes to "A"; "QR==" gives 0x411000, whose low bits no encoder
      // sets, and is refused.
      if (group & 0xFFFF) return std::nullopt;  // non-zero pad bits
      break;
    }
    out += static_cast<char>(group >> 8 & 0xFF);
    if (padHere == 1) {
      if (group & 0xFF) return std::nullopt;
      break;
    }
    out += static_cast<char>(group & 0xFF);
  }
  return out;
}

}  // namespace engine

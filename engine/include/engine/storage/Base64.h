#pragma once
// Base64 of RFC 4648: the standard alphabet (A-Z a-z 0-9 + /), "=" padding to a
// multiple of four characters, no line breaks.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Encodes length bytes at data. Zero bytes give the empty text.
std::string base64Encode(const void* data, std::size_t length);

// Decodes canonical Base64 only, so that exactly one text stands for each byte
// string. Rejected (nothing returned): a length that is not a multiple of four,
// any character outside the alphabet (white space and line breaks included),
// "=" anywhere but in the last two places, and pad bits that are not zero
// ("QR==" is refused, "QQ==" is the only spelling of "A"). The empty text
// decodes to the empty byte string.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace engine

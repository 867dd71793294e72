#pragma once
// The two keys the profile's entries are enciphered under, 12 ASCII bytes
// each, used without a terminator. They are build settings (CMake cache
// variables STARFALL_NAME_CIPHER_KEY and STARFALL_VALUE_CIPHER_KEY) whose
// defaults are the keys every stored profile so far was written with; a build
// with other keys reads such a profile as a fresh player's. Never log them.

#include <string_view>

// Enciphers entry names ("Diamond", ...) into stored keys.
extern const std::string_view nameCipherKey;
// Enciphers value texts ("15", "-1", ...) into stored values.
extern const std::string_view valueCipherKey;

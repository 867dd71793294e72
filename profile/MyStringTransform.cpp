#include "profile/MyStringTransform.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/storage/KeyValueStore.h"
#include "profile/CipherKeys.h"
#include "profile/Crypt.h"

namespace {

// Entries whose first missing read gives every prop count the starting stock.
bool isPropCount(const std::string& entryName) {
  return entryName == "BombNumber" || entryName == "PaintNumber" || entryName == "RainbowNumber";
}

std::string encipher(const std::string& text, std::string_view key) {
  return Crypt::rc4AndBase64Encrpt(text.data(), static_cast<int>(text.size()), key.data(), static_cast<int>(key.size()));
}

std::string decipher(const std::string& text, std::string_view key) {
  return Crypt::rc4AndBase64Decrpt(text.data(), static_cast<int>(text.size()), key.data(), static_cast<int>(key.size()));
}

}  // namespace

std::string MyStringTransform::getCharWithInt(unsigned long value) {
  char text[16];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value))));
  return text;
}

int MyStringTransform::getIntWithChar(const std::string& text) {
  // strtol saturates where atoi would be undefined; the cast keeps 32 bits.
  return static_cast<int>(static_cast<std::uint32_t>(std::strtol(text.c_str(), nullptr, 10)));
}

std::string MyStringTransform::storedKeyFor(const std::string& entryName) { return encipher(entryName, nameCipherKey); }

std::string MyStringTransform::storedValueFor(unsigned long value) {
  return encipher(getCharWithInt(value), valueCipherKey);
}

int MyStringTransform::decodeStoredValue(const std::string& storedValue) {
  return getIntWithChar(decipher(storedValue, valueCipherKey));
}

void MyStringTransform::saveInfo(unsigned long value, const std::string& entryName) {
  engine::KeyValueStore::shared().setStringForKey(storedKeyFor(entryName), storedValueFor(value));
}

int MyStringTransform::readInfoWithKey(const std::string& entryName) {
  std::string stored = engine::KeyValueStore::shared().getStringForKey(storedKeyFor(entryName), "");
  if (!stored.empty()) return decodeStoredValue(stored);
  if (!isPropCount(entryName)) return 0;
  // All three or none: a stock cut short would be stored again at the next
  // read, over a count the player has changed since.
  engine::KeyValueStore::shared().transaction([] {
    saveInfo(1, "BombNumber");
    saveInfo(1, "PaintNumber");
    saveInfo(1, "RainbowNumber");
  });
  return 1;
}

#pragma once
// Integers in the key-value store under disguised names: the entry name and
// the decimal text of the value are each RC4-enciphered (profile/CipherKeys.h)
// and Base64-encoded, so the store holds neither readable names nor numbers.
// The same name always gives the same stored key, which is how a value is
// found again. Nothing is cached: every call goes to the store.

#include <string>

class MyStringTransform {
 public:
  // The 32-bit value taken as signed, in decimal: 0 -> "0",
  // 4294967295 -> "-1". Bits above the low 32 are dropped.
  static std::string getCharWithInt(unsigned long value);
  // atoi reading: leading white space, an optional sign, then digits up to the
  // first non-digit; no leading digits reads 0. Values beyond the 32-bit range
  // keep their low 32 bits rather than being undefined.
  static int getIntWithChar(const std::string& text);

  // Stores value under entryName at once.
  static void saveInfo(unsigned long value, const std::string& entryName);
  // The value under entryName. Nothing stored reads 0 and writes nothing,
  // except for the three prop counts: the first read of any of them that
  // finds nothing stores 1 under all three and reads 1. A stored value that
  // cannot be decoded reads 0.
  static int readInfoWithKey(const std::string& entryName);

  // The stored key of an entry name, and the stored form of a value: what
  // saveInfo writes, for the store's readers (the runner's dump, tests).
  static std::string storedKeyFor(const std::string& entryName);
  static std::string storedValueFor(unsigned long value);
  // Decodes a stored value as readInfoWithKey would (0 when undecodable).
  static int decodeStoredValue(const std::string& storedValue);
};

#pragma once
// Reading XML property lists (sprite-sheet atlases, particle descriptions).
// Internal to the engine.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::plist {

struct Value;
using Dict = std::map<std::string, Value>;
using Array = std::vector<Value>;

struct Value {
  enum class Kind { String, Integer, Real, Boolean, Dict, Array, Other };
  Kind kind = Kind::Other;
  std::string text;  // the element's text (strings, numbers as written)
  double number = 0;  // integers, reals and booleans (1/0)
  std::shared_ptr<Dict> dict;    // set for Kind::Dict
  std::shared_ptr<Array> array;  // set for Kind::Array

  // A number from a number, a boolean or a numeric string; fallback otherwise.
  double asNumber(double fallback = 0) const;
  bool asBool(bool fallback = false) const;
};

// The largest plist read. The game's sheets and effects are a few KB each, so
// a document past this is damage: it is refused (before it is read, by
// loaders that check the file's size first) rather than parsed into memory
// many times its size.
constexpr std::size_t kLargestDocument = 4 * 1024 * 1024;

// Parses a whole plist document; nothing (and *error set) when it is not a
// well-formed plist whose root is a dict, or is larger than kLargestDocument.
std::optional<Dict> parse(const std::string& xml, std::string* error = nullptr);

// Convenience for a dict: number/string under a key, with a fallback.
double number(const Dict& dict, const std::string& key, double fallback = 0);
std::string string(const Dict& dict, const std::string& key, const std::string& fallback = "");

// "{1,2}" -> (1, 2) and "{{1,2},{3,4}}" -> (1, 2, 3, 4); false (and the
// outputs untouched) when malformed or when a number is not a finite float.
bool parsePair(const std::string& text, float& a, float& b);
bool parseRect(const std::string& text, float& x, float& y, float& w, float& h);

}  // namespace engine::plist

/*
 * Turns an XML property list into a tree of Values and reads numbers out of brace-delimited
 * strings. parse checks the size, lets pugixml build its document, finds the top dict and has
 * readValue descend from there. One unacceptable element at any depth fails the whole document,
 * whereas the later lookups are lenient and answer with a fallback.
 */
#include "storage/Plist.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <pugixml.hpp>

#include "base/CheckedNumber.h"

namespace engine::plist {
namespace {

constexpr int kMaxDepth = 64;  // nested deeper than any real plist; guards the recursion

std::optional<Value> readValue(const pugi::xml_node& node, int depth) {
  // The top dict is depth 0, so elements 64 levels below it still load and the next level fails
  // the parse.
  if (depth > kMaxDepth) return std::nullopt;
  Value value;
  std::string name = node.name();
  // Dates and data are kept as written, without decoding.
  if (name == "string" || name == "date" || name == "data") {
    value.kind = Value::Kind::String;
    value.text = node.child_value();
  } else if (name == "integer" || name == "real") {
    value.kind = name == "integer" ? Value::Kind::Integer : Value::Kind::Real;
    value.text = node.child_value();
    // Takes the leading number, or 0 when there is none. Integers pass through a double too, so
    // they are exact only up to 2^53; text keeps the digits as written.
    value.number = std::strtod(value.text.c_str(), nullptr);
  } else if (name == "true" || name == "false") {
    value.kind = Value::Kind::Boolean;
    value.number = name == "true" ? 1 : 0;
  } else if (name == "dict") {
    value.kind = Value::Kind::Dict;
    value.dict = std::make_shared<Dict>();
    std::string key;
    bool haveKey = false;
    for (pugi::xml_node child : node.children()) {
      // Comments and stray text between elements are skipped.
      if (child.type() != pugi::node_element) continue;
      if (std::string(child.name()) == "key") {
        key = child.child_value();
        haveKey = true;
        continue;
      }
      if (!haveKey) return std::nullopt;
      auto inner = readValue(child, depth + 1);
      if (!inner) return std::nullopt;
      (*value.dict)[key] = std::move(*inner);
      // The next value needs a key of its own. When a key occurs twice in a dict, the later value
      // replaces the earlier one.
      haveKey = false;
    }
  } else if (name == "array") {
    value.kind = Value::Kind::Array;
    value.array = std::make_shared<Array>();
    for (pugi::xml_node child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      auto inner = readValue(child, depth + 1);
      if (!inner) return std::nullopt;
      value.array->push_back(std::move(*inner));
    }
  } else {
    return std::nullopt;
  }
  return value;
}

}  // namespace

double Value::asNumber(double fallback) const {
  switch (kind) {
    case Kind::Integer:
    case Kind::Real:
    case Kind::Boolean:
      return number;
    case Kind::String: {
      char* end = nullptr;
      double parsed = std::strtod(text.c_str(), &end);
      // strtod leaves end at the start when it reads nothing, which tells "0" from text without a
      // number. "12px" gives 12 and "px" the fallback.
      return end != text.c_str() ? parsed : fallback;
    }
    default:
      return fallback;
  }
}

bool Value::asBool(bool fallback) const {
  if (kind == Kind::Boolean || kind == Kind::Integer || kind == Kind::Real) return number != 0;
  // Other strings count as false; the fallback is not used for them.
  if (kind == Kind::String) return text == "true" || text == "1";
  return fallback;
}

std::optional<Dict> parse(const std::string& xml, std::string* error) {
  if (xml.size() > kLargestDocument) {
    if (error) *error = "larger than the " + std::to_string(kLargestDocument / (1024 * 1024)) + " MB a plist may hold";
    return std::nullopt;
  }
  pugi::xml_document document;
  pugi::xml_parse_result result = document.load_buffer(xml.data(), xml.size());
  if (!result) {
    if (error) *error = result.description();
    return std::nullopt;
  }
  pugi::xml_node root = document.child("plist");
  // The plist wrapper is optional, so a document whose root is a bare dict loads as well.
  pugi::xml_node top = root ? root.first_child() : document.first_child();
  while (top && top.type() != pugi::node_element) top = top.next_sibling();
  if (!top || std::string(top.name()) != "dict") {
    if (error) *error = "the root element is not a dict";
    return std::nullopt;
  }
  auto value = readValue(top, 0);
  if (!value || !value->dict) {
    if (error) *error = "malformed dict";
    return std::nullopt;
  }
  // The tree was built just now and has no other owner, so its dict can be moved out.
  return std::move(*value->dict);
}

double number(const Dict& dict, const std::string& key, double fallback) {
  auto it = dict.find(key);
  return it == dict.end() ? fallback : it->second.asNumber(fallback);
}

std::string string(const Dict& dict, const std::string& key, const std::string& fallback) {
  auto it = dict.find(key);
  // No conversion here: a number element yields the fallback although it has text.
  if (it == dict.end() || it->second.kind != Value::Kind::String) return fallback;
  return it->second.text;
}

namespace {

// A cursor over "{...}" text; each step skips the spaces before what it reads.
struct BraceReader {
  // Points into text the caller keeps alive. Its terminating NUL is neither a space nor an
  // expected character, so no step runs past the end.
  const char* at;

  bool expect(char c) {
    while (*at == ' ' || *at == '\t') ++at;
    if (*at != c) return false;
    ++at;
    return true;
  }
  bool number(float& out) {
    while (*at == ' ' || *at == '\t') ++at;
    char* end = nullptr;
    double value = std::strtod(at, &end);
    if (end == at) return false;
    at = end;
    // Not finite or beyond a float: the text is damaged, not a huge picture.
    constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();
    out = floatOr(value, kNotANumber);
    // NaN marks failure because, unlike 0, it cannot be mistaken for a number in the text.
    return !std::isnan(out);
  }
  bool pair(float& a, float& b) { return expect('{') && number(a) && expect(',') && number(b) && expect('}'); }
  bool atEnd() {
    while (*at == ' ' || *at == '\t') ++at;
    return *at == '\0';
  }
};

}  // namespace

bool parsePair(const std::string& text, float& a, float& b) {
  BraceReader reader{text.c_str()};
  float first, second;
  // atEnd refuses trailing text such as "{1,2}3". The locals matter for "{1,x}", where the first
  // number is read before the second fails.
  if (!reader.pair(first, second) || !reader.atEnd()) return false;
  a = first;
  b = second;
  return true;
}

bool parseRect(const std::string& text, float& x, float& y, float& w, float& h) {
  BraceReader reader{text.c_str()};
  float values[4];
  // For "{{1,2},{3,4}}" this takes the outer brace, the pair 1 and 2, the comma, the pair 3 and 4,
  // and the closing brace; the first failed step ends the chain.
  if (!reader.expect('{') || !reader.pair(values[0], values[1]) || !reader.expect(',') ||
      !reader.pair(values[2], values[3]) || !reader.expect('}') || !reader.atEnd())
    return false;
  x = values[0];
  y = values[1];
  w = values[2];
  h = values[3];
  return true;
}

}  // namespace engine::plist

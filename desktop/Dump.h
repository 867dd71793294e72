#pragma once
// The runner's `dump`: one JSON line describing what the player would see and
// what the game holds. Each subsystem adds its own section; a section reads
// state and never changes it (a stored value read here writes no default).

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace desktop {

using Json = nlohmann::ordered_json;

// A section's fields are merged into the dump in the order sections were
// registered. Sections register themselves at start-up:
//   static const bool registered = desktop::addDumpSection([](Json& dump) { ... });
bool addDumpSection(std::function<void(Json& dump)> fill);

// Whether a dump may still come (default yes: a script or a host's test hook
// may ask for one). What sections report as "since the previous dump"
// (effects, events, toasts) is kept only while it is: the interactive loop
// turns it off, so a long session in a window holds none of it.
void setDumpsExpected(bool expected);
bool dumpsExpected();

// The buttons a player could press now (visible menu items of the running
// scene), in scene order and, within a menu, in the order they were added.
struct ButtonInfo {
  std::string name;  // "Class.handler"
  float x = 0, y = 0, width = 0, height = 0;  // design units, bottom-left corner
};
std::vector<ButtonInfo> visibleButtons();

// The whole dump as one line.
std::string dumpLine();

// Helpers for sections.
std::string className(const void* object, const std::type_info& type);
template <class T>
std::string classNameOf(const T& object) {
  return className(&object, typeid(object));
}

}  // namespace desktop

#pragma once
// A pointer that rests or moves over the screen without pressing: a desktop
// mouse. Touch screens have none, so nothing a game does with it may matter
// to play; it only shows what a tap there would do. The host sets it, on the
// main thread, in design coordinates; listeners hear each change at once.

#include <functional>
#include <map>
#include <optional>

#include "engine/base/Types.h"

namespace engine {

class Hover {
 public:
  using Listener = std::function<void()>;

  static Hover& shared();

  // Where the pointer is now; nothing when it is outside the picture or the
  // device has no pointer.
  const std::optional<Vec2>& point() const { return where; }
  void setPoint(std::optional<Vec2> designPoint);  // the host; tells listeners of a change

  int addListener(Listener listener);  // an id for removeListener
  void removeListener(int id);

 private:
  std::optional<Vec2> where;
  std::map<int, Listener> listeners;
  int nextId = 1;
};

}  // namespace engine

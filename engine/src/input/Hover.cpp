#include "engine/input/Hover.h"

#include <vector>

namespace engine {

Hover& Hover::shared() {
  static Hover hover;
  return hover;
}

void Hover::setPoint(std::optional<Vec2> designPoint) {
  bool same = designPoint.has_value() == where.has_value() &&
              (!designPoint || (designPoint->x == where->x && designPoint->y == where->y));
  if (same) return;
  where = designPoint;
  // A listener may remove itself or another (a scene going away): each is
  // looked up again before it is called.
  std::vector<int> ids;
  for (const auto& entry : listeners) ids.push_back(entry.first);
  for (int id : ids) {
    auto found = listeners.find(id);
    if (found == listeners.end()) continue;
    Listener listener = found->second;
    listener();
  }
}

int Hover::addListener(Listener listener) {
  int id = nextId++;
  listeners.emplace(id, std::move(listener));
  return id;
}

void Hover::removeListener(int id) { listeners.erase(id); }

}  // namespace engine

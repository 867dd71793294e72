#pragma once
// Runs the actions of every node. An action started during a frame is first
// stepped on the next frame; actions of a node that is not in the running
// scene wait.

#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/time/Action.h"

namespace engine {

class Action;
class Node;

class ActionManager {
 public:
  void addAction(Action* action, Node* target);
  void removeAllActionsFromTarget(const Node* target);
  void removeActionByTag(int tag, const Node* target);
  std::size_t numberOfRunningActionsInTarget(const Node* target) const;
  // The least quietSeconds() of the running actions; a large number when
  // there are none.
  double quietSeconds() const;

  void update(float dt);
  // The director numbers frames; what is added during frame n first runs in n + 1.
  void beginFrame(std::uint64_t number) { frame = number; }

 private:
  struct Entry {
    RefPtr<Action> action;
    Node* target = nullptr;
    bool removed = false;
    std::uint64_t createdInFrame = 0;
  };
  void compact();

  std::vector<Entry> entries;
  std::uint64_t frame = 0;
  int updating = 0;
};

}  // namespace engine

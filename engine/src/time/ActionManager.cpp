/*
 * Keeps a list of actions bound to nodes and steps them on each update. While an update runs, the
 * remove methods only flag an entry and stop its action, which keeps the indices of the walk
 * valid; compact() erases the flagged entries afterwards. An entry added under the current frame
 * value is not stepped until that value has moved on.
 */
#include "engine/time/ActionManager.h"

#include <algorithm>

#include "engine/node/Node.h"
#include "engine/time/Action.h"

namespace engine {

void ActionManager::addAction(Action* action, Node* target) {
  if (!action || !target) return;
  entries.push_back({RefPtr<Action>(action), target, false, frame});
  action->startWithTarget(target);
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
  for (auto& entry : entries) {
    if (!entry.removed && entry.target == target) {
      entry.removed = true;
      entry.action->stop();
    }
  }
  if (!updating) compact();
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
  for (auto& entry : entries) {
    if (!entry.removed && entry.target == target && entry.action->getTag() == tag) {
      entry.removed = true;
      entry.action->stop();
      break;
    }
  }
  if (!updating) compact();
}

std::size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
  return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [&](const Entry& e) {
    return !e.removed && e.target == target;
  }));
}

// The smallest quiet time among the live actions, so 2 and 0.5 give 0.5. With no live entry it
// stays at 1e9, which reads as nothing due.
double ActionManager::quietSeconds() const {
  double quiet = 1e9;
  for (const Entry& e : entries) {
    if (e.removed) continue;
    // Stepped for the first time next frame, whatever it is.
    if (e.createdInFrame == frame) return 0;
    quiet = std::min(quiet, e.action->quietSeconds());
    if (quiet <= 0) return 0;
  }
  return quiet;
}

void ActionManager::update(float dt) {
  ++updating;
  const std::uint64_t thisFrame = frame;
  // Taken before the walk, so entries that a step appends are not visited in it.
  const std::size_t count = entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (entries[i].removed || entries[i].createdInFrame == thisFrame) continue;
    Node* target = entries[i].target;
    if (!target->isRunning()) continue;
    // The step may drop the last other reference to the node; this one keeps it alive until the
    // iteration ends.
    RefPtr<Node> keepTarget(target);
    RefPtr<Action> action = entries[i].action;  // the entry may be removed inside step
    action->step(dt);
    // entries may have grown (reallocated) during step: index again.
    if (!entries[i].removed && action->isDone()) {
      entries[i].removed = true;
      action->stop();
    }
  }
  --updating;
  compact();
}

void ActionManager::compact() {
  entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return e.removed; }),
                entries.end());
}

}  // namespace engine

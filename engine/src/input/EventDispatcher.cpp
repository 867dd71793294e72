/*
 * Delivers touches and keys to the registered listeners. A touch start is offered to the touch
 * listeners in order, and those that return true claim its id; the moves, end and cancel of that
 * touch then go to its claimants alone. The order is worked out afresh for each touch start and
 * key, from the fixed priorities and the current drawing order of the scene and the overlay.
 * Removing a listener marks it, and the marked entries are erased once no dispatch is running.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/director/Director.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"

namespace engine {
namespace {

// Drawing order of every node of the running scene: children below zero,
// the node itself, then the other children, as Node::visit draws them.
void numberInDrawOrder(Node* node, std::unordered_map<const Node*, int>& order, int& next) {
  // The first loop stops at the first child whose z order is not negative, so the children must be
  // sorted by z order. With childless children at -1 and 2, the first gets 0, the node itself 1
  // and the second child 2.
  const auto& children = node->getChildren();
  std::size_t i = 0;
  for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) numberInDrawOrder(children[i], order, next);
  order[node] = next++;
  for (; i < children.size(); ++i) numberInDrawOrder(children[i], order, next);
}

}  // namespace

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
  return autoreleased(new EventListenerTouchOneByOne());
}

EventListenerKeyboard* EventListenerKeyboard::create() { return autoreleased(new EventListenerKeyboard()); }

void EventDispatcher::keep(EventListener* listener) {
  // A listener dropped during a dispatch may still sit in the list: reuse its
  // entry rather than hold it twice.
  for (auto& entry : listeners) {
    if (entry.get() == listener) return;
  }
  listeners.emplace_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
  // A listener has one registration at a time; adding it again does nothing until it has been
  // removed.
  if (!listener || !node || listener->registered) return;
  listener->node = node;
  listener->fixedPriority = 0;
  listener->registered = true;
  // Clearing this mark also revives a listener that was removed earlier in the same dispatch and
  // whose entry is still in the list.
  listener->removed = false;
  listener->registrationOrder = nextOrder++;
  keep(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
  // Priority 0 is turned down because it is the value that scene graph listeners carry.
  if (!listener || listener->registered || priority == 0) return;
  listener->node = nullptr;
  listener->fixedPriority = priority;
  listener->registered = true;
  listener->removed = false;
  listener->registrationOrder = nextOrder++;
  keep(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
  if (!listener) return;
  for (auto& entry : listeners) {
    if (entry.get() == listener) {
      entry->removed = true;
      // Cleared at once, not in compact, so the listener can be registered again from within the
      // same callback.
      entry->registered = false;
    }
  }
  if (!dispatching) compact();
}

void EventDispatcher::removeEventListenersForTarget(const Node* node) {
  for (auto& entry : listeners) {
    if (entry->node == node) {
      entry->removed = true;
      entry->registered = false;
    }
  }
  if (!dispatching) compact();
}

void EventDispatcher::removeAllEventListeners() {
  for (auto& entry : listeners) {
    entry->removed = true;
    entry->registered = false;
  }
  if (!dispatching) compact();
}

std::size_t EventDispatcher::listenerCount() const {
  return static_cast<std::size_t>(
      std::count_if(listeners.begin(), listeners.end(), [](const auto& l) { return !l->removed; }));
}

void EventDispatcher::compact() {
  listeners.erase(std::remove_if(listeners.begin(), listeners.end(), [](const auto& l) { return l->removed; }),
                  listeners.end());
}

// Builds the order in which listeners are asked: negative fixed priorities, lowest first, then
// scene graph listeners from the topmost node down, then positive priorities, again lowest first.
std::vector<RefPtr<EventListener>> EventDispatcher::orderedListeners() {
  std::unordered_map<const Node*, int> drawOrder;
  int next = 0;
  Director& director = Director::getInstance();
  if (Scene* scene = director.getRunningScene()) numberInDrawOrder(scene, drawOrder, next);
  // Numbered after the scene with the same counter, so overlay nodes count as drawn later and
  // their listeners are asked before those of the scene.
  if (Node* overlay = director.getOverlayNode()) numberInDrawOrder(overlay, drawOrder, next);

  std::vector<EventListener*> before, graph, after;
  for (auto& entry : listeners) {
    EventListener* listener = entry.get();
    if (listener->removed) continue;
    if (listener->node) {
      // A running node can still be missing from drawOrder, for example one in the scene that is
      // fading out; its listener is passed over.
      if (!listener->node->isRunning() || !drawOrder.count(listener->node)) continue;
      graph.push_back(listener);
    } else if (listener->fixedPriority < 0) {
      before.push_back(listener);
    } else {
      after.push_back(listener);
    }
  }
  auto byPriority = [](EventListener* a, EventListener* b) {
    if (a->fixedPriority != b->fixedPriority) return a->fixedPriority < b->fixedPriority;
    return a->registrationOrder < b->registrationOrder;
  };
  std::stable_sort(before.begin(), before.end(), byPriority);
  std::stable_sort(after.begin(), after.end(), byPriority);
  std::stable_sort(graph.begin(), graph.end(), [&](EventListener* a, EventListener* b) {
    int da = drawOrder[a->node], db = drawOrder[b->node];
    if (da != db) return da > db;  // drawn last, asked first
    // On the same node the listener registered last is asked first, the reverse of the rule for
    // equal fixed priorities.
    return a->registrationOrder > b->registrationOrder;
  });
  // Held, so a listener dropped by an earlier callback stays valid to skip.
  std::vector<RefPtr<EventListener>> order(before.begin(), before.end());
  order.insert(order.end(), graph.begin(), graph.end());
  order.insert(order.end(), after.begin(), after.end());
  return order;
}

void EventDispatcher::dispatchTouchBegan(Touch& touch) {
  if (!enabled) return;
  // This is a depth and not a flag: a dispatch started from within a callback must not compact the
  // list while the outer one is still running.
  ++dispatching;
  std::vector<RefPtr<EventListener>> order = orderedListeners();
  Event event;
  for (auto& entry : order) {
    auto* listener = dynamic_cast<EventListenerTouchOneByOne*>(entry.get());
    if (!listener || listener->removed || !listener->onTouchBegan) continue;
    // The node may have left the scene during an earlier listener's callback.
    if (listener->node && !listener->node->isRunning()) continue;
    // The callback may take the node out of the tree, so a reference keeps it alive until the
    // listener is done with.
    RefPtr<Node> keepNode(listener->node);
    bool claimed = listener->onTouchBegan(&touch, &event);
    // A listener removed by its own callback gets no claim, as it is not to hear of this touch
    // again.
    if (claimed && !listener->removed) listener->claimedTouches.push_back(touch.id);
    // A listener that claims without swallowing lets the search go on, so several listeners can
    // follow the same touch.
    if (claimed && listener->swallows) break;
  }
  --dispatching;
  if (!dispatching) compact();
}

void EventDispatcher::dispatchClaimed(std::vector<RefPtr<EventListener>>& all, Touch& touch, Phase phase) {
  Event event;
  for (auto& entry : all) {
    auto* listener = dynamic_cast<EventListenerTouchOneByOne*>(entry.get());
    if (!listener) continue;
    auto& claims = listener->claimedTouches;
    auto it = std::find(claims.begin(), claims.end(), touch.id);
    if (it == claims.end()) continue;
    // The claim is dropped before the callback and even for a removed listener, so a later touch
    // that reuses the id does not meet an old claim.
    if (phase != Phase::Moved) claims.erase(it);
    if (listener->removed) continue;
    RefPtr<Node> keepNode(listener->node);
    switch (phase) {
      case Phase::Moved:
        if (listener->onTouchMoved) listener->onTouchMoved(&touch, &event);
        break;
      case Phase::Ended:
        if (listener->onTouchEnded) listener->onTouchEnded(&touch, &event);
        break;
      case Phase::Cancelled:
        if (listener->onTouchCancelled) listener->onTouchCancelled(&touch, &event);
        break;
    }
  }
}

void EventDispatcher::dispatchToClaimants(Touch& touch, Phase phase) {
  ++dispatching;
  // A snapshot: callbacks may add or drop listeners while the touch is handed on.
  std::vector<RefPtr<EventListener>> all(listeners.begin(), listeners.end());
  dispatchClaimed(all, touch, phase);
  --dispatching;
  if (!dispatching) compact();
}

void EventDispatcher::dispatchTouchMoved(Touch& touch) {
  // While disabled, moves are dropped but the claims stay, so the end or cancel still finds its
  // listeners.
  if (enabled) dispatchToClaimants(touch, Phase::Moved);
}

// Ends and cancels reach their claimants even while touches are ignored (a
// cross-fade), so no listener keeps waiting for an end that never comes.
void EventDispatcher::dispatchTouchEnded(Touch& touch) { dispatchToClaimants(touch, Phase::Ended); }

void EventDispatcher::dispatchTouchCancelled(Touch& touch) { dispatchToClaimants(touch, Phase::Cancelled); }

void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
  if (!enabled) return;
  ++dispatching;
  std::vector<RefPtr<EventListener>> order = orderedListeners();
  Event event;
  for (auto& entry : order) {
    auto* listener = dynamic_cast<EventListenerKeyboard*>(entry.get());
    if (!listener || listener->removed) continue;
    if (listener->node && !listener->node->isRunning()) continue;
    RefPtr<Node> keepNode(listener->node);
    // Keys are neither claimed nor swallowed: the loop goes on to the remaining listeners whatever
    // this callback does.
    auto& callback = pressed ? listener->onKeyPressed : listener->onKeyReleased;
    if (callback) callback(code, &event);
  }
  --dispatching;
  if (!dispatching) compact();
}

}  // namespace engine

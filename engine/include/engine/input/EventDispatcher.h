#pragma once
// Touch and key input.
//
// Who gets a touch, in this order:
//  1. listeners at a negative fixed priority (lowest first);
//  2. scene-graph listeners, the node drawn last first (a dialog above its
//     screen, a menu above the mask it sits on);
//  3. listeners at a positive fixed priority (lowest first).
// A listener claims a touch by returning true from onTouchBegan; it then gets
// that touch's moves and end. A claiming listener that swallows stops the touch
// from reaching anyone after it. Scene-graph listeners of nodes that are not in
// the running scene get nothing, and a listener whose node is cleaned up is
// dropped.
//
// Key events reach every keyboard listener in the same order; none swallows.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Node;

class Touch {
 public:
  // Design coordinates, y up.
  Vec2 getLocation() const { return location; }

  int id = 0;
  Vec2 location;
};

// Handed to a listener's callback beside the touch or key; it holds no state.
class Event {};

// Key codes as the engine reports them; the escape key comes as Back, like a
// phone's back key.
enum class KeyCode : int { None = 0, Back = 6 };

class EventListener : public Ref {
 public:
  bool isRegistered() const { return registered; }

 protected:
  friend class EventDispatcher;
  EventListener() = default;
  Node* node = nullptr;  // scene-graph listeners; not retained
  int fixedPriority = 0;
  bool registered = false;
  bool removed = false;
  std::uint64_t registrationOrder = 0;
};

class EventListenerTouchOneByOne : public EventListener {
 public:
  static EventListenerTouchOneByOne* create();
  void setSwallowTouches(bool swallow) { swallows = swallow; }

  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;

 private:
  friend class EventDispatcher;
  bool swallows = false;
  std::vector<int> claimedTouches;
};

class EventListenerKeyboard : public EventListener {
 public:
  static EventListenerKeyboard* create();
  std::function<void(KeyCode, Event*)> onKeyPressed;
  std::function<void(KeyCode, Event*)> onKeyReleased;
};

class EventDispatcher {
 public:
  // The listener is retained until removed (or its node is cleaned up).
  void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
  // priority must not be 0 (0 is the scene graph's place).
  void addEventListenerWithFixedPriority(EventListener* listener, int priority);
  void removeEventListener(EventListener* listener);
  // Drops the listeners of one node (not its children).
  void removeEventListenersForTarget(const Node* node);
  void removeAllEventListeners();
  void setEnabled(bool value) { enabled = value; }

  void dispatchTouchBegan(Touch& touch);
  void dispatchTouchMoved(Touch& touch);
  void dispatchTouchEnded(Touch& touch);
  void dispatchTouchCancelled(Touch& touch);
  void dispatchKey(KeyCode code, bool pressed);

  std::size_t listenerCount() const;

 private:
  enum class Phase { Moved, Ended, Cancelled };
  static void dispatchClaimed(std::vector<RefPtr<EventListener>>& all, Touch& touch, Phase phase);
  void dispatchToClaimants(Touch& touch, Phase phase);
  // Every listener that may get an event, in the order they get it.
  std::vector<RefPtr<EventListener>> orderedListeners();
  void keep(EventListener* listener);
  void compact();

  std::vector<RefPtr<EventListener>> listeners;
  std::uint64_t nextOrder = 1;
  int dispatching = 0;
  bool enabled = true;
};

}  // namespace engine

#pragma once
// Timed callbacks on the game clock.
//
// - A timer fires for the n-th time at delay + (n - 1) * interval after it was
//   scheduled, to within one frame, without drift: missed time is carried over,
//   and a long frame fires a few catch-up calls (at most kMaxCatchUp).
// - A callback scheduled during a frame starts counting at that frame's time
//   and is first checked on the next frame.
// - A target's timers wait while the target is not in the running scene.
// - Unscheduling (also a timer's own, from inside its callback) takes effect at
//   once; the callback is not called again.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

class Scheduler {
 public:
  static constexpr unsigned kRepeatForever = 0xffffffffu;
  static constexpr int kMaxCatchUp = 4;

  // repeat: calls after the first one (0 = once).
  void schedule(std::function<void(float)> callback, Node* target, float interval, unsigned repeat,
                float delay, const std::string& key);
  void unschedule(const std::string& key, const Node* target);
  void unscheduleAllForTarget(const Node* target);
  bool isScheduled(const std::string& key, const Node* target) const;

  // Per-frame updates: target->update(dt) every frame while it runs.
  void scheduleUpdate(Node* target);
  void unscheduleUpdate(const Node* target);

  // Advances every timer by dt (seconds). Called once a frame by the director.
  void update(float dt);
  // The director numbers frames; what is added during frame n first runs in n + 1.
  void beginFrame(std::uint64_t number) { frame = number; }

  // Seconds until the next timer of a running target is due; 0 when a
  // per-frame update is registered; infinity when nothing waits. The desktop
  // loop sleeps this long when nothing else moves.
  double secondsUntilNextDue() const;

 private:
  struct Timer {
    std::function<void(float)> callback;
    Node* target = nullptr;  // not retained: a node's timers die with its cleanup
    std::string key;
    double interval = 0;
    double nextDue = 0;   // seconds of elapsed target time when it fires next
    double elapsed = 0;   // seconds counted so far
    unsigned remaining = 0;  // calls left after the next one
    bool cancelled = false;
    std::uint64_t createdInFrame = 0;
  };
  struct Update {
    Node* target = nullptr;
    bool cancelled = false;
    std::uint64_t createdInFrame = 0;
  };
  void compact();

  std::vector<std::shared_ptr<Timer>> timers;
  std::vector<Update> updates;
  std::uint64_t frame = 0;
  int updating = 0;
};

}  // namespace engine

#include "engine/time/Scheduler.h"

#include <algorithm>
#include <limits>

#include "engine/node/Node.h"

namespace engine {
namespace {
// Frame steps are 1/60 s in double precision; a timer due at exactly a
// multiple of the frame must not slip a frame on rounding.
constexpr double kEpsilon = 1e-7;
}  // namespace

void Scheduler::schedule(std::function<void(float)> callback, Node* target, float interval, unsigned repeat,
                         float delay, const std::string& key) {
  unschedule(key, target);
  auto timer = std::make_shared<Timer>();
  timer->callback = std::move(callback);
  timer->target = target;
  timer->key = key;
  timer->interval = std::max(0.0f, interval);
  timer->nextDue = std::max(0.0f, delay);
  timer->remaining = repeat;
  timer->createdInFrame = frame;
  timers.push_back(std::move(timer));
}

void Scheduler::unschedule(const std::string& key, const Node* target) {
  for (auto& timer : timers) {
    if (!timer->cancelled && timer->target == target && timer->key == key) timer->cancelled = true;
  }
  if (!updating) compact();
}

void Scheduler::unscheduleAllForTarget(const Node* target) {
  for (auto& timer : timers) {
    if (timer->target == target) timer->cancelled = true;
  }
  for (auto& update : updates) {
    if (update.target == target) update.cancelled = true;
  }
  if (!updating) compact();
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const {
  return std::any_of(timers.begin(), timers.end(), [&](const auto& timer) {
    return !timer->cancelled && timer->target == target && timer->key == key;
  });
}

void Scheduler::scheduleUpdate(Node* target) {
  for (auto& update : updates) {
    if (update.target == target && !update.cancelled) return;
  }
  updates.push_back({target, false, frame});
}

void Scheduler::unscheduleUpdate(const Node* target) {
  for (auto& update : updates) {
    if (update.target == target) update.cancelled = true;
  }
  if (!updating) compact();
}

void Scheduler::update(float dt) {
  ++updating;
  const std::uint64_t thisFrame = frame;

  // Per-frame updates first (particles, skeletons), in order of registration.
  for (std::size_t i = 0; i < updates.size(); ++i) {
    Update entry = updates[i];
    if (entry.cancelled || entry.createdInFrame == thisFrame || !entry.target->isRunning()) continue;
    RefPtr<Node> keepAlive(entry.target);
    entry.target->update(dt);
  }

  // Timers: iterate by index over a snapshot of the count, since callbacks may
  // schedule more (those wait for the next frame anyway).
  const std::size_t count = timers.size();
  for (std::size_t i = 0; i < count; ++i) {
    std::shared_ptr<Timer> timer = timers[i];
    if (timer->cancelled || timer->createdInFrame == thisFrame || !timer->target->isRunning()) continue;
    timer->elapsed += dt;
    RefPtr<Node> keepAlive(timer->target);
    int fired = 0;
    while (!timer->cancelled && timer->elapsed + kEpsilon >= timer->nextDue) {
      if (fired == kMaxCatchUp) {
        // Too far behind (a stalled frame): drop the backlog rather than burst.
        timer->nextDue = timer->elapsed + timer->interval;
        break;
      }
      const bool last = timer->remaining == 0;
      if (!last && timer->remaining != kRepeatForever) --timer->remaining;
      if (last) timer->cancelled = true;
      float argument = static_cast<float>(timer->interval > 0 ? timer->interval : dt);
      timer->nextDue += timer->interval > 0 ? timer->interval : dt;
      ++fired;
      // The callback may unschedule this timer or schedule a new one under the
      // same key; both only touch flags and the vector's tail.
      auto callback = timer->callback;
      callback(argument);
      if (timer->interval <= 0) break;  // every-frame timers fire once a frame
    }
  }

  --updating;
  compact();
}

void Scheduler::compact() {
  timers.erase(std::remove_if(timers.begin(), timers.end(), [](const auto& t) { return t->cancelled; }),
               timers.end());
  updates.erase(std::remove_if(updates.begin(), updates.end(), [](const Update& u) { return u.cancelled; }),
                updates.end());
}

double Scheduler::secondsUntilNextDue() const {
  double soonest = std::numeric_limits<double>::infinity();
  for (const auto& update : updates) {
    if (!update.cancelled && update.target->isRunning()) return 0;
  }
  for (const auto& timer : timers) {
    if (timer->cancelled || !timer->target->isRunning()) continue;
    soonest = std::min(soonest, std::max(0.0, timer->nextDue - timer->elapsed));
  }
  return soonest;
}

}  // namespace engine

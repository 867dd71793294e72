/*
 * Changes nodes over time. startWithTarget binds an action to a node, step advances it and stop
 * unbinds it; FiniteTimeAction turns elapsed seconds into a fraction from 0 to 1 and passes it to
 * update, where subclasses apply their effect. Sequence, Spawn, RepeatForever and EaseAction drive
 * inner actions through update, so the inner elapsed time stays at 0. Since a callback may stop
 * the running action, the first three compare target with the owner they began with.
 */
#include "engine/time/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/node/Node.h"
#include "engine/node/Sprite.h"
#include "engine/node/SpriteFrame.h"

namespace engine {
namespace {
// Durations are floats and frames 1/60 s; an action due on an exact frame
// boundary must finish on that frame, not the next.
constexpr double kEpsilon = 1e-6;

template <class T>
T* make(T* action) {
  return autoreleased(action);
}
}  // namespace

// --- Action ---
void Action::startWithTarget(Node* node) { target = node; }
// A null target marks an action that is not running; the update methods below do nothing to a node
// in that state.
void Action::stop() { target = nullptr; }

// --- FiniteTimeAction ---
void FiniteTimeAction::startWithTarget(Node* node) {
  Action::startWithTarget(node);
  elapsed = 0;
  // Keeps isDone false until one step has run, so an action of zero duration still applies its
  // effect.
  firstStep = true;
}

void FiniteTimeAction::step(float dt) {
  if (!target) return;
  firstStep = false;
  elapsed += dt;
  float t = duration <= 0 ? 1.0f : static_cast<float>(std::min(1.0, elapsed / duration));
  // Uses the same tolerance as isDone. Otherwise an action could count as done while its last
  // update was just short of 1, and the end state would not be applied.
  if (duration > 0 && elapsed + kEpsilon >= duration) t = 1.0f;
  update(t);
}

bool FiniteTimeAction::isDone() const {
  return !firstStep && elapsed + kEpsilon >= duration;
}

double FiniteTimeAction::quietSeconds() const { return firstStep ? 0 : quietSecondsFrom(elapsed); }

// Seconds from the given time during which the node need not visibly change. The default of 0
// promises no such pause.
double FiniteTimeAction::quietSecondsFrom(double) const { return 0; }

// --- MoveTo / MoveBy ---
MoveTo* MoveTo::create(float duration, const Vec2& position) { return make(new MoveTo(duration, position)); }
void MoveTo::startWithTarget(Node* node) {
  FiniteTimeAction::startWithTarget(node);
  // Read at the start and not in create, so a move inside a Sequence begins where the one before
  // it ended.
  start = node->getPosition();
  delta = end - start;
}
void MoveTo::update(float t) {
  if (!target) return;
  // The last step lands exactly on the end point, free of rounding.
  target->setPosition(t >= 1.0f ? end : start + delta * t);
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return make(new MoveBy(duration, delta)); }
void MoveBy::startWithTarget(Node* node) {
  FiniteTimeAction::startWithTarget(node);
  // Positions are computed from this start, so rounding does not build up, but other moves made
  // meanwhile are overwritten. RepeatForever starts the action anew on each lap, so the node
  // travels on by delta each time.
  start = node->getPosition();
}
void MoveBy::update(float t) {
  if (target) target->setPosition(start + delta * t);
}

// --- ScaleTo / ScaleBy ---
ScaleTo* ScaleTo::create(float duration, float scale) { return make(new ScaleTo(duration, scale, scale)); }
void ScaleTo::startWithTarget(Node* node) {
  FiniteTimeAction::startWithTarget(node);
  startX = node->getScaleX();
  startY = node->getScaleY();
}
void ScaleTo::update(float t) {
  if (!target) return;
  if (t >= 1.0f) {
    target->setScale(endX, endY);
    return;
  }
  target->setScale(startX + (endX - startX) * t, startY + (endY - startY) * t);
}

// A pixel of the target's size on the device: its content in design units
// times the scale of everything above it and of the view.
double ScaleTo::quietSecondsFrom(double at) const {
  double left = duration - at;
  if (!target || left <= kEpsilon) return 0;
  float perSecondX = std::fabs(endX - startX) / duration, perSecondY = std::fabs(endY - startY) / duration;
  Affine world = target->getNodeToWorldTransform();
  float ownX = std::fabs(target->getScaleX()), ownY = std::fabs(target->getScaleY());
  // The world transform includes the node's own scale, which is divided out below. At scale 0 that
  // is impossible, so no quiet time is claimed.
  if (ownX <= 0 || ownY <= 0) return 0;
  float view = 1;
  if (GLView* glView = Director::getInstance().getOpenGLView()) view = glView->getScale();
  // The device pixels one unit of scale spans, across and up.
  double acrossPixels = target->getContentSize().width * std::hypot(world.a, world.b) / ownX * view;
  double upPixels = target->getContentSize().height * std::hypot(world.c, world.d) / ownY * view;
  // The faster axis decides. A node 200 pixels wide that grows from scale 1 to 1.5 in 10 seconds
  // gains 0.05 × 200 = 10 pixels per second, which leaves 0.1 seconds of quiet.
  double pixelsPerSecond = std::max(perSecondX * acrossPixels, perSecondY * upPixels);
  // Nothing grows, as with equal start and end scales, so the whole rest is quiet.
  if (!(pixelsPerSecond > 0)) return left;
  return std::min(left, 1.0 / pixelsPerSecond);
}

ScaleBy* ScaleBy::create(float duration, float factor) { return make(new ScaleBy(duration, factor, factor)); }
void ScaleBy::startWithTarget(Node* node) {
  FiniteTimeAction::startWithTarget(node);
  startX = node->getScaleX();
  startY = node->getScaleY();
}
void ScaleBy::update(float t) {
  if (!target) return;
  // The factor multiplies the scale found at the start: from 2 with factor 1.5 the end is 3, and
  // halfway it is 2.5.
  float endX = startX * factorX, endY = startY * factorY;
  target->setScale(startX + (endX - startX) * t, startY + (endY - startY) * t);
}

// --- RotateBy ---
RotateBy* RotateBy::create(float duration, float degrees) { return make(new RotateBy(duration, degrees)); }
// Only the z angle is used; the other parts of angles are ignored.
RotateBy* RotateBy::create(float duration, Angles angles) { return make(new RotateBy(duration, angles.z)); }
void RotateBy::startWithTarget(Node* node) {
  FiniteTimeAction::startWithTarget(node);
  start = node->getRotation();
}
void RotateBy::update(float t) {
  if (target) target->setRotation(start + degrees * t);
}

// --- fades ---
FadeTo* FadeTo::create(float duration, std::uint8_t opacity) { return make(new FadeTo(duration, opacity)); }
void FadeTo::startWithTarget(Node* node) {
  FiniteTimeAction::startWithTarget(node);
  from = node->getOpacity();
}
void FadeTo::update(float t) {
  if (!target) return;
  // The clamp keeps the value within what a byte can hold even if an easing curve overshoots.
  // Halfway from 255 to 0 is 127.5, which rounds to 128.
  float value = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * std::clamp(t, 0.0f, 1.0f);
  target->setOpacity(static_cast<std::uint8_t>(std::lround(value)));
}
FadeIn* FadeIn::create(float duration) { return make(new FadeIn(duration, 255)); }
FadeOut* FadeOut::create(float duration) { return make(new FadeOut(duration, 0)); }

// --- Blink ---
Blink* Blink::create(float duration, int times) { return make(new Blink(duration, std::max(1, times))); }
void Blink::startWithTarget(Node* node) {
  FiniteTimeAction::startWithTarget(node);
  originalVisible = node->isVisible();
}
void Blink::update(float t) {
  if (!target) return;
  if (t >= 1.0f) {
    target->setVisible(originalVisible);
    return;
  }
  // Each slice is hidden in its first half and visible in its second. With times = 2 the node is
  // hidden up to t = 0.25 and visible from there until 0.5.
  float slice = 1.0f / static_cast<float>(times);
  float within = std::fmod(t, slice);
  target->setVisible(within > slice / 2);
}
void Blink::stop() {
  // Restores visibility when stopped in mid-blink; it has to come before the base class clears
  // target.
  if (target) target->setVisible(originalVisible);
  FiniteTimeAction::stop();
}

DelayTime* DelayTime::create(float duration) { return make(new DelayTime(duration)); }

// --- Sequence ---
Sequence* Sequence::create(std::vector<FiniteTimeAction*> list) {
  float total = 0;
  // ends[i] is the second at which action i finishes: durations 1, 0 and 2 give 1, 1 and 3.
  // Entries must line up with actions, because update uses one index for both.
  std::vector<float> ends;
  for (auto* action : list) {
    if (!action) continue;
    total += std::max(0.0f, action->getDuration());
    ends.push_back(total);
  }
  auto* sequence = new Sequence(total);
  for (auto* action : list) sequence->actions.pushBack(action);
  sequence->ends = std::move(ends);
  return make(sequence);
}

void Sequence::startWithTarget(Node* node) {
  FiniteTimeAction::startWithTarget(node);
  current = 0;
  // Inner actions are started in update when their turn comes, so each sees the node as its
  // predecessor left it.
  startedCurrent = false;
}

// Only the running inner action is asked, and never past its end: what
// follows it may need every frame.
double Sequence::quietSecondsFrom(double at) const {
  if (!target || !startedCurrent || current >= actions.size()) return 0;
  const double begin = current == 0 ? 0.0 : ends[current - 1];
  // The inner action is asked with its own local time, counted from where it begins in the
  // sequence.
  double quiet = actions.at(current)->quietSecondsFrom(at - begin);
  return std::max(0.0, std::min(quiet, ends[current] - at));
}

void Sequence::update(float t) {
  const double now = static_cast<double>(t) * duration;
  Node* owner = target;
  // One update can finish several actions. With durations 1, 0 and 2 and t = 0.5, now is 1.5: the
  // first two get 1 and are stopped, and the third starts at (1.5 - 1) / 2 = 0.25.
  while (owner && target == owner && current < actions.size()) {
    FiniteTimeAction* inner = actions.at(current);
    const double begin = current == 0 ? 0.0 : ends[current - 1];
    if (!startedCurrent) {
      if (now + kEpsilon < begin) return;
      inner->startWithTarget(owner);
      startedCurrent = true;
    }
    const double length = inner->getDuration();
    // At t = 1 all remaining actions finish, whatever rounding does to now.
    const bool finished = t >= 1.0f || now + kEpsilon >= ends[current];
    float local = finished || length <= 0 ? 1.0f : static_cast<float>((now - begin) / length);
    // Holds a reference through the call, since a callback may drop others.
    RefPtr<FiniteTimeAction> keep(inner);
    inner->update(std::clamp(local, 0.0f, 1.0f));
    if (!finished) return;
    // The inner action may have stopped this sequence (its callback removed the
    // target or stopped its actions): then nothing more runs.
    if (target != owner) return;
    inner->stop();
    ++current;
    startedCurrent = false;
  }
}

void Sequence::stop() {
  // Only the current action can be running: earlier ones were stopped when they finished and later
  // ones have not started.
  if (startedCurrent && current < actions.size()) actions.at(current)->stop();
  startedCurrent = false;
  FiniteTimeAction::stop();
}

// --- Spawn ---
Spawn* Spawn::create(std::vector<FiniteTimeAction*> list) {
  float longest = 0;
  for (auto* action : list) {
    if (action) longest = std::max(longest, action->getDuration());
  }
  auto* spawn = new Spawn(longest);
  for (auto* action : list) spawn->actions.pushBack(action);
  return make(spawn);
}

void Spawn::startWithTarget(Node* node) {
  FiniteTimeAction::startWithTarget(node);
  finished.assign(actions.size(), false);
  // All start together and read the same initial state of the node, unlike in a Sequence.
  for (auto* action : actions) action->startWithTarget(node);
}

void Spawn::update(float t) {
  Node* owner = target;
  const double now = static_cast<double>(t) * duration;
  for (std::size_t i = 0; i < actions.size() && target == owner && owner; ++i) {
    if (finished[i]) continue;
    FiniteTimeAction* inner = actions.at(i);
    const double length = inner->getDuration();
    // Shorter actions end early. With durations 1 and 4 and t = 0.25, now is 1: the first gets its
    // final update and is stopped, the second gets 0.25.
    const bool done = t >= 1.0f || length <= 0 || now + kEpsilon >= length;
    inner->update(done ? 1.0f : static_cast<float>(now / length));
    if (done && target == owner) {
      finished[i] = true;
      inner->stop();
    }
  }
}

void Spawn::stop() {
  for (std::size_t i = 0; i < actions.size(); ++i) {
    // Finished actions have already been stopped. The size check covers a stop before the first
    // start, when finished is still empty.
    if (i < finished.size() && !finished[i]) actions.at(i)->stop();
  }
  FiniteTimeAction::stop();
}

// --- RepeatForever ---
RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
  auto* repeat = new RepeatForever();
  repeat->inner = action;
  return make(repeat);
}

void RepeatForever::startWithTarget(Node* node) {
  Action::startWithTarget(node);
  innerElapsed = 0;
  if (inner) inner->startWithTarget(node);
}

void RepeatForever::step(float dt) {
  if (!inner || !target) return;
  Node* owner = target;
  const double length = inner->getDuration();
  // An action without length uses up no time, so it runs once per step and bypasses the lap loop.
  if (length <= 0) {
    inner->update(1.0f);
    inner->startWithTarget(owner);
    return;
  }
  innerElapsed += dt;
  int laps = 0;
  // Time beyond a lap carries over: with length 1 and dt 2.5, two laps finish and the last update
  // gets 0.5. The limit of 8 bounds the work of one step after a long pause.
  while (innerElapsed + kEpsilon >= length && target == owner && laps < 8) {
    inner->update(1.0f);
    inner->stop();
    innerElapsed -= length;
    // The tolerance can end a lap slightly early, which would leave a tiny negative remainder.
    if (innerElapsed < 0) innerElapsed = 0;
    if (target == owner) inner->startWithTarget(owner);
    ++laps;
  }
  if (target == owner) inner->update(static_cast<float>(innerElapsed / length));
}

// Passes innerElapsed because the inner action's own clock is not advanced here.
double RepeatForever::quietSeconds() const { return inner && target ? inner->quietSecondsFrom(innerElapsed) : 0; }

void RepeatForever::stop() {
  if (inner) inner->stop();
  Action::stop();
}

// --- easing ---
EaseAction::EaseAction(FiniteTimeAction* action) : FiniteTimeAction(action ? action->getDuration() : 0), inner(action) {}
void EaseAction::startWithTarget(Node* node) {
  FiniteTimeAction::startWithTarget(node);
  if (inner) inner->startWithTarget(node);
}
void EaseAction::update(float t) {
  // The end bypasses the curve, so the inner action gets exactly 1 and can apply its end state.
  if (inner && target) inner->update(t >= 1.0f ? 1.0f : ease(t));
}
void EaseAction::stop() {
  if (inner) inner->stop();
  FiniteTimeAction::stop();
}

EaseExponentialOut* EaseExponentialOut::create(FiniteTimeAction* action) {
  return make(new EaseExponentialOut(action));
}
// Fast at first: t = 0.5 already gives 1 - 1/32 = 0.96875. Just before the end the formula only
// nears 1 - 1/1024, so 1 is returned explicitly.
float EaseExponentialOut::ease(float t) const { return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t); }

EaseBounceOut* EaseBounceOut::create(FiniteTimeAction* action) { return make(new EaseBounceOut(action)); }
// Four parabolas that meet at 1, so there is no jump between them. After the first rise the curve
// dips to 0.75, 0.9375 and 0.984375, each a smaller bounce.
float EaseBounceOut::ease(float t) const {
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

// --- instant actions ---
CallFunc* CallFunc::create(std::function<void()> callback) { return make(new CallFunc(std::move(callback))); }
void CallFunc::startWithTarget(Node* node) {
  FiniteTimeAction::startWithTarget(node);
  called = false;
}
void CallFunc::update(float) {
  if (called || !target) return;
  // Set before the call, so an update made from within the callback cannot run it again.
  // startWithTarget clears it, which allows one call per lap when repeated.
  called = true;
  if (callback) callback();
}

RemoveSelf* RemoveSelf::create() { return make(new RemoveSelf()); }
void RemoveSelf::startWithTarget(Node* node) {
  FiniteTimeAction::startWithTarget(node);
  done = false;
}
void RemoveSelf::update(float) {
  if (done || !target) return;
  done = true;
  // Removal may stop this action and clear target, so it comes last and nothing is touched after
  // it.
  target->removeFromParent();
}

Hide* Hide::create() { return make(new Hide()); }
void Hide::update(float) {
  if (target) target->setVisible(false);
}

// --- Animate ---
Animate::Animate(Animation* a) : FiniteTimeAction(a ? a->getDuration() : 0), animation(a) {}
Animate* Animate::create(Animation* animation) { return make(new Animate(animation)); }
void Animate::startWithTarget(Node* node) {
  FiniteTimeAction::startWithTarget(node);
  // Matches no real index, so the first update sets a frame.
  shownFrame = -1;
}
void Animate::update(float t) {
  auto* sprite = dynamic_cast<Sprite*>(target);
  if (!sprite || !animation || animation->getFrames().empty()) return;
  const auto& frames = animation->getFrames();
  int count = static_cast<int>(frames.size());
  // With 4 frames, t = 0.5 gives frame 2, and t = 1 gives 4, which is limited to the last index,
  // 3.
  int index = std::min(count - 1, static_cast<int>(std::floor(t * static_cast<float>(count))));
  if (index != shownFrame) {
    shownFrame = index;
    sprite->setSpriteFrame(frames.at(static_cast<std::size_t>(index)));
  }
}

}  // namespace engine

#pragma once
// Timed actions. An action changes its target over a duration; composites
// (Sequence, Spawn, Repeat, RepeatForever, easings) drive inner actions on the
// same clock, so time left over by one step carries into the next and a long
// chain does not drift.
//
// Factories return auto-released actions; runAction retains the action until
// it finishes or is stopped. An action belongs to one target at a time.

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"
#include "engine/base/Types.h"

namespace engine {

class Node;
class Animation;

class Action : public Ref {
 public:
  // Called when the action starts on a target.
  virtual void startWithTarget(Node* target);
  // Called when the action ends or is stopped.
  virtual void stop();
  // Advances by dt seconds (the action manager calls this).
  virtual void step(float dt) = 0;
  virtual bool isDone() const = 0;
  // How long the action may go unstepped, from now, without a change of its
  // target that shows (a pixel) and without missing a moment it acts at (a
  // callback, the end of a phase). A window sleeps that long through a slow
  // pulse instead of repainting it every frame; the state at each frame is
  // the same, as actions follow the clock. 0, the default: every frame.
  virtual double quietSeconds() const { return 0; }
  void setTag(int value) { tag = value; }
  int getTag() const { return tag; }

 protected:
  Node* target = nullptr;  // not retained: the manager drops actions of a node that goes away
  int tag = -1;
};

// An action with a known duration (0 for instant ones). update(t) sets the
// target to its state at fraction t of the duration (0..1, possibly beyond
// for easings that overshoot).
class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration; }
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override;
  virtual void update(float t) = 0;
  double quietSeconds() const override;
  // quietSeconds() for the action at `at` seconds into it, when a composite
  // drives it by update() alone.
  virtual double quietSecondsFrom(double at) const;

 protected:
  explicit FiniteTimeAction(float seconds) : duration(seconds) {}
  float duration;
  double elapsed = 0;
  bool firstStep = true;
};

// --- movement ---
class MoveTo : public FiniteTimeAction {
 public:
  static MoveTo* create(float duration, const Vec2& position);
  void startWithTarget(Node* target) override;
  void update(float t) override;
 protected:
  MoveTo(float d, Vec2 p) : FiniteTimeAction(d), end(p) {}
  Vec2 start, end, delta;
};

class MoveBy : public FiniteTimeAction {
 public:
  static MoveBy* create(float duration, const Vec2& delta);
  void startWithTarget(Node* target) override;
  void update(float t) override;
 private:
  MoveBy(float d, Vec2 v) : FiniteTimeAction(d), delta(v) {}
  Vec2 start, delta;
};

class ScaleTo : public FiniteTimeAction {
 public:
  static ScaleTo* create(float duration, float scale);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  double quietSecondsFrom(double at) const override;
 protected:
  ScaleTo(float d, float sx, float sy) : FiniteTimeAction(d), endX(sx), endY(sy) {}
  float startX = 1, startY = 1, endX, endY;
};

// Multiplies the scale at start by the factor.
class ScaleBy : public FiniteTimeAction {
 public:
  static ScaleBy* create(float duration, float factor);
  void startWithTarget(Node* target) override;
  void update(float t) override;
 private:
  ScaleBy(float d, float fx, float fy) : FiniteTimeAction(d), factorX(fx), factorY(fy) {}
  float startX = 1, startY = 1, factorX, factorY;
};

// Adds degrees (clockwise) to the rotation. The 3-D form takes (x, y, z)
// angles; a flat node turns by the z angle, about the screen's normal.
class RotateBy : public FiniteTimeAction {
 public:
  static RotateBy* create(float duration, float degrees);
  struct Angles { float x = 0, y = 0, z = 0; };
  static RotateBy* create(float duration, Angles angles);
  void startWithTarget(Node* target) override;
  void update(float t) override;
 private:
  RotateBy(float d, float deg) : FiniteTimeAction(d), degrees(deg) {}
  float start = 0, degrees;
};

// --- opacity and visibility ---
class FadeTo : public FiniteTimeAction {
 public:
  static FadeTo* create(float duration, std::uint8_t opacity);
  void startWithTarget(Node* target) override;
  void update(float t) override;
 protected:
  FadeTo(float d, std::uint8_t o) : FiniteTimeAction(d), to(o) {}
  std::uint8_t from = 255, to;
};
// To full opacity from wherever the target is.
class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);
 private:
  using FadeTo::FadeTo;
};
// To zero opacity from wherever the target is.
class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);
 private:
  using FadeTo::FadeTo;
};

// Toggles visibility `times` times over the duration; restores the original
// visibility when it ends.
class Blink : public FiniteTimeAction {
 public:
  static Blink* create(float duration, int times);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;
 private:
  Blink(float d, int n) : FiniteTimeAction(d), times(n) {}
  int times;
  bool originalVisible = true;
};

class DelayTime : public FiniteTimeAction {
 public:
  static DelayTime* create(float duration);
  void update(float) override {}
 private:
  using FiniteTimeAction::FiniteTimeAction;
};

// --- composites ---
class Sequence : public FiniteTimeAction {
 public:
  static Sequence* create(std::vector<FiniteTimeAction*> actions);
  template <class... A>
  static Sequence* create(A*... actions) { return create(std::vector<FiniteTimeAction*>{actions...}); }
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;
  double quietSecondsFrom(double at) const override;
 private:
  explicit Sequence(float d) : FiniteTimeAction(d) {}
  RefVector<FiniteTimeAction> actions;
  std::vector<float> ends;  // cumulative end time of each inner action
  std::size_t current = 0;  // index of the first inner action not yet finished
  bool startedCurrent = false;
};

class Spawn : public FiniteTimeAction {
 public:
  static Spawn* create(std::vector<FiniteTimeAction*> actions);
  template <class... A>
  static Spawn* create(A*... actions) { return create(std::vector<FiniteTimeAction*>{actions...}); }
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;
 private:
  explicit Spawn(float d) : FiniteTimeAction(d) {}
  RefVector<FiniteTimeAction> actions;
  std::vector<bool> finished;
};

class RepeatForever : public Action {
 public:
  static RepeatForever* create(FiniteTimeAction* action);
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return false; }
  void stop() override;
  double quietSeconds() const override;
 private:
  RefPtr<FiniteTimeAction> inner;
  double innerElapsed = 0;
};

// Wraps an action and reshapes its time.
class EaseAction : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;
 protected:
  explicit EaseAction(FiniteTimeAction* action);
  virtual float ease(float t) const = 0;
  RefPtr<FiniteTimeAction> inner;
};

class EaseExponentialOut : public EaseAction {
 public:
  static EaseExponentialOut* create(FiniteTimeAction* action);
 protected:
  using EaseAction::EaseAction;
  float ease(float t) const override;
};

class EaseBounceOut : public EaseAction {
 public:
  static EaseBounceOut* create(FiniteTimeAction* action);
 protected:
  using EaseAction::EaseAction;
  float ease(float t) const override;
};

// --- instant actions ---
class CallFunc : public FiniteTimeAction {
 public:
  static CallFunc* create(std::function<void()> callback);
  void startWithTarget(Node* target) override;
  void update(float t) override;
 private:
  explicit CallFunc(std::function<void()> f) : FiniteTimeAction(0), callback(std::move(f)) {}
  std::function<void()> callback;
  bool called = false;
};

// Removes the target from its parent with cleanup.
class RemoveSelf : public FiniteTimeAction {
 public:
  static RemoveSelf* create();
  void startWithTarget(Node* target) override;
  void update(float t) override;
 private:
  RemoveSelf() : FiniteTimeAction(0) {}
  bool done = false;
};

class Hide : public FiniteTimeAction {
 public:
  static Hide* create();
  void update(float t) override;
 private:
  Hide() : FiniteTimeAction(0) {}
};

// Plays a frame animation on a sprite target.
class Animate : public FiniteTimeAction {
 public:
  static Animate* create(Animation* animation);
  void startWithTarget(Node* target) override;
  void update(float t) override;
 private:
  explicit Animate(Animation* animation);
  RefPtr<Animation> animation;
  int shownFrame = -1;
};

}  // namespace engine

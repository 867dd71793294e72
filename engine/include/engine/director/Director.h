#pragma once
// The director runs one scene at a time and drives the frame.
//
// One frame (mainLoop): a scene switch asked for during the last frame takes
// effect → queued input is dispatched → per-frame updates, actions and timers
// advance by dt → the auto-release pool is drained. The host then draws
// (drawScene) when something changed.
//
// While the animation is stopped (the application is in the background)
// frames neither dispatch nor advance anything; timed actions resume where
// they stopped.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/input/EventDispatcher.h"

namespace engine {

class ActionManager;
class GLView;
class Node;
class Renderer;
class Scene;
class Scheduler;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class Director {
 public:
  static Director& getInstance();

  GLView* getOpenGLView() const { return view.get(); }
  void setOpenGLView(GLView* glView);
  // Design units visible on the screen; (640, 960) before a view exists.
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const { return Vec2(); }

  void setAnimationInterval(double seconds) { animationInterval = seconds; }
  double getAnimationInterval() const { return animationInterval; }

  // --- scenes ---
  void runWithScene(Scene* scene);
  // The switch happens at the start of the next frame.
  void replaceScene(Scene* scene);
  // The same with a cross-fade of the given length; touches are ignored while
  // it runs.
  void replaceScene(Scene* scene, float crossFadeSeconds);
  // The scene being shown (the incoming one during a cross-fade).
  Scene* getRunningScene() const { return running.get(); }
  bool isInTransition() const { return fade != nullptr; }
  // Asks the program to end; the host closes after this frame. A host that
  // cannot close (a web page cannot shut its own tab) installs a refusal: end()
  // then calls it instead, and the game carries on where it is.
  void end();
  bool hasEnded() const { return ended; }
  void setEndRefusal(std::function<void()> refusal) { endRefusal = std::move(refusal); }

  // --- the loop ---
  void stopAnimation() { animating = false; }
  void startAnimation() { animating = true; }
  bool isAnimationRunning() const { return animating; }
  void queueTouch(TouchPhase phase, int id, const Vec2& viewPixels);
  void queueKey(KeyCode code, bool pressed);
  bool hasQueuedInput() const { return !inputQueue.empty(); }
  void mainLoop(float dt);
  void drawScene(Renderer& renderer);
  // Seconds until something is due (a timer, or a slow action's next visible
  // change), 0 when something moves every frame (actions, per-frame updates,
  // a fade, a pending scene switch).
  double secondsUntilBusy() const;

  Scheduler& getScheduler() { return *scheduler; }
  ActionManager& getActionManager() { return *actions; }
  EventDispatcher& getEventDispatcher() { return *dispatcher; }
  // Drawn above every scene; hosts show notices (toasts) here.
  Node* getOverlayNode();

  // Tests: drops every scene, timer, action and listener, and drains the pool.
  void reset();

 private:
  Director();
  ~Director();
  void applyPendingScene();
  void switchTo(Scene* scene);
  void advanceFade(float dt);
  void dispatchQueuedInput();

  struct QueuedInput {
    bool isKey = false;
    TouchPhase phase = TouchPhase::Began;
    int id = 0;
    Vec2 pixels;
    KeyCode key = KeyCode::None;
    bool pressed = false;
  };
  struct Fade;

  RefPtr<GLView> view;
  RefPtr<Scene> running;
  RefPtr<Scene> pending;
  float pendingFade = 0;
  std::unique_ptr<Fade> fade;
  RefPtr<Node> overlay;
  std::unique_ptr<Scheduler> scheduler;
  std::unique_ptr<ActionManager> actions;
  std::unique_ptr<EventDispatcher> dispatcher;
  std::deque<QueuedInput> inputQueue;
  std::vector<Touch> activeTouches;
  double animationInterval = 1.0 / 60;
  bool animating = true;
  bool sceneLeft = false;  // a scene left this frame: unused pictures go at its end
  bool ended = false;
  std::function<void()> endRefusal;
  std::uint64_t frames = 0;
};

}  // namespace engine

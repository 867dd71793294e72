/*
 * Drives the program one frame at a time: mainLoop applies a requested scene change, hands on
 * queued input, steps the scheduler and the actions, moves a cross-fade forward and drains the
 * autorelease pool, and drawScene draws the result. replaceScene and the queue methods only record
 * what was asked, and mainLoop carries it out at a fixed point of the frame; runWithScene switches
 * at once when no scene runs. During a cross-fade the old scene is held by fade while running
 * already points at the new one.
 */
#include "engine/director/Director.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/director/GLView.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/time/ActionManager.h"
#include "engine/time/Clock.h"
#include "engine/time/Scheduler.h"

namespace engine {

// Holds the outgoing scene of a cross-fade, so that it stays alive and can still be drawn after
// running has moved on to the new one.
struct Director::Fade {
  RefPtr<Scene> outgoing;
  float duration = 1;
  double elapsed = 0;
};

Director& Director::getInstance() {
  // Never destroyed: nodes released during static destruction still reach it.
  static Director* instance = new Director();
  return *instance;
}

Director::Director()
    : scheduler(std::make_unique<Scheduler>()),
      actions(std::make_unique<ActionManager>()),
      dispatcher(std::make_unique<EventDispatcher>()) {}

Director::~Director() = default;

void Director::setOpenGLView(GLView* glView) { view = glView; }

Size Director::getVisibleSize() const { return view ? view->getVisibleSize() : Size(640, 960); }

Node* Director::getOverlayNode() {
  if (!overlay) {
    overlay = Node::create();
    // The overlay belongs to no scene that would enter it, so it is entered by hand here.
    overlay->onEnter();
  }
  return overlay.get();
}

void Director::runWithScene(Scene* scene) {
  if (!scene) return;
  if (running) {
    log(LogLevel::Warning, "director", "runWithScene while a scene runs; replacing it");
    replaceScene(scene);
    return;
  }
  switchTo(scene);
}

void Director::replaceScene(Scene* scene) { replaceScene(scene, 0); }

void Director::replaceScene(Scene* scene, float crossFadeSeconds) {
  if (!scene) return;
  // Only the latest request counts: a second call before the next frame replaces both the scene
  // and the fade time.
  pending = scene;
  pendingFade = std::max(0.0f, crossFadeSeconds);
}

void Director::switchTo(Scene* scene) {
  RefPtr<Scene> incoming(scene);
  // A fade still running ends at once: its outgoing scene leaves now.
  if (fade) {
    RefPtr<Scene> old = fade->outgoing;
    fade.reset();
    if (old->isRunning()) old->onExit();
    old->cleanup();
    sceneLeft = true;
  }
  // This reference keeps the old scene alive once running is reassigned, so its exit and cleanup
  // can still be called.
  RefPtr<Scene> outgoing = running;
  running = incoming;
  // With a fade the old scene is not exited yet: it stays entered until advanceFade finishes, and
  // new touches and keys are ignored meanwhile.
  if (outgoing && pendingFade > 0) {
    fade = std::make_unique<Fade>();
    fade->outgoing = outgoing;
    fade->duration = pendingFade;
    dispatcher->setEnabled(false);
  } else if (outgoing) {
    if (outgoing->isRunning()) outgoing->onExit();
    outgoing->cleanup();
    sceneLeft = true;
  }
  pendingFade = 0;
  incoming->onEnter();
  // Without a fade the transition is already over; with one, advanceFade makes this call when the
  // time is up.
  if (!fade) incoming->onEnterTransitionDidFinish();
  Node::markVisualChange();
}

void Director::applyPendingScene() {
  if (!pending) return;
  RefPtr<Scene> next = pending;
  // Cleared before the switch, so a scene requested from an onEnter or onExit callback is kept and
  // applied on the next frame.
  pending = RefPtr<Scene>();
  switchTo(next.get());
}

void Director::advanceFade(float dt) {
  if (!fade) return;
  fade->elapsed += dt;
  Node::markVisualChange();
  // The tolerance keeps rounding in the summed frame times from costing an extra frame: 0.4999999
  // of 0.5 seconds counts as finished.
  if (fade->elapsed + 1e-6 < fade->duration) return;
  RefPtr<Scene> old = fade->outgoing;
  fade.reset();
  dispatcher->setEnabled(true);
  if (old->isRunning()) old->onExit();
  old->cleanup();
  sceneLeft = true;
  if (running) running->onEnterTransitionDidFinish();
}

void Director::end() {
  if (endRefusal) {
    endRefusal();
    return;
  }
  ended = true;
}

void Director::queueTouch(TouchPhase phase, int id, const Vec2& viewPixels) {
  QueuedInput input;
  input.phase = phase;
  input.id = id;
  input.pixels = viewPixels;
  inputQueue.push_back(input);
}

void Director::queueKey(KeyCode code, bool pressed) {
  QueuedInput input;
  input.isKey = true;
  input.key = code;
  input.pressed = pressed;
  inputQueue.push_back(input);
}

void Director::dispatchQueuedInput() {
  std::deque<QueuedInput> batch;
  // The queue is swapped out first, so input queued by a callback waits for the next frame instead
  // of prolonging this loop.
  batch.swap(inputQueue);
  for (const QueuedInput& input : batch) {
    if (input.isKey) {
      dispatcher->dispatchKey(input.key, input.pressed);
      continue;
    }
    Vec2 location = view ? view->viewToDesign(input.pixels) : input.pixels;
    auto found = std::find_if(activeTouches.begin(), activeTouches.end(),
                              [&](const Touch& t) { return t.id == input.id; });
    if (input.phase == TouchPhase::Began) {
      // A second start with an id already held replaces the old touch, so an id appears at most
      // once in activeTouches.
      if (found != activeTouches.end()) activeTouches.erase(found);
      Touch touch;
      touch.id = input.id;
      touch.location = location;
      activeTouches.push_back(touch);
      Touch copy = touch;
      dispatcher->dispatchTouchBegan(copy);
      continue;
    }
    if (found == activeTouches.end()) continue;  // a move or end without a start
    found->location = location;
    // Copied before the erase below makes found invalid; the listeners get the copy.
    Touch copy = *found;
    if (input.phase != TouchPhase::Moved) activeTouches.erase(found);
    switch (input.phase) {
      case TouchPhase::Moved: dispatcher->dispatchTouchMoved(copy); break;
      case TouchPhase::Ended: dispatcher->dispatchTouchEnded(copy); break;
      case TouchPhase::Cancelled: dispatcher->dispatchTouchCancelled(copy); break;
      case TouchPhase::Began: break;
    }
  }
}

void Director::mainLoop(float dt) {
  ++frames;
  Clock::shared().advance(dt);
  if (!animating) {
    // Input that arrives while not animating is thrown away, so it does not come in a burst when
    // frames resume. A pending scene is kept and waits.
    inputQueue.clear();
    AutoreleasePool::shared().drain();
    return;
  }
  scheduler->beginFrame(frames);
  actions->beginFrame(frames);
  // The scene change comes before the input, so queued touches meet the new scene and not the one
  // being left.
  applyPendingScene();
  dispatchQueuedInput();
  scheduler->update(dt);
  actions->update(dt);
  advanceFade(dt);
  AutoreleasePool::shared().drain();
  // Only now is the scene that left gone, and its pictures with it.
  if (sceneLeft) {
    sceneLeft = false;
    TextureCache::shared().removeUnused();
  }
}

void Director::drawScene(Renderer& renderer) {
  if (fade) {
    fade->outgoing->visit(renderer, Affine(), 255);
    // The old scene is drawn opaque and the new one fades in over it. At 0.25 of 0.5 seconds t is
    // 0.5, and the opacity is 127.5 + 0.5, which is 128.
    float t = std::clamp(static_cast<float>(fade->elapsed / fade->duration), 0.0f, 1.0f);
    if (running) running->visit(renderer, Affine(), static_cast<std::uint8_t>(t * 255.0f + 0.5f));
  } else if (running) {
    running->visit(renderer, Affine(), 255);
  }
  if (overlay) overlay->visit(renderer, Affine(), 255);
}

double Director::secondsUntilBusy() const {
  // Zero asks for the next frame without waiting.
  if (pending || fade || !inputQueue.empty()) return 0;
  // A slow action (a gentle pulse) lets frames wait until it shows a change.
  double quiet = actions->quietSeconds();
  if (quiet <= 0) return 0;
  return std::min(quiet, scheduler->secondsUntilNextDue());
}

void Director::reset() {
  pending = RefPtr<Scene>();
  if (fade) {
    RefPtr<Scene> old = fade->outgoing;
    fade.reset();
    if (old->isRunning()) old->onExit();
    old->cleanup();
  }
  if (running) {
    RefPtr<Scene> old = running;
    // running is emptied before the callbacks, so code they call no longer finds the scene that is
    // being taken down.
    running = RefPtr<Scene>();
    if (old->isRunning()) old->onExit();
    old->cleanup();
  }
  if (overlay) {
    overlay->removeAllChildren();
  }
  inputQueue.clear();
  activeTouches.clear();
  // Fixed-priority listeners belong to no node, so no cleanup drops them.
  dispatcher->removeAllEventListeners();
  dispatcher->setEnabled(true);
  animating = true;
  ended = false;
  // Releasing one object can put others into the pool, so it is drained repeatedly, but at most
  // eight times in case objects keep adding new ones.
  for (int i = 0; i < 8 && AutoreleasePool::shared().size() > 0; ++i) AutoreleasePool::shared().drain();
}

}  // namespace engine

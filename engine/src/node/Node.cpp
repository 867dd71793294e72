/*
 * Keeps the tree of nodes and carries its state to the screen: each node holds a reference to its
 * children, and a child points back to its parent without one. Adding to a running parent starts
 * the child at once; otherwise the parent's own onEnter reaches it later. Drawing goes from parent
 * to child, combining transforms and opacities on the way down. Actions, timers and listeners live
 * in the Director's tables, keyed by node, so both cleanup and the destructor clear them there.
 */
#include "engine/node/Node.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/time/Action.h"
#include "engine/time/ActionManager.h"
#include "engine/time/Scheduler.h"

namespace engine {
namespace {
// One counter for all parents; it only has to grow, so that siblings with equal z keep the order
// in which they were added.
std::uint64_t nextArrival = 1;
}

Node::Node() = default;

// The only reference goes to the autorelease pool, so a caller that wants to keep the node must
// retain it or add it to a parent.
Node* Node::create() {
  auto* node = new Node();
  node->init();
  return autoreleased(node);
}

bool Node::init() { return true; }

Node::~Node() {
  // Whatever still points at this node from the engine's tables goes first.
  Director& director = Director::getInstance();
  director.getActionManager().removeAllActionsFromTarget(this);
  director.getScheduler().unscheduleAllForTarget(this);
  director.getEventDispatcher().removeEventListenersForTarget(this);
  std::vector<Node*> old;
  old.swap(children);
  // A child can outlive this node if someone else holds a reference, so its parent pointer is
  // cleared before the release.
  for (Node* child : old) {
    child->parent = nullptr;
    child->release();
  }
}

Scheduler& Node::scheduler() const { return Director::getInstance().getScheduler(); }

// --- tree ---
void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder : 0); }

// Passes on the child's present tag, so a tag set earlier survives. A null child goes through to
// the full overload, which logs it.
void Node::addChild(Node* child, int z) { addChild(child, z, child ? child->tag : kInvalidTag); }

void Node::addChild(Node* child, int z, int childTag) {
  if (!child) {
    log(LogLevel::Warning, "node", "addChild given no node");
    return;
  }
  // A node is refused here, not moved: it must leave its old parent first.
  if (child->parent || child == this) {
    log(LogLevel::Error, "node", "addChild: the node already has a parent");
    return;
  }
  child->retain();
  child->parent = this;
  child->localZOrder = z;
  child->tag = childTag;
  child->orderOfArrival = nextArrival++;
  children.push_back(child);
  // Sorting waits until the children are next listed or visited, so adding many in a row costs one
  // sort.
  childrenNeedSort = true;
  markVisualChange();
  // The parent's own onEnter has already gone by, so both calls are made here. Under a parent that
  // is not running, the child waits for the parent's onEnter.
  if (running) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanupToo) {
  if (parent) parent->removeChild(this, cleanupToo);
}

void Node::removeChild(Node* child, bool cleanupToo) {
  if (!child || child->parent != this) return;
  detachChild(child, cleanupToo);
}

void Node::detachChild(Node* child, bool cleanupToo) {
  // Keep it alive through onExit and cleanup, then hand the parent's
  // reference to the pool: code running inside the child (its own button
  // handler) may still be on the stack.
  RefPtr<Node> keep(child);
  // Both callbacks run while the child is still linked, so they can reach the parent.
  if (child->running) child->onExit();
  // Without cleanup the child's actions, timers and listeners stay registered, which suits a node
  // that will be added again.
  if (cleanupToo) child->cleanup();
  // Searched only now, because onExit or cleanup may have changed the list and made an earlier
  // iterator invalid.
  auto it = std::find(children.begin(), children.end(), child);
  if (it != children.end()) children.erase(it);
  child->parent = nullptr;
  child->autorelease();
  markVisualChange();
}

void Node::removeChildByTag(int childTag, bool cleanupToo) {
  if (Node* child = getChildByTag(childTag)) removeChild(child, cleanupToo);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanupToo) {
  // Walks a copy, since detachChild erases from children. The parent test skips a child that a
  // sibling's onExit has already removed.
  std::vector<Node*> old = children;
  for (Node* child : old) {
    if (child->parent == this) detachChild(child, cleanupToo);
  }
}

// Looks at direct children only. With duplicate tags the first in the list's present order is
// returned, and a later sort can change which one that is.
Node* Node::getChildByTag(int childTag) const {
  for (Node* child : children) {
    if (child->tag == childTag) return child;
  }
  return nullptr;
}

void Node::sortChildrenIfNeeded() {
  if (!childrenNeedSort) return;
  // Lower z comes first, then earlier arrival: z values 1, 0, 1 added in that order become the
  // second, the first, the third.
  std::stable_sort(children.begin(), children.end(), [](const Node* a, const Node* b) {
    if (a->localZOrder != b->localZOrder) return a->localZOrder < b->localZOrder;
    return a->orderOfArrival < b->orderOfArrival;
  });
  childrenNeedSort = false;
}

// Returns the live list, not a copy: adding or removing children while looping over it invalidates
// the loop's iterators.
const std::vector<Node*>& Node::getChildren() {
  sortChildrenIfNeeded();
  return children;
}

void Node::setLocalZOrder(int z) {
  if (z == localZOrder) return;
  localZOrder = z;
  // The order of arrival is left alone, so among its new equals the node takes its place by when
  // it was added, not by when its z changed.
  if (parent) parent->childrenNeedSort = true;
  markVisualChange();
}

// --- properties ---
void Node::setPosition(const Vec2& value) {
  if (position == value) return;
  position = value;
  markVisualChange();
}

void Node::setAnchorPoint(const Vec2& value) {
  anchorPoint = value;
  markVisualChange();
}

void Node::setScaleX(float sx) {
  if (scaleX == sx) return;
  scaleX = sx;
  markVisualChange();
}

void Node::setScaleY(float sy) {
  if (scaleY == sy) return;
  scaleY = sy;
  markVisualChange();
}

void Node::setRotation(float degrees) {
  if (rotation == degrees) return;
  rotation = degrees;
  markVisualChange();
}

void Node::setVisible(bool value) {
  if (visible == value) return;
  visible = value;
  markVisualChange();
}

// Tests only the visible flags up the parent chain. Opacity and position play no part, and a node
// without a parent answers for itself.
bool Node::isVisibleOnScreen() const {
  for (const Node* node = this; node; node = node->parent) {
    if (!node->visible) return false;
  }
  return true;
}

void Node::setContentSize(const Size& size) {
  contentSize = size;
  markVisualChange();
}

void Node::setOpacity(std::uint8_t value) {
  if (opacity == value) return;
  opacity = value;
  markVisualChange();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
  ignoreAnchorForPosition = ignore;
  markVisualChange();
}

// --- transforms ---
Affine Node::getNodeToParentTransform() const {
  // A point is shifted by the anchor, scaled, turned, then moved. With size 100x50, anchor (0.5,
  // 0.5), scale 2 and position (200, 100), the corner (0, 0) goes to (-50, -25), then (-100, -50),
  // then (100, 50).
  Vec2 anchorInPoints(anchorPoint.x * contentSize.width, anchorPoint.y * contentSize.height);
  Vec2 at = position;
  // Adding the anchor here cancels the shift at the end for an unscaled, unturned node, so
  // position then names its bottom-left corner. The anchor remains the pivot.
  if (ignoreAnchorForPosition) at = at + anchorInPoints;
  Affine transform = Affine::translation(at.x, at.y);
  if (rotation != 0) transform = transform * Affine::rotationClockwise(rotation);
  if (scaleX != 1 || scaleY != 1) transform = transform * Affine::scaling(scaleX, scaleY);
  return transform * Affine::translation(-anchorInPoints.x, -anchorInPoints.y);
}

Affine Node::getNodeToWorldTransform() const {
  Affine transform = getNodeToParentTransform();
  // Each ancestor is multiplied on the left, so the nearest parent applies first and the root
  // last.
  for (const Node* node = parent; node; node = node->parent) transform = node->getNodeToParentTransform() * transform;
  return transform;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
  return getNodeToWorldTransform().inverse().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

// Gives the upright box around the transformed rectangle: a 100x50 node turned by 90 degrees
// yields a box 50 wide and 100 high.
static Rect boundsOf(const Affine& transform, const Size& size) {
  Vec2 corners[4] = {transform.apply({0, 0}), transform.apply({size.width, 0}),
                     transform.apply({size.width, size.height}), transform.apply({0, size.height})};
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Vec2& c : corners) {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect Node::getBoundingBox() const { return boundsOf(getNodeToParentTransform(), contentSize); }
Rect Node::getWorldBoundingBox() const { return boundsOf(getNodeToWorldTransform(), contentSize); }

// --- life cycle ---
void Node::onEnter() {
  // Set before the children enter, so that a child added by one of their onEnter handlers is
  // started by addChild itself. The running test below then keeps it from entering twice.
  running = true;
  // The snapshot holds references, so a handler may add or remove siblings without upsetting the
  // loop or freeing a node still to be looked at.
  std::vector<RefPtr<Node>> snapshot(children.begin(), children.end());
  for (auto& child : snapshot) {
    if (child->parent == this && !child->running) child->onEnter();
  }
}

void Node::onEnterTransitionDidFinish() {
  std::vector<RefPtr<Node>> snapshot(children.begin(), children.end());
  for (auto& child : snapshot) {
    if (child->parent == this) child->onEnterTransitionDidFinish();
  }
}

// The reverse of onEnter: the children leave first, and this node counts as running until they
// have.
void Node::onExit() {
  std::vector<RefPtr<Node>> snapshot(children.begin(), children.end());
  for (auto& child : snapshot) {
    if (child->parent == this && child->running) child->onExit();
  }
  running = false;
}

// Clears this node and its whole subtree from the Director's tables, but leaves the tree itself as
// it is.
void Node::cleanup() {
  Director& director = Director::getInstance();
  director.getActionManager().removeAllActionsFromTarget(this);
  director.getScheduler().unscheduleAllForTarget(this);
  director.getEventDispatcher().removeEventListenersForTarget(this);
  std::vector<RefPtr<Node>> snapshot(children.begin(), children.end());
  for (auto& child : snapshot) child->cleanup();
}

// --- actions ---
Action* Node::runAction(Action* action) {
  if (!action) return nullptr;
  Director::getInstance().getActionManager().addAction(action, this);
  return action;
}

void Node::stopAllActions() { Director::getInstance().getActionManager().removeAllActionsFromTarget(this); }
void Node::stopActionByTag(int actionTag) {
  Director::getInstance().getActionManager().removeActionByTag(actionTag, this);
}
std::size_t Node::getNumberOfRunningActions() const {
  return Director::getInstance().getActionManager().numberOfRunningActionsInTarget(this);
}

// --- scheduling ---
void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
  // The interval is passed twice, the second time in the place of the delay, so that the first
  // call also waits one interval.
  scheduler().schedule(std::move(callback), this, interval, Scheduler::kRepeatForever, interval, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
  scheduler().schedule(std::move(callback), this, 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) { scheduler().unschedule(key, this); }
void Node::unscheduleAllCallbacks() { scheduler().unscheduleAllForTarget(this); }
bool Node::isScheduled(const std::string& key) const { return scheduler().isScheduled(key, this); }
void Node::scheduleUpdate() { scheduler().scheduleUpdate(this); }
void Node::unscheduleUpdate() { scheduler().unscheduleUpdate(this); }
void Node::update(float) {}

// --- drawing ---
void Node::visit(Renderer& renderer, const Affine& parentTransform, std::uint8_t parentOpacity) {
  // Returning here hides the whole subtree, since children are reached only through this call.
  if (!visible) return;
  Affine transform = parentTransform * getNodeToParentTransform();
  // Multiplies the two opacities and rounds: 255 and 200 give 51127 / 255 = 200, while 128 and 128
  // give 16511 / 255 = 64.
  auto drawn = static_cast<std::uint8_t>((static_cast<unsigned>(parentOpacity) * opacity + 127) / 255);
  sortChildrenIfNeeded();
  // Drawing cannot change the tree, so the list is walked in place.
  std::size_t i = 0;
  // Children with negative z go behind the node's own drawing and the rest in front. Both loops
  // share i, which works only because the list has just been sorted.
  for (; i < children.size() && children[i]->localZOrder < 0; ++i) children[i]->visit(renderer, transform, drawn);
  draw(renderer, transform, drawn);
  for (; i < children.size(); ++i) children[i]->visit(renderer, transform, drawn);
}

void Node::draw(Renderer&, const Affine&, std::uint8_t) {}

}  // namespace engine

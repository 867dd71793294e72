#pragma once
// The node tree.
//
// Index: tree (children, z-order, removal) · properties · transforms ·
// life cycle · actions · scheduling · drawing.
//
// - A parent retains its children. Children are kept sorted by z-order; equal
//   z-orders keep the order in which they were added.
// - Removal with cleanup stops the actions, scheduled callbacks and touch and
//   key listeners of the whole removed subtree. The parent's reference is
//   handed to the frame's auto-release pool, so a node removed from inside its
//   own callback (a dialog closed by its own button) lives until the frame ends.
// - Position is in the parent's space, design units, y up. The anchor point is
//   a fraction of the content size; position, rotation and scale are about it.
//   Layers and scenes ignore the anchor for their position (their position is
//   their bottom-left corner) but still scale and rotate about their centre.
// - Actions and scheduled callbacks of a node run only while the node is in the
//   running scene; those set up before (in init) start when it enters.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Action;
class Renderer;
class Scheduler;

class Node : public Ref {
 public:
  static Node* create();
  virtual bool init();
  ~Node() override;

  // --- tree ---
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, int tag);
  // Removes this node from its parent (with cleanup unless told otherwise).
  void removeFromParent();
  void removeFromParentAndCleanup(bool cleanup);
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeAllChildren();
  void removeAllChildrenWithCleanup(bool cleanup);
  Node* getChildByTag(int tag) const;
  // Children in drawing order (z-order, then order of adding).
  const std::vector<Node*>& getChildren();
  std::size_t getChildrenCount() const { return children.size(); }
  Node* getParent() const { return parent; }
  void setLocalZOrder(int z);
  int getLocalZOrder() const { return localZOrder; }

  // --- properties ---
  virtual void setPosition(const Vec2& position);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const { return position; }
  float getPositionX() const { return position.x; }
  float getPositionY() const { return position.y; }
  virtual void setAnchorPoint(const Vec2& anchor);
  const Vec2& getAnchorPoint() const { return anchorPoint; }
  void setScale(float scale) { setScaleX(scale); setScaleY(scale); }
  void setScale(float sx, float sy) { setScaleX(sx); setScaleY(sy); }
  virtual void setScaleX(float sx);
  virtual void setScaleY(float sy);
  float getScale() const { return scaleX; }  // the x scale; both are equal unless set apart
  float getScaleX() const { return scaleX; }
  float getScaleY() const { return scaleY; }
  // Degrees, clockwise.
  virtual void setRotation(float degrees);
  float getRotation() const { return rotation; }
  virtual void setVisible(bool visible);
  bool isVisible() const { return visible; }
  // True when this node and all its ancestors are visible.
  bool isVisibleOnScreen() const;
  void setTag(int value) { tag = value; }
  int getTag() const { return tag; }
  void setName(const std::string& value) { name = value; }
  const std::string& getName() const { return name; }
  virtual void setContentSize(const Size& size);
  const Size& getContentSize() const { return contentSize; }
  // 0 (transparent) to 255. A node's drawn opacity is its own times its
  // parent's drawn opacity.
  virtual void setOpacity(std::uint8_t value);
  std::uint8_t getOpacity() const { return opacity; }
  virtual void setColor(const Color3B& value) { color = value; }
  const Color3B& getColor() const { return color; }
  void setIgnoreAnchorPointForPosition(bool ignore);

  // --- transforms ---
  Affine getNodeToParentTransform() const;
  Affine getNodeToWorldTransform() const;
  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  // The content rectangle in the parent's space (axis-aligned bounds).
  Rect getBoundingBox() const;
  // The content rectangle in world (design) space (axis-aligned bounds).
  Rect getWorldBoundingBox() const;

  // --- life cycle (called by the engine, never by game code) ---
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExit();
  // Stops actions, scheduled callbacks and listeners of this node and its subtree.
  virtual void cleanup();
  bool isRunning() const { return running; }

  // --- actions ---
  // Starts an action on this node (retained until it finishes or is stopped).
  Action* runAction(Action* action);
  void stopAllActions();
  void stopActionByTag(int tag);
  std::size_t getNumberOfRunningActions() const;

  // --- scheduling --- (keys are per node; scheduling a key again replaces it)
  // Every interval seconds, first call one interval from now.
  void schedule(std::function<void(float)> callback, float interval, const std::string& key);
  void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
  void unschedule(const std::string& key);
  void unscheduleAllCallbacks();
  bool isScheduled(const std::string& key) const;
  // Calls update(dt) once every frame while the node runs.
  void scheduleUpdate();
  void unscheduleUpdate();
  virtual void update(float dt);

  // --- drawing ---
  // Draws this node and its subtree. parentOpacity is the parent's drawn opacity.
  virtual void visit(Renderer& renderer, const Affine& parentTransform, std::uint8_t parentOpacity);
  // Draws this node alone; transform maps its content space to design space.
  virtual void draw(Renderer& renderer, const Affine& transform, std::uint8_t drawnOpacity);

  // Bumped by every change that can alter the picture (properties, children,
  // textures); a host redraws only when it moved since the last frame.
  static std::uint64_t getVisualRevision() { return visualRevision; }
  static void markVisualChange() { ++visualRevision; }

  static constexpr int kInvalidTag = -1;

 protected:
  Node();
  Scheduler& scheduler() const;
  void sortChildrenIfNeeded();

  Vec2 position;
  Vec2 anchorPoint;
  Size contentSize;
  float scaleX = 1, scaleY = 1;
  float rotation = 0;
  bool visible = true;
  bool ignoreAnchorForPosition = false;
  std::uint8_t opacity = 255;
  Color3B color;
  int tag = kInvalidTag;
  std::string name;

 private:
  void detachChild(Node* child, bool cleanup);

  Node* parent = nullptr;
  std::vector<Node*> children;
  bool childrenNeedSort = false;
  int localZOrder = 0;
  std::uint64_t orderOfArrival = 0;
  bool running = false;
  static inline std::uint64_t visualRevision = 1;
};

}  // namespace engine

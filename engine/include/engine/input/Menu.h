#pragma once
// Buttons. A menu holds menu items and owns one touch listener at its
// scene-graph place:
// - a touch that starts on a visible item is claimed and swallowed;
//   any other touch passes on to whoever is below;
// - where items overlap, the one added last (or with the higher z-order) wins;
// - the item is selected on touch-began and activated on touch-ended if the
//   touch still lies inside it.
// Every item carries a handler name ("Class.handler") that the scripted runner
// presses buttons by.

#include <functional>
#include <string>

#include "engine/node/Scene.h"

namespace engine {

class Label;
class Sprite;
class EventListenerTouchOneByOne;
class Touch;

// A button's callback and its name for the runner.
struct MenuHandler {
  std::function<void(Ref* sender)> call;
  std::string name;
};

// MENU_HANDLER(GameLoginScene, newGameStart) binds this->newGameStart and
// names it "GameLoginScene.newGameStart".
#define MENU_HANDLER(Class, method) \
  ::engine::MenuHandler { [this](::engine::Ref* sender) { this->method(sender); }, #Class "." #method }

class MenuItem : public Node {
 public:
  bool isSelected() const { return pressed; }
  virtual void selected();
  virtual void unselected();
  // Calls the handler with this item as the sender.
  virtual void activate();
  const std::string& getHandlerName() const { return handler.name; }
  // True when the world point lies inside the item's content box.
  bool containsWorldPoint(const Vec2& point) const;

 protected:
  MenuItem() { anchorPoint = Vec2(0.5f, 0.5f); }
  MenuHandler handler;
  bool pressed = false;
};

// An item drawn by a normal image and a pressed image (which may be the same
// picture; the pressed state is then shown slightly darker).
class MenuItemSprite : public MenuItem {
 public:
  static MenuItemSprite* create(Node* normalImage, Node* selectedImage, MenuHandler handler);
  void setNormalImage(Node* image);
  void setSelectedImage(Node* image);
  Node* getNormalImage() const { return normalImage; }
  Node* getSelectedImage() const { return selectedImage; }
  void selected() override;
  void unselected() override;

 protected:
  MenuItemSprite() = default;
  void showState();
  Node* normalImage = nullptr;    // children of the item
  Node* selectedImage = nullptr;
};

class MenuItemImage : public MenuItemSprite {
 public:
  static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile, MenuHandler handler);
 protected:
  MenuItemImage() = default;
};

// An item drawn by a label (or any node); pressed, it grows a little.
class MenuItemLabel : public MenuItem {
 public:
  static MenuItemLabel* create(Node* label, MenuHandler handler);
  void selected() override;
  void unselected() override;
 protected:
  MenuItemLabel() = default;
  float originalScale = 1;
};

class Menu : public Layer {
 public:
  static Menu* create();
  bool init() override;
  void onEnter() override;
  // The item under a world point, as a touch there would pick it.
  MenuItem* itemAt(const Vec2& worldPoint);

 protected:
  Menu() = default;
  bool onTouchBegan(Touch* touch);
  void onTouchMoved(Touch* touch);
  void onTouchEnded(Touch* touch);
  void onTouchCancelled();

  RefPtr<EventListenerTouchOneByOne> listener;
  RefPtr<MenuItem> tracked;
};

}  // namespace engine

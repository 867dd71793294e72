/*
 * Turns touches into button presses. A Menu registers one swallowing touch listener when it
 * enters, picks the item under the start of a touch, tracks it while the finger moves, and
 * activates it if the touch ends inside it. The items show their pressed state through selected
 * and unselected: sprite items change picture or darken, label items grow. A menu tracks one item,
 * and so one touch, at a time.
 */
#include "engine/input/Menu.h"

#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/node/Sprite.h"

namespace engine {
namespace {
// How much darker a pressed button looks when it has no pressed picture.
constexpr Color3B kPressedTint{200, 200, 200};
constexpr Color3B kNormalTint{255, 255, 255};
}  // namespace

// --- MenuItem ---
void MenuItem::selected() { pressed = true; }
void MenuItem::unselected() { pressed = false; }

void MenuItem::activate() {
  if (!handler.call) return;
  // The handler may remove this item from its menu, so a reference is held until the call returns.
  RefPtr<MenuItem> keep(this);
  handler.call(this);
}

bool MenuItem::containsWorldPoint(const Vec2& point) const {
  // In the item's own space its box starts at (0, 0), wherever the item and its parents are
  // placed.
  Vec2 local = convertToNodeSpace(point);
  return Rect(0, 0, contentSize.width, contentSize.height).containsPoint(local);
}

// --- MenuItemSprite ---
MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selectedNode, MenuHandler handler) {
  auto* item = new MenuItemSprite();
  item->setNormalImage(normal);
  item->setSelectedImage(selectedNode);
  item->handler = std::move(handler);
  return autoreleased(item);
}

void MenuItemSprite::setNormalImage(Node* image) {
  if (image == normalImage) return;
  if (normalImage) removeChild(normalImage, true);
  normalImage = image;
  if (image) {
    addChild(image);
    // Anchored and placed at the corner, the picture covers the same box that containsWorldPoint
    // tests.
    image->setAnchorPoint(Vec2(0, 0));
    image->setPosition(Vec2(0, 0));
    // The normal picture alone sets the item's size, and with it the touch area; a pressed picture
    // of another size does not change it.
    setContentSize(image->getContentSize());
  }
  showState();
}

void MenuItemSprite::setSelectedImage(Node* image) {
  if (image == selectedImage) return;
  if (selectedImage) removeChild(selectedImage, true);
  selectedImage = image;
  if (image) {
    addChild(image);
    image->setAnchorPoint(Vec2(0, 0));
    image->setPosition(Vec2(0, 0));
  }
  showState();
}

// Tells whether both nodes are sprites that show the same part of the same texture. Swapping such
// a pair would change nothing on screen, so showState darkens the normal picture instead. A null
// or another kind of node gives false.
static bool showsSamePicture(Node* a, Node* b) {
  auto* sa = dynamic_cast<Sprite*>(a);
  auto* sb = dynamic_cast<Sprite*>(b);
  return sa && sb && sa->getTexture() == sb->getTexture() && sa->getTextureRect() == sb->getTextureRect();
}

void MenuItemSprite::showState() {
  bool usePressedPicture = pressed && selectedImage && !showsSamePicture(normalImage, selectedImage);
  if (normalImage) {
    normalImage->setVisible(!usePressedPicture);
    // The colour is set outright on each call, so a tint given to the normal picture elsewhere is
    // lost at the next change of state.
    normalImage->setColor(pressed && !usePressedPicture ? kPressedTint : kNormalTint);
  }
  if (selectedImage) selectedImage->setVisible(usePressedPicture);
}

void MenuItemSprite::selected() {
  // The base call sets pressed, which showState reads, so it has to come first.
  MenuItem::selected();
  showState();
}

void MenuItemSprite::unselected() {
  MenuItem::unselected();
  showState();
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     MenuHandler handler) {
  auto* item = new MenuItemImage();
  item->setNormalImage(Sprite::create(normalFile));
  // Without a second file there is no pressed picture, and showState falls back to darkening.
  item->setSelectedImage(selectedFile.empty() ? nullptr : Sprite::create(selectedFile));
  item->handler = std::move(handler);
  return autoreleased(item);
}

// --- MenuItemLabel ---
MenuItemLabel* MenuItemLabel::create(Node* label, MenuHandler handler) {
  auto* item = new MenuItemLabel();
  item->handler = std::move(handler);
  if (label) {
    item->addChild(label);
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(Vec2(0, 0));
    item->setContentSize(label->getContentSize());
  }
  return autoreleased(item);
}

void MenuItemLabel::selected() {
  // Taken only when not yet pressed. A repeated call would otherwise read the enlarged scale, and
  // an item at 1 would go to 1.1 and then to 1.21.
  if (!pressed) originalScale = getScale();
  MenuItem::selected();
  setScale(originalScale * 1.1f);
}

void MenuItemLabel::unselected() {
  // pressed is read before the base call clears it, so an unselected without an earlier selected
  // leaves the scale alone.
  if (pressed) setScale(originalScale);
  MenuItem::unselected();
}

// --- Menu ---
Menu* Menu::create() {
  auto* menu = new Menu();
  menu->init();
  return autoreleased(menu);
}

bool Menu::init() {
  Layer::init();
  // Game code places every menu at (0, 0) with anchor (0, 0), so its items'
  // positions are positions in the screen that holds it.
  setPosition(Vec2(0, 0));
  listener = EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };
  listener->onTouchMoved = [this](Touch* touch, Event*) { onTouchMoved(touch); };
  listener->onTouchEnded = [this](Touch* touch, Event*) { onTouchEnded(touch); };
  listener->onTouchCancelled = [this](Touch*, Event*) { onTouchCancelled(); };
  return true;
}

void Menu::onEnter() {
  Layer::onEnter();
  // Registered on entering, so a menu moved to another screen follows it; a
  // cleanup drops the registration.
  if (listener && !listener->isRegistered()) {
    Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener.get(), this);
  }
}

MenuItem* Menu::itemAt(const Vec2& worldPoint) {
  const auto& items = getChildren();
  // Walks the children from the back, so where items overlap the one later in the list wins.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(*it);
    if (item && item->isVisible() && item->containsWorldPoint(worldPoint)) return item;
  }
  return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
  // While an item is tracked a second finger is not claimed, and like a touch beside the buttons
  // it passes on to other listeners.
  if (tracked || !isVisibleOnScreen()) return false;
  MenuItem* item = itemAt(touch->getLocation());
  if (!item) return false;
  tracked = item;
  item->selected();
  return true;
}

void Menu::onTouchMoved(Touch* touch) {
  if (!tracked) return;
  bool inside = tracked->containsWorldPoint(touch->getLocation());
  // tracked stays set when the finger slides off, so sliding back presses the item again. The
  // checks call selected and unselected only when the state changes.
  if (inside && !tracked->isSelected()) tracked->selected();
  if (!inside && tracked->isSelected()) tracked->unselected();
}

void Menu::onTouchEnded(Touch* touch) {
  RefPtr<MenuItem> item = tracked;
  // Emptied before the handler runs, so the menu is ready for a new touch whatever the handler
  // does.
  tracked = RefPtr<MenuItem>();
  if (!item) return;
  item->unselected();
  // The item may have been removed or hidden while the finger was down; then it is unpressed but
  // not activated.
  if (item->getParent() == this && item->isVisible() && item->containsWorldPoint(touch->getLocation())) {
    // The handler may replace the screen that holds this menu, so the menu is kept alive until it
    // returns.
    RefPtr<Menu> keep(this);
    item->activate();
  }
}

void Menu::onTouchCancelled() {
  if (tracked) tracked->unselected();
  tracked = RefPtr<MenuItem>();
}

}  // namespace engine

#pragma once
// What every dialog is made of: a layer over the screen that opened it, the
// dim mask (DialogMaskLayer) as its first child at z-order 0 so nothing beneath
// takes a touch, and the dialog's own content above. A dialog going away takes
// its children's actions and timers with it.

#include <initializer_list>
#include <string>

#include "engine/node/Scene.h"

namespace engine {
class Label;
class Menu;
class MenuItem;
class Sprite;
}  // namespace engine

class DialogLayer : public engine::Layer {
 public:
  ~DialogLayer() override;
  // The mask, then addContent.
  bool init() override;

  // Text that has to stay on a stretch of a panel `width` wide (> 0), centred
  // in a box that wide: at fontSize when it fits on one line, else at the size
  // that just fits, and below kSmallestTextScale of fontSize at that smallest
  // size, wrapped inside the box. Fonts differ from machine to machine, so a
  // size that fits here may not fit there.
  static engine::Label* panelText(const std::string& text, const std::string& font, float fontSize, float width);
  static constexpr float kSmallestTextScale = 0.75f;

 protected:
  // Drawing order inside a dialog, back to front; equal values draw in the
  // order the children were added.
  static constexpr int kMaskZ = 0;
  static constexpr int kPanelZ = 1;
  static constexpr int kOnPanelZ = 2;    // pictures, bands and text laid on the panel
  static constexpr int kOverPanelZ = 3;  // titles, icons and marks over those
  static constexpr int kButtonsZ = 4;
  static constexpr int kCountsZ = 100;   // the digits that count an icon, over everything

  DialogLayer() = default;

  // Ends a dialog's create: the dialog initialised and auto-released, or
  // deleted and null if init fails. Whatever its content is built from must be
  // set on it before.
  template <class Dialog>
  static Dialog* initialised(Dialog* dialog) {
    if (!dialog->init()) {
      delete dialog;
      return nullptr;
    }
    return engine::autoreleased(dialog);
  }

  // The dialog's own nodes above the mask, built once by init.
  virtual void addContent() = 0;
  // The dialog's backdrop picture at z-order 1, centred on the visible
  // screen and moved by offset.
  engine::Sprite* addPanel(const char* picture, engine::Vec2 offset = engine::Vec2());
  // A menu of the items, in that order, added to parent at z. It sits at the
  // origin with anchor (0, 0), so the items' positions are parent's own.
  static engine::Menu* addButtons(engine::Node* parent, int z, std::initializer_list<engine::MenuItem*> items);
};

#pragma once
// The dim backdrop every dialog puts behind its content. It claims and
// swallows every touch that the dialog's own buttons (drawn above it) did not
// take, wherever it lands, so nothing beneath the dialog reacts while it is
// open. It lives and dies with its dialog.

#include "engine/input/EventDispatcher.h"
#include "engine/node/Scene.h"

class DialogMaskLayer : public engine::LayerColor {
 public:
  static DialogMaskLayer* create();
  ~DialogMaskLayer() override;

  bool init() override;
  virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
  virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
  // Dims the whole visible screen wherever the dialog is placed or however
  // it is scaled: a dialog placed at the screen's centre would otherwise dim
  // only the quarter above and right of it, with a hard edge through its panel.
  void draw(engine::Renderer& renderer, const engine::Affine& transform, std::uint8_t drawnOpacity) override;

 protected:
  DialogMaskLayer() = default;

  // Kept so the destructor can unregister it (held, so the pointer never dangles).
  engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
};

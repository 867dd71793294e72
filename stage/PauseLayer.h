#pragma once
// The pause dialog: go on playing (three buttons) or leave to the first
// screen. It pauses nothing: the board's timers and actions run on beneath it.

#include "menu/DialogLayer.h"

class PauseLayer : public DialogLayer {
 public:
  // Auto-released; null if init fails.
  static PauseLayer* create();
  void addWidgetUI();
  void ctuClick(engine::Ref* sender);
  void exitClick(engine::Ref* sender);

 protected:
  PauseLayer() = default;
  void addContent() override { addWidgetUI(); }
};

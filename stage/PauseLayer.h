#pragma once
// The pause dialog: go on playing (three buttons) or leave to the first
// screen. It pauses nothing: the board's timers and actions run on beneath it.

#include "engine/node/Scene.h"

class PauseLayer : public engine::Layer {
 public:
  // Auto-released; null if init fails.
  static PauseLayer* create();
  ~PauseLayer() override;
  bool init() override;
  void addWidgetUI();
  void ctuClick(engine::Ref* sender);
  void exitClick(engine::Ref* sender);

 protected:
  PauseLayer() = default;
};

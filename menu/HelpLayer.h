#pragma once
// The help dialog: the rules and the three props in a few lines of text with
// pictures. The whole dialog, its dim backdrop included, is drawn 1.8 times
// its nominal size about the centre of the window. Its close button is its
// only behaviour.

#include "menu/DialogLayer.h"

class HelpLayer : public DialogLayer {
 public:
  // Auto-released; null if init fails.
  static HelpLayer* create();
  void addWidgetUI();
  void exitClick(engine::Ref* sender);

 protected:
  HelpLayer() = default;
  void addContent() override { addWidgetUI(); }
};

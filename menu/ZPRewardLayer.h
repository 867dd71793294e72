#pragma once
// The lucky wheel's reward dialog: shows the prize of one turn, which it has
// already paid, and closes on its confirm button. The wheel dialog puts it on
// itself at z-order 5, so its mask covers the wheel until it is confirmed.

#include "menu/DialogLayer.h"

class ZPRewardLayer : public DialogLayer {
 public:
  // Auto-released; null if init fails. Holds only the mask until setRewardType.
  static ZPRewardLayer* create();
  // Remembers the prize code (1 to 8, wheel::Segment), builds the dialog and
  // pays the prize, before the player has seen it.
  void setRewardType(int type);
  void addWidgetUI();
  // Confirm: closes this dialog; the wheel stays open.
  void exitClick(engine::Ref* sender);

  int getRewardType() const { return rewardType; }

 protected:
  ZPRewardLayer() = default;
  // Nothing before the prize is known: setRewardType builds the dialog.
  void addContent() override {}

  int rewardType = 0;
};

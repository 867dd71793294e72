#pragma once
// The lucky wheel dialog. A press on the start button with 5 diamonds pays
// them and turns the disc for 4 s; where it stops picks the prize, which a
// reward dialog (ZPRewardLayer) then shows, already paid.
//
// - The start button stays live while the disc turns: another press pays
//   again and turns the disc afresh from 0; the earlier turn still ends after
//   its 4 s, and each turn opens its own reward dialog with the prize it drew.
// - A player's very first spin always stops on the 10-diamond prize.
// - Closing the dialog mid-turn stops the disc but not the deal: every turn
//   still under way pays its prize at once, without a reward dialog.

#include <deque>

#include "menu/DialogLayer.h"

namespace engine {
class Sprite;
}

class ZPLayer : public DialogLayer {
 public:
  // Auto-released; null if init fails.
  static ZPLayer* create();
  void addWidgetUI();
  // Start: nothing at all below 5 diamonds; else pays and spins.
  void buyClick(engine::Ref* sender);
  // The end of the oldest turn: opens its reward dialog at z-order 5.
  void onTurnEnd();
  // Sets the balance to the current one plus delta.
  void changeDiamond(int delta);
  // Close: pays the turns still under way, then removes the dialog.
  void exitClick(engine::Ref* sender);

  engine::Sprite* getWheelSprite() const { return wheelSprite; }

 protected:
  ZPLayer() = default;
  void addContent() override { addWidgetUI(); }

  engine::Sprite* wheelSprite = nullptr;  // a child of the dialog
  // Where each turn under way will stop, in degrees past its whole turns
  // (0 to 359), oldest first. Turns all last 4 s, so they end in this order.
  std::deque<int> turnsUnderWay;
};

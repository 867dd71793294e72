#pragma once
// The item shop: one piece of bomb, paint brush or rainbow per press, 10
// diamonds each, with the balance shown and kept up to date. Each row's price
// plate, diamond icon and "10" text are one price element: any of the three
// buys the row's prop. Below 10 diamonds a press does nothing at all.

#include "menu/DialogLayer.h"

namespace engine {
class LabelAtlas;
}

class MagicShopLayer : public DialogLayer {
 public:
  // Auto-released; null if init fails.
  static MagicShopLayer* create();
  void addWidgetUI();
  // Every price element; the row is the sender's tag (100 + row).
  void buyClick(engine::Ref* sender);
  void refreshDiamondLabel();
  // Sets the balance to the current one plus delta.
  void changeDiamond(int delta);
  void exitClick(engine::Ref* sender);

  engine::LabelAtlas* getDiamondLabel() const { return diamondLabel; }

 protected:
  MagicShopLayer() = default;
  void addContent() override { addWidgetUI(); }

  engine::LabelAtlas* diamondLabel = nullptr;  // a child of the dialog
};

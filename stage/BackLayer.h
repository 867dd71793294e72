#pragma once
// The continue dialog after a lost stage: pay 15 diamonds to replay the stage
// from its start, or leave to the first screen with the saved game reset to
// stage 1, score 0, target 1000.

#include "menu/DialogLayer.h"

class GameRunScene;

class BackLayer : public DialogLayer {
 public:
  // Auto-released; null if init fails.
  static BackLayer* create();
  void addWidgetUI();
  void continueGame(engine::Ref* sender);
  void leaveGame(engine::Ref* sender);

  GameRunScene* myGame = nullptr;  // not owned; set by the scene that opens it

 protected:
  BackLayer() = default;
  void addContent() override { addWidgetUI(); }
};

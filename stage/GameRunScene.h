#pragma once
// The run scene: the board, the HUD and the stage cycle of one game.
//
// Only what the profile calls is here so far; the board, the HUD and the stage
// flow join this class as they are written.

#include "engine/node/Scene.h"

class GameRunScene : public engine::Layer {
 public:
  // Redraws the HUD's diamond count from UserInfo::getDiamond(). The profile
  // calls it through UserInfo::runScene whenever the balance changes.
  void refreshDiamondLabel();
};

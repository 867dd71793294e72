#pragma once
// The stage result dialog. Ordinary: the rating as one to three stars, the
// diamonds it earns and the player's standing for the stage. Mystery: only
// announces the mystery stage (pays nothing). Its one button pays the reward,
// closes the dialog and starts the next stage.

#include "menu/DialogLayer.h"

namespace engine {
class Sprite;
}
class GameRunScene;

class GuoguanLayer : public DialogLayer {
 public:
  // Auto-released; null if init fails.
  static GuoguanLayer* create(bool normal);
  void addUI();
  // Ordinary variant only: reward = rating, stars and the two numbers.
  void setInfo(int rating, int stage);
  void setMyGame(GameRunScene* game) { myGame = game; }
  void onQueDing(engine::Ref* sender);

  GameRunScene* myGame = nullptr;  // not owned
  engine::Sprite* panelSprite = nullptr;  // child of the layer
  bool normal = false;
  int reward = 0;

 protected:
  GuoguanLayer() = default;
  void addContent() override { addUI(); }
};

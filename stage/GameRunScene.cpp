#include "stage/GameRunScene.h"

void GameRunScene::refreshDiamondLabel() {
  // The HUD and its diamond label come with the run scene's screen; until it
  // exists there is no count on screen to redraw.
}

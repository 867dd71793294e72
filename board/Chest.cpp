// The treasure chest after a large removal.
//
// Not in the game yet: no chest is rolled, so a removal draws nothing from the
// generator for it.

#include "stage/GameRunScene.h"

void GameRunScene::rollChest(int) {}

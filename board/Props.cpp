// Props: bomb, paint brush and rainbow, used from their HUD buttons.
//
// Not in the game yet: the buttons are on the HUD and pressable, but arm and
// apply nothing, so no tap is ever taken by a prop.

#include "stage/GameRunScene.h"

void GameRunScene::doBomb(engine::Ref*) {}

void GameRunScene::doPaint(engine::Ref*) {}

void GameRunScene::dorainBow(engine::Ref*) {}

bool GameRunScene::applyArmedProp(int, int, engine::Vec2) { return false; }

#include "app/FirstScene.h"

#include "stage/GameRunScene.h"

// Until the main menu is built the game opens straight on a new game, and
// leaving a game starts a new one.
engine::Scene* createFirstScene() { return GameRunScene::scene(true); }

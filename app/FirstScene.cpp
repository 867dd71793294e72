#include "app/FirstScene.h"

#include "menu/GameLoginScene.h"

engine::Scene* createFirstScene() { return GameLoginScene::scene(); }

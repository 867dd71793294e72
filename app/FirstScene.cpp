#include "app/FirstScene.h"

#include "engine/node/Scene.h"

// Until the main menu is built the game opens on an empty scene.
engine::Scene* createFirstScene() { return engine::Scene::create(); }

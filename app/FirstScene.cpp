#include "app/FirstScene.h"

#include "menu/GameLoginScene.h"
#include "menu/GameStarter.h"
#include "stage/GameRunScene.h"

engine::Scene* createFirstScene() {
  // Installed once before the first menu; every later menu (a player leaving
  // a game) starts games with it too.
  setGameStarter({&GameRunScene::scene, &GameRunScene::firstPictures, &GameRunScene::readFilesAhead});
  return GameLoginScene::scene();
}

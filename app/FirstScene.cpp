#include "app/FirstScene.h"

#include "menu/GameLoginScene.h"
#include "menu/GameStarter.h"
#include "stage/GameRunScene.h"

engine::Scene* createFirstScene() {
  // Every menu the game shows is built here, so it is always one that can
  // start the run scene.
  setGameStarter({&GameRunScene::scene, &GameRunScene::firstPictures});
  return GameLoginScene::scene();
}

#pragma once
// The main menu, the first screen and the one a player who leaves a game
// returns to: new game, continue, the sound switch, help, the lucky wheel and
// the item shop, the daily sign-in when it is due, and a spider that drops in
// from the top edge 1 s after each build of the menu.
//
// - Every dialog it opens is its child at z-order 5, above all its content,
//   and closes itself.
// - The back key ends the program, also while a dialog is open (dialogs block
//   touches only).
// - Positions come from the visible size and the pictures' sizes at build time.

#include <memory>

#include "engine/input/EventDispatcher.h"
#include "engine/node/Scene.h"
#include "engine/render/Texture.h"

namespace engine {
class MenuItemSprite;
}

class GameLoginScene : public engine::Layer {
 public:
  // Drawing order of the menu, back to front: the background (and the
  // spider, added later at the same level), the buttons, every dialog the
  // menu opens.
  static constexpr int kBackgroundZ = 0;
  static constexpr int kButtonsZ = 1;
  static constexpr int kDialogZ = 5;

  // A new engine scene holding a new menu as its only child.
  static engine::Scene* scene();
  // Auto-released; null if init fails.
  static GameLoginScene* create();
  ~GameLoginScene() override;
  bool init() override;
  void addButtons();
  // Opens the sign-in dialog when today's sign-in is due.
  void checkDayTime();
  // The back-key handler.
  void addTouchLeavel();
  void spiderMove(float dt);

  void newGameStart(engine::Ref* sender);
  void continueGame(engine::Ref* sender);
  void onAndOffSound(engine::Ref* sender);
  void getHelp(engine::Ref* sender);
  void getZP(engine::Ref* sender);
  void gotoMagicShop(engine::Ref* sender);

  engine::MenuItemSprite* getSoundButton() const { return soundButton; }

 protected:
  GameLoginScene() = default;

  // Held by the menu; kept to change its picture.
  engine::MenuItemSprite* soundButton = nullptr;
  // A stage's pictures, decoded while the menu rests where the backend does
  // so, and held until the stage's scene, built before the menu goes, holds them.
  std::shared_ptr<engine::TexturePrefetch> stagePictures;
};

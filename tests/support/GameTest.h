#pragma once
// The whole game on the headless director: the application launched as the
// host launches it, with a look at what is on screen. For bots and sessions
// that play through menus, stages and dialogs.

#include "app/AppDelegate.h"
#include "support/TestSupport.h"

class GameRunScene;

namespace support {

class GameTest : public EngineTest {
 protected:
  // A fresh director, the application's launch, one frame: what a start of
  // the program (or a relaunch after the menu's back key) does.
  void launch();
  // The run scene when a board is showing, else nullptr.
  GameRunScene* runScene() const;
  // Whether any dialog (anything behind a dialog mask) is open.
  bool dialogOpen() const;

  AppDelegate app;
};

}  // namespace support

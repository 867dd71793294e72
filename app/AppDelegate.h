#pragma once
// The game's application: fits the screen, fixes the frame rate and shows the
// first scene at launch; stops and starts the animation around the background.

#include "engine/director/Application.h"

class AppDelegate : public engine::Application {
 public:
  AppDelegate() = default;
  ~AppDelegate() override;

  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
};

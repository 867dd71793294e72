#pragma once
// The daily sign-in dialog: seven day slots, a marker on the streak day it
// pays, and the claim button, which is the only way to close it. Opened by the
// main menu's daily check (GameLoginScene::checkDayTime) at z-order 5.

#include "menu/DialogLayer.h"

class SignIn : public DialogLayer {
 public:
  // Auto-released; null if init fails. day is the streak day shown and paid
  // (1 for the first day of a run; any value is taken, see signin::rewardForStreakDay).
  static SignIn* create(int day);
  void addUI();
  // Stores tomorrow's date and the streak day, pays the day's diamonds (with
  // the profile's toast) and closes the dialog.
  void sureClick(engine::Ref* sender);

  int getStreakDay() const { return streakDay; }

 protected:
  SignIn() = default;
  void addContent() override { addUI(); }

  int streakDay = 0;
};

#include "menu/SignIn.h"

#include "engine/input/Menu.h"
#include "engine/node/Sprite.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Clock.h"
#include "menu/SignInRules.h"
#include "profile/UserInfo.h"

namespace {

constexpr int kSecondsPerDay = 86400;
constexpr float kMarkerDrop = 12;

struct Slot {
  const char* image;
  float x, y;  // centre, in the board's own coordinates
};

// Four slots on the upper row, three on the lower; days 5 to 7 share a picture.
constexpr Slot kSlots[signin::kSlotCount] = {
    {"dialog_diamond_1.png", 95, 428},  {"dialog_diamond_2.png", 221, 428}, {"dialog_diamond_3.png", 344, 428},
    {"dialog_diamond_4.png", 469, 428}, {"dialog_diamond_5.png", 156, 256}, {"dialog_diamond_5.png", 278, 256},
    {"dialog_diamond_5.png", 404, 256},
};

}  // namespace

SignIn* SignIn::create(int day) {
  auto* dialog = new SignIn();
  dialog->streakDay = day;
  return initialised(dialog);
}

void SignIn::addUI() {
  auto* board = addPanel("login_bg.png");
  board->setScale(1.0f);

  for (const Slot& slot : kSlots) {
    auto* picture = engine::Sprite::create(slot.image);
    picture->setPosition(slot.x, slot.y);
    board->addChild(picture);
  }

  const Slot& marked = kSlots[signin::rewardForStreakDay(streakDay).slot - 1];
  auto* marker = engine::Sprite::create("login_select.png");
  marker->setPosition(marked.x, marked.y - kMarkerDrop);
  board->addChild(marker, kOverPanelZ);

  auto* claim = engine::MenuItemImage::create("dialog_lingqu.png", "dialog_lingqu.png", MENU_HANDLER(SignIn, sureClick));
  claim->setPosition(272, 79);
  addButtons(board, kButtonsZ, {claim});
}

void SignIn::sureClick(engine::Ref*) {
  signin::CalendarDate tomorrow = signin::localDateAt(engine::wallTime(nullptr) + kSecondsPerDay);
  UserInfo* profile = UserInfo::sharedUserInfo();
  // A claim lands whole or not at all: a month stored without its day would
  // lock the player out for weeks, a date without its reward pays nothing.
  engine::KeyValueStore::shared().transaction([&] {
    profile->changeMonth(tomorrow.month);
    profile->changeDay(tomorrow.day);
    profile->changeYear(tomorrow.year);
    profile->changecontinuation(streakDay);
    profile->addDiamond(signin::rewardForStreakDay(streakDay).diamonds);
  });
  removeFromParent();
}

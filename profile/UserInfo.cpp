/*
 * Maps each profile item to a named integer entry in the store, through MyStringTransform. Getters
 * read on each call and setters write straight away; the shared object holds just the runScene
 * pointer, and the two diamond writers tell that scene to refresh after saving. The entry names
 * are part of the saved data, so renaming one, even "Leavel", makes its stored value unreachable.
 */
#include "profile/UserInfo.h"

#include <cstdint>
#include <cstdio>

#include "app/PlatformBridge.h"
#include "profile/MyStringTransform.h"

UserInfo* UserInfo::m_instance = nullptr;

UserInfo* UserInfo::sharedUserInfo() {
  if (!m_instance) m_instance = new UserInfo();
  return m_instance;
}

// A stored -1 comes back as 4294967295; returning 32 bits keeps the sign from spreading when a
// getter widens it to a 64-bit unsigned long.
unsigned int UserInfo::readUnsigned(const char* entryName) {
  return static_cast<unsigned int>(MyStringTransform::readInfoWithKey(entryName));
}

void UserInfo::refreshRunSceneDiamondLabel() {
  if (runScene) runScene->refreshDiamondLabel();
}

int UserInfo::getDiamond() { return MyStringTransform::readInfoWithKey("Diamond"); }

void UserInfo::changeDiamond(int count) {
  MyStringTransform::saveInfo(static_cast<unsigned long>(count), "Diamond");
  refreshRunSceneDiamondLabel();
}

void UserInfo::addDiamond(int amount) {
  // Wraps like the 32-bit int it is, without the undefined signed overflow.
  auto total = static_cast<std::uint32_t>(getDiamond()) + static_cast<std::uint32_t>(amount);
  // A loss works by wrap-around: 10 plus -3 is 10 + 4294967293, which leaves 7.
  MyStringTransform::saveInfo(total, "Diamond");
  char text[64];
  std::snprintf(text, sizeof text, "成功获得%d颗星钻", amount);
  if (amount > 0) doToastByJni(text);
  refreshRunSceneDiamondLabel();
}

// Read a prop count before the first change to any of them: a missing entry found later sets all
// three to 1, over a count already changed.
int UserInfo::getBomb() { return MyStringTransform::readInfoWithKey("BombNumber"); }
void UserInfo::changeBomb(int count) { MyStringTransform::saveInfo(static_cast<unsigned long>(count), "BombNumber"); }
int UserInfo::getPaint() { return MyStringTransform::readInfoWithKey("PaintNumber"); }
void UserInfo::changePaint(int count) { MyStringTransform::saveInfo(static_cast<unsigned long>(count), "PaintNumber"); }
int UserInfo::getRainBow() { return MyStringTransform::readInfoWithKey("RainbowNumber"); }
void UserInfo::changeRainBow(int count) {
  MyStringTransform::saveInfo(static_cast<unsigned long>(count), "RainbowNumber");
}

unsigned long UserInfo::getHighestScore() { return readUnsigned("HighScore"); }
void UserInfo::changeHighestScore(unsigned long score) { MyStringTransform::saveInfo(score, "HighScore"); }
unsigned long UserInfo::getScore() { return readUnsigned("Score"); }
void UserInfo::changeScore(unsigned long score) { MyStringTransform::saveInfo(score, "Score"); }
unsigned long UserInfo::getPointScore() { return readUnsigned("PointScore"); }
void UserInfo::changePointScore(unsigned long score) { MyStringTransform::saveInfo(score, "PointScore"); }
unsigned int UserInfo::getLeavel() { return readUnsigned("Leavel"); }
void UserInfo::changeLeavel(unsigned int stage) { MyStringTransform::saveInfo(stage, "Leavel"); }

int UserInfo::getContinuation() { return MyStringTransform::readInfoWithKey("Continue"); }
void UserInfo::changecontinuation(int day) { MyStringTransform::saveInfo(static_cast<unsigned long>(day), "Continue"); }
// A fresh profile reads 0 for day, month and year; no real day is 0, so dueStreakDay sees today as
// later and starts at streak day 1.
int UserInfo::getDay() { return MyStringTransform::readInfoWithKey("Day"); }
void UserInfo::changeDay(int day) { MyStringTransform::saveInfo(static_cast<unsigned long>(day), "Day"); }
int UserInfo::getMonth() { return MyStringTransform::readInfoWithKey("Month"); }
void UserInfo::changeMonth(int month) { MyStringTransform::saveInfo(static_cast<unsigned long>(month), "Month"); }
int UserInfo::getYear() { return MyStringTransform::readInfoWithKey("Year"); }
void UserInfo::changeYear(int year) { MyStringTransform::saveInfo(static_cast<unsigned long>(year), "Year"); }

// A missing or undecodable entry reads 0, so the next spin counts as the first.
bool UserInfo::getZP() { return MyStringTransform::readInfoWithKey("DZP_INITED") == 1; }
void UserInfo::setZP(bool spun) { MyStringTransform::saveInfo(spun ? 1 : 0, "DZP_INITED"); }

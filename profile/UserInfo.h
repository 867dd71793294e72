#pragma once
// The player profile: diamonds, prop counts, best score, the saved game, the
// daily sign-in bookkeeping and the lucky-wheel flag.
//
// - Nothing is held in memory: every getter reads the key-value store through
//   MyStringTransform and every setter writes at once, so a killed process
//   loses nothing. There is no save step.
// - Setters store absolute values ("change" replaces, "add" adds) and never
//   check a range: callers check balances before they subtract.
// - Unsigned items come back as the same 32 bits they were stored with.
// - Main thread only.

#include "profile/DiamondDisplay.h"

class UserInfo {
 public:
  // The one profile, made on first use; never destroyed.
  static UserInfo* sharedUserInfo();
  virtual ~UserInfo() = default;

  // The run scene on screen, or null. Not owned. The run scene sets it in its
  // init; every path that leaves the run scene clears it first, so it never
  // points at a destroyed scene. Diamond changes refresh its diamond label.
  DiamondDisplay* runScene = nullptr;

  int getDiamond();
  // Stores count as the balance (absolute), then refreshes the run scene.
  void changeDiamond(int count);
  // Adds a signed amount (32-bit wrap-around, no clamp), then shows the toast
  // "成功获得<amount>颗星钻" for a gain only and refreshes the run scene.
  void addDiamond(int amount);

  // Prop counts. A fresh player owns one of each (see readInfoWithKey).
  int getBomb();
  void changeBomb(int count);
  int getPaint();
  void changePaint(int count);
  int getRainBow();
  void changeRainBow(int count);

  // Best total score and the saved game (total score, stage target, stage).
  unsigned long getHighestScore();
  void changeHighestScore(unsigned long score);
  unsigned long getScore();
  void changeScore(unsigned long score);
  unsigned long getPointScore();
  void changePointScore(unsigned long score);
  unsigned int getLeavel();
  void changeLeavel(unsigned int stage);

  // Daily sign-in: streak day of the last sign-in (1 = first day), and the
  // day of the month (1..31) and month (0 = January) of the day after it.
  int getContinuation();
  void changecontinuation(int day);
  int getDay();
  void changeDay(int day);
  int getMonth();
  void changeMonth(int month);
  // Calendar year (e.g. 2025) of that same day. 0 for a profile written before
  // the year was kept: its sign-in then compares month and day alone.
  int getYear();
  void changeYear(int year);

  // Whether the lucky wheel has been spun once (stored as 1 or 0).
  bool getZP();
  void setZP(bool spun);

 private:
  UserInfo() = default;
  void refreshRunSceneDiamondLabel();
  // 32-bit items stored as signed text; unsigned readers take the same bits.
  static unsigned int readUnsigned(const char* entryName);

  static UserInfo* m_instance;
};

/*
 * Drives the menu and its dialogs through the executable and checks the JSON dumps it prints,
 * which show open dialogs, stored values, toasts, events and music. A test writes the profile
 * in-process on top of what SetUp stored, then hands a script to the session, which runs it at
 * noon on 10 June 2024 and returns the dumps in script order. The profile has to be written before
 * the run, because the session closes the store so that the executable reads what was written.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <regex>

#include "RunnerSession.h"
#include "profile/UserInfo.h"

namespace runner_test {
namespace {

const std::int64_t kToday = noonUtc(2024, 6, 10);

class MenuRunTest : public testing::Test {
 protected:
  void SetUp() override {
    // Today's sign-in is claimed already, so the menu opens without a dialog.
    UserInfo* profile = UserInfo::sharedUserInfo();
    // The stored month counts from 0 and the stored day is one more than the day claimed, so a
    // claim on 10 June 2024 is kept as 2024, 5 and 11. This has to agree with kToday, or the
    // sign-in dialog would cover the menu.
    profile->changeYear(2024);
    profile->changeMonth(5);
    profile->changeDay(11);
    profile->changecontinuation(1);
  }
  // Runs the script today; every dump it asks for must come.
  std::vector<Json> play(const std::string& script, std::size_t dumps) {
    RunResult run = session.run(script, kToday);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.dumps.size(), dumps) << run.errors;
    // The count is only an EXPECT, as ASSERT cannot be used in a function that returns a value.
    // Resizing fills missing dumps with null, so a test that indexes them fails on its comparisons
    // instead of reading past the end.
    run.dumps.resize(dumps);
    return run.dumps;
  }
  static Json dialogs(std::initializer_list<const char*> names) {
    // Starting from an array makes an empty list compare equal to []; a default Json would be
    // null.
    Json list = Json::array();
    for (const char* name : names) list.push_back(name);
    return list;
  }

  // Its data folder exists before SetUp runs, so the profile writes there land in it. Each test
  // gets a new fixture and with it a new folder.
  RunnerSession session;
};

// The price is taken when the wheel starts, 5 - 5 = 0, and the ten are paid when it stops, 0 + 10
// = 10. The dumps on both sides of the 4.1 second wait tell the two steps apart.
TEST_F(MenuRunTest, TheFirstSpinCostsFiveAndItsRewardDialogPaysTen) {
  UserInfo::sharedUserInfo()->changeDiamond(5);
  std::vector<Json> dumps = play(
      "press GameLoginScene.getZP\n"
      "press ZPLayer.buyClick\n"
      "dump\n"
      "wait 4.1\n"
      "dump\n"
      "press ZPRewardLayer.exitClick\n"
      "dump\n",
      3);
  EXPECT_EQ(dumps[0]["dialogs"], dialogs({"ZPLayer"}));
  EXPECT_EQ(dumps[0]["store"]["Diamond"], 0);
  EXPECT_EQ(dumps[0]["store"]["DZP_INITED"], 1);
  EXPECT_EQ(dumps[1]["dialogs"], dialogs({"ZPLayer", "ZPRewardLayer"}));
  EXPECT_EQ(dumps[1]["store"]["Diamond"], 10);
  EXPECT_EQ(dumps[1]["toasts"], Json::array({"成功获得10颗星钻"}));
  EXPECT_EQ(dumps[2]["dialogs"], dialogs({"ZPLayer"}));
}

// The wait is longer than the 4.1 seconds after which a paid turn has its reward, so a turn that
// started anyway would show here.
TEST_F(MenuRunTest, FourDiamondsDoNotSpinTheWheel) {
  UserInfo::sharedUserInfo()->changeDiamond(4);
  std::vector<Json> dumps = play(
      "press GameLoginScene.getZP\n"
      "press ZPLayer.buyClick\n"
      "wait 4.5\n"
      "dump\n",
      1);
  EXPECT_EQ(dumps[0]["dialogs"], dialogs({"ZPLayer"}));
  EXPECT_EQ(dumps[0]["store"]["Diamond"], 4);
  // The entry that a paid spin sets to 1 was never written.
  EXPECT_TRUE(dumps[0]["store"]["DZP_INITED"].is_null());
}

TEST_F(MenuRunTest, ClosingTheWheelMidTurnPaysThatTurnAtOnce) {
  UserInfo::sharedUserInfo()->changeDiamond(5);
  std::vector<Json> dumps = play(
      "press GameLoginScene.getZP\n"
      "press ZPLayer.buyClick\n"
      "wait 1\n"
      "press ZPLayer.exitClick\n"
      "dump\n"
      "wait 4\n"
      "dump\n",
      2);
  EXPECT_EQ(dumps[0]["dialogs"], dialogs({}));
  EXPECT_EQ(dumps[0]["store"]["Diamond"], 10);
  EXPECT_EQ(dumps[0]["toasts"], Json::array({"成功获得10颗星钻"}));
  // By now 5 seconds have passed since the spin began, longer than a full turn takes, and the
  // balance is still 10: the turn is not paid a second time.
  EXPECT_EQ(dumps[1]["dialogs"], dialogs({})) << "no reward dialog later";
  EXPECT_EQ(dumps[1]["store"]["Diamond"], 10);
}

// The first purchase takes 19 to 9, one short of the price, so the three presses after it must
// change nothing.
TEST_F(MenuRunTest, TheShopSellsAtTenAndRefusesAtNine) {
  UserInfo::sharedUserInfo()->changeDiamond(19);
  std::vector<Json> dumps = play(
      "press GameLoginScene.gotoMagicShop\n"
      "dump\n"
      "press MagicShopLayer.buyClick 5\n"  // row 1 (paint brush), its diamond icon
      "dump\n"
      "press MagicShopLayer.buyClick 1\n"
      "press MagicShopLayer.buyClick 6\n"
      "press MagicShopLayer.buyClick 9\n"
      "dump\n"
      "press MagicShopLayer.exitClick\n"
      "dump\n",
      4);
  EXPECT_EQ(dumps[0]["dialogs"], dialogs({"MagicShopLayer"}));
  EXPECT_EQ(dumps[0]["events"], Json::array({"main_enter", "magic_shop"}));
  EXPECT_EQ(dumps[1]["store"]["Diamond"], 9);
  EXPECT_EQ(dumps[1]["store"]["PaintNumber"], 2);
  EXPECT_EQ(dumps[1]["store"]["BombNumber"], 1);
  // A dump lists only the events since the one before it: main_enter and magic_shop are no longer
  // here.
  EXPECT_EQ(dumps[1]["events"], Json::array({"buy_item_paint"}));
  EXPECT_EQ(dumps[2]["store"], dumps[1]["store"]) << "nine diamonds buy nothing";
  EXPECT_EQ(dumps[2]["events"], Json::array());
  EXPECT_EQ(dumps[3]["dialogs"], dialogs({}));
}

TEST_F(MenuRunTest, TheSoundSwitchToggledTwiceIsBackOnAndTheStoreFollows) {
  std::vector<Json> dumps = play(
      "dump\n"
      "press GameLoginScene.onAndOffSound\n"
      "dump\n"
      "press GameLoginScene.onAndOffSound\n"
      "dump\n",
      3);
  EXPECT_EQ(dumps[0]["store"]["Sound"], true);
  EXPECT_EQ(dumps[0]["music"], "music.ogg");
  EXPECT_EQ(dumps[1]["store"]["Sound"], false);
  EXPECT_TRUE(dumps[1]["music"].is_null());
  EXPECT_EQ(dumps[2]["store"]["Sound"], true);
  EXPECT_EQ(dumps[2]["music"], "music.ogg");
}

TEST_F(MenuRunTest, NewGameAndContinueStartTheRunScene) {
  struct Case {
    const char* button;
    const char* event;
  };
  for (Case c : {Case{"GameLoginScene.newGameStart", "main_new"}, Case{"GameLoginScene.continueGame", "main_continue"}}) {
    SCOPED_TRACE(c.button);
    // The dump before the press takes main_enter out of the way, so the button's own event comes
    // first in the next one.
    std::vector<Json> dumps = play(std::string("dump\npress ") + c.button + "\nwait 0.1\ndump\n", 2);
    EXPECT_EQ(dumps[0]["scene"], "GameLoginScene");
    EXPECT_EQ(dumps[0]["events"], Json::array({"main_enter"}));
    EXPECT_EQ(dumps[1]["scene"], "GameRunScene");
    // at() throws if no event was sent, which also fails the test.
    EXPECT_EQ(dumps[1]["events"].at(0), c.event);
  }
}

TEST_F(MenuRunTest, EveryVisibleButtonHasANamePressCanReach) {
  // The diamond counter does nothing when tapped, but a script can still press it.
  std::vector<Json> dumps =
      play("dump\npress GameLoginScene.newGameStart\nwait 3\ndump\npress GameRunScene.showDiamond\ndump\n", 3);
  // regex_match has to cover the whole name: a class starting with a capital, one dot, then
  // letters. "ZPLayer.buyClick" fits; an empty name or one with a digit does not.
  const std::regex className("[A-Z][A-Za-z]*\\.[a-zA-Z]+");
  for (const Json& dump : dumps) {
    SCOPED_TRACE(dump["scene"].dump());
    // Without this, a dump with no buttons would pass the loop below unchecked.
    ASSERT_FALSE(dump["buttons"].empty());
    for (const Json& button : dump["buttons"]) {
      EXPECT_TRUE(std::regex_match(button["name"].get<std::string>(), className)) << button.dump();
    }
  }
  EXPECT_EQ(dumps[2]["scene"], "GameRunScene");
  EXPECT_EQ(dumps[2]["dialogs"], Json::array());
}

// Several buttons share the name getHelp, and the number after it picks one, counting from 1.
TEST_F(MenuRunTest, HelpOpensFromItsButtonAndFromTheBadgeAndCloses) {
  std::vector<Json> dumps = play(
      "press GameLoginScene.getHelp 1\n"
      "dump\n"
      "press HelpLayer.exitClick\n"
      "press GameLoginScene.getHelp 2\n"
      "dump\n"
      "press HelpLayer.exitClick\n"
      "dump\n",
      3);
  EXPECT_EQ(dumps[0]["dialogs"], dialogs({"HelpLayer"}));
  EXPECT_EQ(dumps[1]["dialogs"], dialogs({"HelpLayer"}));
  EXPECT_EQ(dumps[2]["dialogs"], dialogs({}));
}

TEST_F(MenuRunTest, TheBackKeyEndsTheProgramWithADialogOpen) {
  RunResult run = session.run(
      "press GameLoginScene.getHelp\n"
      "key back\n"
      "dump\n",
      kToday);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(run.dumps.empty()) << "the program ended at the key";
  // The program is gone before it can dump, so the event is looked up in the log it left in the
  // data folder.
  std::string events = session.readDataFile("events.log");
  EXPECT_NE(events.find("mobi_back"), std::string::npos) << events;
}

}  // namespace
}  // namespace runner_test

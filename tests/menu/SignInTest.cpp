/*
 * Tests the daily sign-in in two layers. The rules are checked as plain functions over tables:
 * which streak day is due for a date, and what that day pays. The dialog is then driven through
 * the menu with a fixed clock, to see that it opens when a day is due, pays, and stores the result
 * in the profile. Throughout, the stored date is the day after the last claim, months count from
 * 0, and a year of 0 means that none was stored.
 */
#include <gtest/gtest.h>

#include <climits>

#include "MenuFixture.h"
#include "menu/SignIn.h"
#include "menu/SignInRules.h"

namespace menu_test {
namespace {

using signin::CalendarDate;

struct DueCase {
  const char* situation;
  CalendarDate today;
  CalendarDate stored;  // the day after the last claim
  int lastStreakDay;
  int expected;  // 0: nothing due
};

// Today is compared with the stored date. Equal dates continue the streak (3 becomes 4), an
// earlier today means nothing is due (0), and a later one restarts at 1. An empty date lies before
// any real one, so a fresh profile starts at 1. Without a stored year just month and day count: 10
// January comes before 16 December, so nothing is due. The last row expects INT_MAX to wrap to
// INT_MIN, as plain signed overflow would be undefined.
const DueCase kDueCases[] = {
    {"fresh profile, January", {2025, 0, 10}, {0, 0, 0}, 0, 1},
    {"fresh profile, later month", {2025, 5, 10}, {0, 0, 0}, 0, 1},
    {"the next day goes on", {2025, 5, 10}, {2025, 5, 10}, 3, 4},
    {"claimed today already", {2025, 5, 9}, {2025, 5, 10}, 3, 0},
    {"a missed day restarts", {2025, 5, 11}, {2025, 5, 10}, 3, 1},
    {"a missed month restarts", {2025, 7, 1}, {2025, 5, 10}, 3, 1},
    {"31 December to 1 January goes on", {2025, 0, 1}, {2025, 0, 1}, 6, 7},
    {"claim 15 December, back 10 January", {2025, 0, 10}, {2024, 11, 16}, 2, 1},
    {"claim 15 December, back a year later", {2025, 11, 16}, {2024, 11, 16}, 2, 1},
    {"a stored date in a later year is not due", {2024, 11, 20}, {2025, 0, 1}, 2, 0},
    {"no stored year: December blocks January", {2025, 0, 10}, {0, 11, 16}, 2, 0},
    {"no stored year: the stored day goes on", {2025, 11, 16}, {0, 11, 16}, 2, 3},
    {"no stored year: after the stored day restarts", {2025, 11, 20}, {0, 11, 16}, 2, 1},
    {"a damaged count wraps instead of overflowing", {2025, 5, 10}, {2025, 5, 10}, INT_MAX, INT_MIN},
};

TEST(SignInRulesTest, TheDueStreakDayFollowsTheStoredDate) {
  for (const DueCase& c : kDueCases) {
    SCOPED_TRACE(c.situation);
    EXPECT_EQ(signin::dueStreakDay(c.today, c.stored, c.lastStreakDay), c.expected);
  }
}

TEST(SignInRulesTest, RewardsClimbToFiveAndTheMarkerStopsOnTheLastSlot) {
  struct Row {
    int day, diamonds, slot;
  };
  // Diamonds stop at 5 from day 5 on, while the marker moves on to slot 7: day 6 pays 5 in slot 6,
  // day 8 pays 5 in slot 7. Zero and negative days, which a wrapped count can produce, get the
  // same as the late days.
  const Row rows[] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5},
                      {6, 5, 6}, {7, 5, 7}, {8, 5, 7}, {9, 5, 7}, {0, 5, 7}, {-3, 5, 7}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.day);
    EXPECT_EQ(signin::rewardForStreakDay(row.day).diamonds, row.diamonds);
    EXPECT_EQ(signin::rewardForStreakDay(row.day).slot, row.slot);
  }
}

class SignInTest : public MenuTest {
 protected:
  SignIn* signInDialog() { return topDialog<SignIn>(); }
  // The marker's position and the slot pictures, in the board's coordinates.
  static engine::Node* board(SignIn* dialog) { return childrenOf<engine::Sprite>(dialog).front(); }
  static engine::Vec2 markerPosition(SignIn* dialog) {
    for (engine::Node* child : board(dialog)->getChildren()) {
      if (pictureOf(child) == "login_select.png") return child->getPosition();
    }
    // Unlike a fatal assertion, this can be used in a function that returns a value; the empty
    // position is there just to return something.
    ADD_FAILURE() << "no marker";
    return {};
  }
  static engine::Vec2 slotPosition(SignIn* dialog, int slot) {
    // Slots count from 1. The index is right as long as the board adds its seven slots before the
    // marker.
    return childrenOf<engine::Sprite>(board(dialog))[static_cast<std::size_t>(slot - 1)]->getPosition();
  }
  void storeClaimedDate(int year, int month, int day, int streak) {
    // A year of 0 leaves the profile's year alone, so a fresh profile stays without one.
    if (year) profile()->changeYear(year);
    profile()->changeMonth(month);
    profile()->changeDay(day);
    profile()->changecontinuation(streak);
  }
};

TEST_F(SignInTest, AFreshInstallationGreetsWithDayOneAndSwallowsMenuTaps) {
  GameLoginScene* menu = openMenu();
  SignIn* dialog = signInDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->getParent(), menu);
  EXPECT_EQ(dialog->getLocalZOrder(), GameLoginScene::kDialogZ);
  EXPECT_EQ(dialog->getStreakDay(), 1);
  // The marker sits 12 below the position of the slot it marks.
  EXPECT_EQ(markerPosition(dialog), slotPosition(dialog, 1) - engine::Vec2(0, 12));
  EXPECT_EQ(childrenOf<engine::Sprite>(board(dialog)).size(), 8u) << "seven slots and the marker";

  for (const char* name : {"GameLoginScene.newGameStart", "GameLoginScene.continueGame", "GameLoginScene.getZP",
                           "GameLoginScene.gotoMagicShop", "GameLoginScene.getHelp", "GameLoginScene.onAndOffSound"}) {
    SCOPED_TRACE(name);
    // press() is true whenever the button exists and was tapped at its centre, even if the dialog
    // above took the tap. The checks below tell whether the menu reacted.
    ASSERT_TRUE(press(name));
    step();
    EXPECT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(scene()->getChildren().front(), menu);
  }
  tap(5, 5);
  tap(630, 950);
  EXPECT_EQ(signInDialog(), dialog);
  // The one event is from opening the menu. A start, shop or wheel button that had reacted would
  // have added to the list or changed the scene or the dialogs.
  EXPECT_EQ(RecordingBridge::events(), std::vector<std::string>{"main_enter"}) << "no menu button reacted";
}

TEST_F(SignInTest, ClaimingPaysTheDayStoresTomorrowAndCloses) {
  setClock(noonUtc(2024, 12, 15));
  openMenu();
  ASSERT_TRUE(press("SignIn.sureClick"));
  EXPECT_EQ(dialogs().size(), 0u);
  EXPECT_EQ(profile()->getDiamond(), 1);
  EXPECT_EQ(RecordingBridge::toasts(), std::vector<std::string>{"成功获得1颗星钻"});
  EXPECT_EQ(profile()->getContinuation(), 1);
  EXPECT_EQ(profile()->getYear(), 2024);
  // December is month 11, and the stored day is the 16th because a claim on the 15th stores
  // tomorrow.
  EXPECT_EQ(profile()->getMonth(), 11);
  EXPECT_EQ(profile()->getDay(), 16);

  openMenu();
  EXPECT_EQ(dialogs().size(), 0u) << "the same day shows nothing";
}

TEST_F(SignInTest, AClaimOnTheLastDayOfTheYearStoresTheFirstOfTheNext) {
  setClock(noonUtc(2024, 12, 31));
  // The stored date is today, so the claim is day 3 of the streak. It has to carry over day, month
  // and year together to 1 January 2025, where the next visit finds day 4.
  storeClaimedDate(2024, 11, 31, 2);
  openMenu();
  ASSERT_TRUE(press("SignIn.sureClick"));
  EXPECT_EQ(profile()->getYear(), 2025);
  EXPECT_EQ(profile()->getMonth(), 0);
  EXPECT_EQ(profile()->getDay(), 1);

  setClock(noonUtc(2025, 1, 1));
  openMenu();
  ASSERT_TRUE(signInDialog());
  EXPECT_EQ(signInDialog()->getStreakDay(), 4);
}

TEST_F(SignInTest, LateStreakDaysPayFiveAndMarkTheirSlot) {
  struct Row {
    int lastStreak, slot;
  };
  for (Row row : {Row{5, 6}, Row{8, 7}}) {
    SCOPED_TRACE(row.lastStreak + 1);
    // 10 June 2024 is the fixture's fixed date, so a day is due. The claim in each round moves the
    // stored date on to the 11th, so it is written again for the next round.
    storeClaimedDate(2024, 5, 10, row.lastStreak);
    profile()->changeDiamond(0);
    RecordingBridge::clear();
    openMenu();
    SignIn* dialog = signInDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->getStreakDay(), row.lastStreak + 1);
    EXPECT_EQ(markerPosition(dialog), slotPosition(dialog, row.slot) - engine::Vec2(0, 12));
    ASSERT_TRUE(press("SignIn.sureClick"));
    EXPECT_EQ(profile()->getDiamond(), 5);
    EXPECT_EQ(RecordingBridge::toasts(), std::vector<std::string>{"成功获得5颗星钻"});
    // A last streak of 8 makes this day 9: the marker stays in slot 7 and the pay at 5, but the
    // stored count is 9.
    EXPECT_EQ(profile()->getContinuation(), row.lastStreak + 1) << "the streak counts on past seven";
  }
}

TEST_F(SignInTest, ADecemberClaimNoLongerBlocksJanuary) {
  setClock(noonUtc(2024, 12, 15));
  openMenu();
  ASSERT_TRUE(press("SignIn.sureClick"));

  // The claim stored 16 December 2024. By month and day alone 10 January would come before it;
  // with the year it comes after. The days in between were missed, so the streak restarts at 1.
  setClock(noonUtc(2025, 1, 10));
  openMenu();
  ASSERT_TRUE(signInDialog()) << "a later year is due";
  EXPECT_EQ(signInDialog()->getStreakDay(), 1);
}

TEST_F(SignInTest, AProfileWithoutAYearComparesMonthAndDayUntilItsNextClaim) {
  storeClaimedDate(0, 11, 16, 3);  // claimed 15 December before years were kept
  setClock(noonUtc(2025, 1, 10));
  openMenu();
  EXPECT_EQ(dialogs().size(), 0u) << "as such profiles always behaved";

  // Month and day now equal the stored ones, so the streak goes from 3 to 4 although no year is
  // known. The claim then writes 17 December 2025, and later visits can compare full dates.
  setClock(noonUtc(2025, 12, 16));
  openMenu();
  ASSERT_TRUE(signInDialog());
  EXPECT_EQ(signInDialog()->getStreakDay(), 4) << "the stored day still goes on";
  ASSERT_TRUE(press("SignIn.sureClick"));
  EXPECT_EQ(profile()->getYear(), 2025) << "the claim stores the year";
  EXPECT_EQ(profile()->getDay(), 17);
}

TEST_F(SignInTest, AnUnclaimedDialogStoresNothingAndComesBack) {
  storeClaimedDate(2024, 5, 10, 2);
  openMenu();
  ASSERT_TRUE(signInDialog());
  // Opens a second menu without claiming in the first. The stored streak must still be 2, so day 3
  // is offered again and no diamonds are paid.
  openMenu();
  ASSERT_TRUE(signInDialog());
  EXPECT_EQ(signInDialog()->getStreakDay(), 3);
  EXPECT_EQ(profile()->getContinuation(), 2);
  EXPECT_EQ(profile()->getDiamond(), 0);
}

}  // namespace
}  // namespace menu_test

/*
 * Checks the daily sign-in across days by running the executable several times on one data folder,
 * each time at another fixed clock. claimOn makes a visit that must find the dialog open and
 * claims it, and expectNothingOn makes one that must find no dialog. What a claim stores decides
 * what the next visit sees, so the order of visits within a test matters. Some tests write an
 * earlier claim into the profile instead of playing it.
 */
#include <gtest/gtest.h>

#include "RunnerSession.h"
#include "profile/UserInfo.h"

namespace runner_test {
namespace {

const Json kSignInOnly = Json::array({"SignIn"});
const Json kNoDialog = Json::array();

// Opens the menu, shows what is open, claims if it can and shows the result.
constexpr const char* kVisitAndClaim =
    "wait 0.1\n"
    "dump\n"
    "press SignIn.sureClick\n"
    "dump\n";
// Looks without claiming, for visits where no dialog is expected: pressing a button that is not
// visible would stop the run with an error.
constexpr const char* kVisit =
    "wait 0.1\n"
    "dump\n";

// The state in the dump right after the claim. Both members are null if the run failed.
struct Claim {
  Json store;
  Json toasts;
};

class SignInRunTest : public testing::Test {
 protected:
  // A visit whose sign-in is due: the dialog is open on the menu, and the claim
  // closes it. Returns what the claim left behind.
  Claim claimOn(std::int64_t clock) {
    RunResult run = session.run(kVisitAndClaim, clock);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    // ASSERT cannot be used in a function that returns a value, so the failure is added by hand.
    // The null store returned then fails the caller's comparisons without crashing.
    if (run.dumps.size() != 2) {
      ADD_FAILURE() << "the claim failed: " << run.errors;
      return {};
    }
    EXPECT_EQ(run.dumps[0]["scene"], "GameLoginScene");
    EXPECT_EQ(run.dumps[0]["dialogs"], kSignInOnly);
    EXPECT_EQ(run.dumps[1]["dialogs"], kNoDialog);
    return {run.dumps[1]["store"], run.dumps[1]["toasts"]};
  }
  // A visit on which nothing is due.
  void expectNothingOn(std::int64_t clock) {
    RunResult run = session.run(kVisit, clock);
    ASSERT_EQ(run.dumps.size(), 1u) << run.errors;
    EXPECT_EQ(run.dumps[0]["dialogs"], kNoDialog);
  }

  // Keeps its data folder from visit to visit within a test, which is what lets a streak build up.
  RunnerSession session;
};

TEST_F(SignInRunTest, AFreshInstallationOpensDayOneAndSwallowsMenuTapsUntilClaimed) {
  RunResult run = session.run(
      "wait 0.1\n"
      "dump\n"
      "press GameLoginScene.newGameStart\n"
      "press GameLoginScene.gotoMagicShop\n"
      "press GameLoginScene.getZP\n"
      "press GameLoginScene.getHelp 2\n"
      "tap 20 20\n"
      "wait 0.5\n"
      "dump\n"
      "press SignIn.sureClick\n"
      "dump\n",
      noonUtc(2024, 12, 15));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_EQ(run.dumps.size(), 3u);
  EXPECT_EQ(run.dumps[0]["dialogs"], kSignInOnly);
  // Nothing is credited by merely opening the dialog.
  EXPECT_TRUE(run.dumps[0]["store"]["Diamond"].is_null());
  EXPECT_EQ(run.dumps[1]["scene"], "GameLoginScene");
  EXPECT_EQ(run.dumps[1]["dialogs"], kSignInOnly) << "no menu tap got through";
  EXPECT_EQ(run.dumps[1]["events"], Json::array());

  const Json& claimed = run.dumps[2];
  EXPECT_EQ(claimed["dialogs"], kNoDialog);
  EXPECT_EQ(claimed["toasts"], Json::array({"成功获得1颗星钻"}));
  EXPECT_EQ(claimed["store"]["Diamond"], 1);
  EXPECT_EQ(claimed["store"]["Continue"], 1);
  EXPECT_EQ(claimed["store"]["Year"], 2024);
  // Months count from 0 and the stored day is one more than the day claimed, so 15 December is
  // kept as 11 and 16.
  EXPECT_EQ(claimed["store"]["Month"], 11);
  EXPECT_EQ(claimed["store"]["Day"], 16);
}

TEST_F(SignInRunTest, TheNextDayGoesOnTheSameDayShowsNothingAMissedDayRestarts) {
  claimOn(noonUtc(2024, 6, 10));
  Claim second = claimOn(noonUtc(2024, 6, 11));
  EXPECT_EQ(second.store["Continue"], 2);
  EXPECT_EQ(second.store["Diamond"], 1 + 2);
  EXPECT_EQ(second.toasts, Json::array({"成功获得2颗星钻"}));
  // An hour after noon is still 11 June, which has been claimed.
  expectNothingOn(noonUtc(2024, 6, 11) + 3600);
  // 12 June was skipped, so the streak falls from 2 back to 1 and pays one diamond again, 3 + 1 =
  // 4.
  Claim afterGap = claimOn(noonUtc(2024, 6, 13));
  EXPECT_EQ(afterGap.store["Continue"], 1);
  EXPECT_EQ(afterGap.store["Diamond"], 3 + 1);
}

TEST_F(SignInRunTest, StreakDaysSixAndNinePayFive) {
  UserInfo* profile = UserInfo::sharedUserInfo();
  struct Row {
    int lastStreak;
  };
  for (Row row : {Row{5}, Row{8}}) {
    SCOPED_TRACE(row.lastStreak + 1);
    profile->changeYear(2024);
    profile->changeMonth(5);
    // Day 10 stands for a claim on 9 June, which makes 10 June the next day of the streak.
    profile->changeDay(10);
    profile->changecontinuation(row.lastStreak);
    // Both rounds share one profile, so the balance is reset to show this claim's payment alone.
    profile->changeDiamond(0);
    Claim claim = claimOn(noonUtc(2024, 6, 10));
    EXPECT_EQ(claim.store["Diamond"], 5);
    EXPECT_EQ(claim.store["Continue"], row.lastStreak + 1);
  }
}

TEST_F(SignInRunTest, ADecemberClaimIsFollowedByAJanuarySignIn) {
  claimOn(noonUtc(2024, 12, 15));
  // January's month and day (0 and 11) are smaller than the stored 11 and 16, so only the year
  // shows that this visit is later. After 26 days the streak starts again at 1.
  Claim january = claimOn(noonUtc(2025, 1, 10));
  EXPECT_EQ(january.store["Continue"], 1);
  EXPECT_EQ(january.store["Year"], 2025);
  EXPECT_EQ(january.store["Month"], 0);
  EXPECT_EQ(january.store["Day"], 11);
}

TEST_F(SignInRunTest, AClaimOnNewYearsEveGoesOnOnNewYearsDay) {
  claimOn(noonUtc(2024, 12, 31));
  Claim newYear = claimOn(noonUtc(2025, 1, 1));
  // The two days are adjacent although year, month and day all change, so the streak goes from 1
  // to 2.
  EXPECT_EQ(newYear.store["Continue"], 2);
}

TEST_F(SignInRunTest, AProfileWrittenWithoutAYearKeepsTheOldRuleUntilItsNextClaim) {
  UserInfo* profile = UserInfo::sharedUserInfo();
  profile->changeMonth(11);  // claimed on 15 December, before years were kept
  profile->changeDay(16);
  profile->changecontinuation(3);
  // With no year stored, 10 January counts as earlier than the claim in December, and nothing is
  // due.
  expectNothingOn(noonUtc(2025, 1, 10));
  // 16 December follows the stored claim of the 15th by month and day alone, so the streak goes
  // from 3 to 4 whatever the year.
  Claim claim = claimOn(noonUtc(2025, 12, 16));
  EXPECT_EQ(claim.store["Continue"], 4);
  EXPECT_EQ(claim.store["Year"], 2025);
  // From now on whole dates count: a December claim no longer blocks January.
  Claim january = claimOn(noonUtc(2026, 1, 5));
  EXPECT_EQ(january.store["Continue"], 1);
}

}  // namespace
}  // namespace runner_test

// A new game replaces the saved one from its first stage on: an older saved
// game (stage 10, 50,000 points) must never come back into the new one.

#include <gtest/gtest.h>

#include "RunnerSession.h"
#include "profile/UserInfo.h"

namespace runner_test {
namespace {

class SavedGameRunTest : public testing::Test {
 protected:
  void SetUp() override {
    // Each value differs from what a new game starts with (stage 1, score 0, target 1500), so
    // anything left over from the old game shows. The 100 diamonds cover the paid retry.
    UserInfo* profile = UserInfo::sharedUserInfo();
    profile->changeLeavel(10);
    profile->changeScore(50000);
    profile->changePointScore(60000);
    profile->changeDiamond(100);
  }

  RunnerSession session;
};

TEST_F(SavedGameRunTest, APaidRetryOfANewGamesFirstStageStartsFromItsOwnScore) {
  RecordedRun lost = recordedRun("lose-stage-one");
  // The clock is 0 when the recording is missing or does not begin with its clock line.
  ASSERT_NE(lost.clock, 0);
  RunResult run = session.run(lost.script +
                                  "press BackLayer.continueGame\n"
                                  "wait 2.5\n"
                                  "dump\n",
                              lost.clock);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // The recording's own last dump and the one added here are both needed, since the loss is read
  // from the second to last.
  ASSERT_GE(run.dumps.size(), 2u);
  const Json& loss = run.dumps[run.dumps.size() - 2];
  ASSERT_EQ(loss["dialogs"], Json::array({"BackLayer"})) << "the recording ends on its lost first stage";
  EXPECT_EQ(loss["run"]["stage"], 1);
  // Below the stage's target of 1500, which is why it was lost.
  EXPECT_LT(loss["run"]["score"], 1500);

  const Json& retry = run.dumps.back();
  EXPECT_EQ(retry["dialogs"], Json::array());
  EXPECT_EQ(retry["run"]["stage"], 1);
  EXPECT_EQ(retry["run"]["score"], 0) << "the stage is played again from the score it began with";
  EXPECT_EQ(retry["run"]["targetScore"], 1500);
  // The retry costs 15, counted from the balance at the loss because the recording may have
  // changed the 100 stored at first.
  EXPECT_EQ(retry["store"]["Diamond"], loss["store"]["Diamond"].get<int>() - 15);
}

// SetUp stores no sign-in date, so the dialog is due and must be claimed before the menu can be
// used. Only the clock of the recording is borrowed here.
TEST_F(SavedGameRunTest, ContinuingFromTheMenuResumesTheNewGameNotTheOlderOne) {
  RunResult run = session.run(
      "wait 3\n"
      "press SignIn.sureClick\n"
      "wait 1\n"
      "press GameLoginScene.newGameStart\n"
      "wait 3\n"
      "press GameRunScene.pauseGame\n"
      "press PauseLayer.exitClick\n"
      "wait 1.5\n"
      "dump\n"
      "press GameLoginScene.continueGame\n"
      "wait 0.5\n"
      "dump\n",
      recordedRun("lose-stage-one").clock);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_EQ(run.dumps.size(), 2u);
  EXPECT_EQ(run.dumps[0]["scene"], "GameLoginScene");
  // The store itself must hold the new game by the time the player is back in the menu, since that
  // is what continuing reads.
  EXPECT_EQ(run.dumps[0]["store"]["Leavel"], 1);
  EXPECT_EQ(run.dumps[0]["store"]["Score"], 0);
  EXPECT_EQ(run.dumps[0]["store"]["PointScore"], 1500);

  const Json& resumed = run.dumps[1]["run"];
  // Stops here if no game is running, because looking up a key in a constant null Json throws.
  ASSERT_TRUE(resumed.is_object());
  EXPECT_EQ(resumed["stage"], 1);
  EXPECT_EQ(resumed["score"], 0);
  EXPECT_EQ(resumed["targetScore"], 1500);
}

}  // namespace
}  // namespace runner_test

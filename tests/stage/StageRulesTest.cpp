// The numbers of the stage cycle, as a player meets them stage after stage.

#include <gtest/gtest.h>

#include "stage/StageRules.h"

namespace {

TEST(StageRules, TargetsRiseByAThousandAndARootTerm) {
  const std::uint32_t targets[] = {1500, 3200, 5060, 7060, 9170, 11390, 13710, 16120, 18620, 21200};
  std::uint32_t target = StageRules::kFirstTarget;
  for (std::uint32_t stage = 1; stage <= 10; ++stage) {
    EXPECT_EQ(target, targets[stage - 1]) << "stage " << stage;
    // The increase is asked for the stage about to begin: targetIncrease(2) is 1700, which takes
    // 1500 to 3200. The sum after stage 10 is not compared.
    target += StageRules::targetIncrease(stage + 1);
  }
}

TEST(StageRules, RatingByShareOfTheTarget) {
  struct Case {
    std::uint32_t score, target;
    int rating;
  };
  // Pairs on both sides of each limit: 1800 is 1.2 × 1500 and 1950 is 1.3 × 1500, and reaching a
  // limit is enough. A target of 0 gives the top rating.
  const Case cases[] = {{1500, 1500, 1}, {1799, 1500, 1}, {1800, 1500, 2}, {1949, 1500, 2},
                        {1950, 1500, 3}, {0, 0, 3},       {20, 10, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(StageRules::rating(c.score, c.target), c.rating) << c.score << " of " << c.target;
  }
}

TEST(StageRules, MysteryStagesFollowSevenStagesOnly) {
  // Walks through the stages between the seven as well, so an extra mystery stage up to 40 would
  // fail too.
  for (std::uint32_t stage = 0; stage <= 40; ++stage) {
    bool expected = stage == 2 || stage == 5 || stage == 9 || stage == 14 || stage == 20 || stage == 26 || stage == 33;
    EXPECT_EQ(StageRules::grantsMysteryStage(stage), expected) << stage;
  }
}

TEST(StageRules, StandingTexts) {
  struct Case {
    std::uint32_t stage;
    const char* text;
  };
  // The text changes from a percentage to a plain number between stages 5 and 6; that number falls
  // as stages rise and is below zero at 800.
  const Case cases[] = {{1, "3%"}, {5, "12%"}, {6, "16812"}, {13, "946"}, {20, "702"}, {21, "681"}, {800, "-98"}};
  for (const Case& c : cases) EXPECT_EQ(StageRules::standingText(c.stage), c.text) << c.stage;
}

}  // namespace

// Updates that span several profile entries land whole or not at all: a
// process killed at any moment of a shop purchase, a saved game or a sign-in
// claim leaves the profile as it was before that update or as it is after it,
// never in between.
//
// Each round forks a child that repeats the real game action on the shared
// store until the parent kills it at a random moment; the parent then opens
// the store again and checks that the entries still belong together.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <iostream>
#include <random>
#include <string>

#include "engine/storage/KeyValueStore.h"
#include "menu/MagicShopLayer.h"
#include "menu/MenuFixture.h"
#include "menu/SignIn.h"
#include "menu/SignInRules.h"
#include "profile/MyStringTransform.h"
#include "stage/RunSceneFixture.h"
#include "stage/StageRules.h"

namespace {

constexpr int kRounds = 150;
constexpr int kLeastKillsInsideUpdates = 100;

// Read without the profile's getters, which would store defaults.
long stored(const char* entry) {
  auto value = engine::KeyValueStore::shared().find(MyStringTransform::storedKeyFor(entry));
  if (!value || value->empty()) return 0;
  return MyStringTransform::decodeStoredValue(*value);
}

void sleepMicros(long micros) {
  timespec pause{micros / 1000000, (micros % 1000000) * 1000};
  nanosleep(&pause, nullptr);
}

// What the child tells the parent, in memory both share: how many updates it
// has finished and whether it is inside one right now.
struct ChildProgress {
  std::atomic<long> finishedUpdates{0};
  std::atomic<int> insideUpdate{0};
};

struct KillFigures {
  int kills = 0;
  int killsInsideUpdates = 0;
  int brokenProfiles = 0;
};

// Runs kRounds rounds of: fork a child that repeats `update` for ever, kill it
// a random moment after its first finished update, check the store with
// `isWhole` (which explains itself in *why when it answers false).
KillFigures killDuring(const char* what, const std::function<void()>& update,
                       const std::function<bool(std::string* why)>& isWhole) {
  void* shared = ::mmap(nullptr, sizeof(ChildProgress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  EXPECT_NE(shared, MAP_FAILED);
  if (shared == MAP_FAILED) return {};
  auto* progress = new (shared) ChildProgress;
  std::mt19937 random(20261224);
  std::uniform_int_distribution<long> delay(0, 4000);
  KillFigures figures;

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(std::string(what) + ", round " + std::to_string(round));
    progress->finishedUpdates = 0;
    progress->insideUpdate = 0;
    engine::KeyValueStore::shared().close();  // the child opens its own connection
    pid_t child = ::fork();
    if (child < 0) {
      ADD_FAILURE() << "fork failed";
      break;
    }
    if (child == 0) {
      engine::KeyValueStore::shared().reopen();
      for (;;) {
        progress->insideUpdate = 1;
        update();
        progress->insideUpdate = 0;
        ++progress->finishedUpdates;
      }
    }
    for (int waited = 0; progress->finishedUpdates == 0 && waited < 10000; ++waited) sleepMicros(500);
    sleepMicros(delay(random));
    EXPECT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own";
    ++figures.kills;
    if (progress->insideUpdate) ++figures.killsInsideUpdates;

    engine::KeyValueStore::shared().reopen();
    std::string why;
    if (!isWhole(&why)) {
      ++figures.brokenProfiles;
      ADD_FAILURE() << "a kill left half an update: " << why;
    }
  }
  ::munmap(shared, sizeof(ChildProgress));
  std::cout << what << ": " << figures.kills << " kills, " << figures.killsInsideUpdates << " inside an update, "
            << figures.brokenProfiles << " left half an update\n";
  testing::Test::RecordProperty("kills", figures.kills);
  testing::Test::RecordProperty("killsInsideUpdates", figures.killsInsideUpdates);
  testing::Test::RecordProperty("brokenProfiles", figures.brokenProfiles);
  return figures;
}

class ShopKillTest : public menu_test::MenuTest {};

TEST_F(ShopKillTest, EveryDiamondSpentBuysItsProp) {
  openMenuSignedIn();
  profile()->changeDiamond(100'000'000);
  ASSERT_TRUE(press("GameLoginScene.gotoMagicShop"));
  auto* shop = topDialog<MagicShopLayer>();
  ASSERT_TRUE(shop);
  std::vector<engine::MenuItem*> prices = buttons("MagicShopLayer.buyClick");
  ASSERT_EQ(prices.size(), 9u);
  // Diamonds plus ten for every prop owned stays the same through purchases.
  auto worth = [] {
    return stored("Diamond") + 10 * (stored("BombNumber") + stored("PaintNumber") + stored("RainbowNumber"));
  };
  profile()->getBomb();  // stores the starting stock, so the sum below starts complete
  long worthBefore = worth();
  long purchases = 0;

  KillFigures figures = killDuring(
      "shop purchases", [&] { shop->buyClick(prices[static_cast<std::size_t>(purchases++ % 3) * 3]); },
      [&](std::string* why) {
        long now = worth();
        *why = "diamonds + 10 × props went from " + std::to_string(worthBefore) + " to " + std::to_string(now);
        std::swap(worthBefore, now);  // a broken round must not count against the next
        return worthBefore == now;
      });
  EXPECT_GE(figures.killsInsideUpdates, kLeastKillsInsideUpdates);
  EXPECT_LT(stored("Diamond"), 100'000'000) << "the children bought nothing";
}

class SavedGameKillTest : public run_scene_test::RunSceneTest {};

// The target of each stage in a game that never plays a mystery stage.
std::vector<std::uint32_t> targetsByStage(std::uint32_t lastStage) {
  std::vector<std::uint32_t> targets(lastStage + 1, 0);
  targets[1] = StageRules::kFirstTarget;
  for (std::uint32_t stage = 2; stage <= lastStage; ++stage)
    targets[stage] = targets[stage - 1] + StageRules::targetIncrease(stage);
  return targets;
}

TEST_F(SavedGameKillTest, TheSavedStageScoreTargetAndBestScoreBelongTogether) {
  // Save number k plays stage k mod 400 + 1 with total score k, each a new best.
  constexpr std::uint32_t kStages = 400;
  const std::vector<std::uint32_t> targets = targetsByStage(kStages);
  GameRunScene* game = startGame();
  ASSERT_TRUE(game);
  game->unscheduleAllCallbacks();
  game->highestScore = 0;

  KillFigures figures = killDuring(
      "saved games",
      [&] {
        auto save = static_cast<std::uint32_t>(stored("Score")) + 1;
        game->score = save;
        game->stage = save % kStages + 1;
        game->targetScore = targets[game->stage];
        game->saveGame(0);
      },
      [&](std::string* why) {
        long score = stored("Score"), stage = stored("Leavel"), target = stored("PointScore"),
             best = stored("HighScore");
        *why = "score " + std::to_string(score) + ", stage " + std::to_string(stage) + ", target " +
               std::to_string(target) + ", best " + std::to_string(best);
        if (score == 0) return stage == 0 && target == 0 && best == 0;
        return stage == score % kStages + 1 && target == targets[static_cast<std::size_t>(stage)] && best == score;
      });
  EXPECT_GE(figures.killsInsideUpdates, kLeastKillsInsideUpdates);
  EXPECT_GT(stored("Score"), 0) << "the children saved nothing";
}

class SignInKillTest : public menu_test::MenuTest {};

TEST_F(SignInKillTest, EveryClaimStoresItsDateStreakAndRewardTogether) {
  // One claim a day from the first day on: the days the stored date moved on
  // in a round are the claims made, and the streak and the diamonds must have
  // moved on by exactly those claims.
  struct Claimed {
    long year = 0, month = 0, day = 0, streak = 0, diamonds = 0;
  };
  auto read = [] {
    return Claimed{stored("Year"), stored("Month"), stored("Day"), stored("Continue"), stored("Diamond")};
  };
  const std::int64_t firstDay = menu_test::noonUtc(2024, 6, 10);
  auto noonOf = [&](const Claimed& c) {
    if (c.year == 0) return firstDay;
    return menu_test::noonUtc(static_cast<int>(c.year), static_cast<int>(c.month) + 1, static_cast<int>(c.day));
  };
  Claimed before = read();

  KillFigures figures = killDuring(
      "sign-in claims",
      [&] {
        Claimed next = read();
        setClock(noonOf(next));
        signin::CalendarDate today = signin::localDateAt(engine::wallTime(nullptr));
        signin::CalendarDate storedDate{static_cast<int>(next.year), static_cast<int>(next.month),
                                        static_cast<int>(next.day)};
        SignIn* dialog = SignIn::create(signin::dueStreakDay(today, storedDate, static_cast<int>(next.streak)));
        scene()->addChild(dialog);
        dialog->sureClick(nullptr);
        step();
      },
      [&](std::string* why) {
        Claimed after = read();
        long claims = (noonOf(after) - noonOf(before)) / 86400;
        long earned = 0;
        for (long k = before.streak + 1; k <= before.streak + claims; ++k)
          earned += signin::rewardForStreakDay(static_cast<int>(k)).diamonds;
        bool whole = claims >= 0 && after.streak == before.streak + claims &&
                     after.diamonds == before.diamonds + earned &&
                     (after.year != 0 || (after.month == 0 && after.day == 0));
        *why = "next day " + std::to_string(after.year) + "-" + std::to_string(after.month + 1) + "-" +
               std::to_string(after.day) + " (" + std::to_string(claims) + " claims this round), streak " +
               std::to_string(before.streak) + " -> " + std::to_string(after.streak) + ", diamonds " +
               std::to_string(before.diamonds) + " -> " + std::to_string(after.diamonds) + " (" +
               std::to_string(earned) + " earned)";
        before = after;
        return whole;
      });
  EXPECT_GE(figures.killsInsideUpdates, kLeastKillsInsideUpdates);
  EXPECT_GT(stored("Continue"), 0) << "the children claimed nothing";
}

}  // namespace

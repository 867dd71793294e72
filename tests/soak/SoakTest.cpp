// A bot plays the real game for hundreds of stages: taps on groups and
// anywhere else at any moment (during removals, falls, intros, sweeps and
// open dialogs), presses of whatever buttons are visible, back keys, trips to
// the background. After every frame it checks what must always hold.
//
// STARFALL_SOAK_STAGES sets how many stages to play and STARFALL_SOAK_SECONDS
// a wall-time limit (default 240). The test fails when the limit stops it
// short of its stages: a run cut short has not shown what it promises. The
// default, 150 stages, is what a slow two-core machine plays comfortably under
// AddressSanitizer: one core of the machine it was measured on played 1227
// in 240 s there, 5 a second, so 150 leaves room for a machine eight times
// slower. The figures go to standard output and the test's properties.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "board/ColorBox.h"
#include "engine/Engine.h"
#include "menu/DialogMaskLayer.h"
#include "profile/UserInfo.h"
#include "stage/GameRunScene.h"
#include "support/ScratchDataDirectory.h"
#include "support/GameTest.h"

using namespace engine;

namespace {

long fromEnvironment(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

template <class F>
void walk(Node* node, F&& visit) {
  visit(node);
  for (Node* child : node->getChildren()) walk(child, visit);
}

struct Figures {
  long stages = 0, highestStage = 0, mysteryStages = 0, frames = 0, taps = 0, groupTaps = 0, presses = 0, backKeys = 0, trips = 0, relaunches = 0;
};

class SoakTest : public support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Clock::shared().fixWallClock(1767000000);  // 2025-12-29: reproducible boards and sign-in
    launch();
  }
  void TearDown() override {
    Clock::shared().releaseWallClock();
    GameTest::TearDown();
  }

  std::vector<MenuItem*> visibleButtons() const {
    std::vector<MenuItem*> found;
    if (Scene* running = Director::getInstance().getRunningScene()) {
      walk(running, [&](Node* node) {
        auto* item = dynamic_cast<MenuItem*>(node);
        if (item && item->isVisibleOnScreen() && dynamic_cast<Menu*>(item->getParent())) found.push_back(item);
      });
    }
    return found;
  }

  // A cell whose star has a neighbour of its colour, picked at random.
  bool pickGroupCell(GameRunScene* run, int& column, int& row) {
    std::vector<std::pair<int, int>> cells;
    for (int r = 0; r < 10; ++r) {
      for (int c = 0; c < 10; ++c) {
        ColorBox* star = run->boxGrid[r][c];
        if (!star) continue;
        int colour = star->getColor();
        bool pair = (r < 9 && run->boxGrid[r + 1][c] && run->boxGrid[r + 1][c]->getColor() == colour) ||
                    (c < 9 && run->boxGrid[r][c + 1] && run->boxGrid[r][c + 1]->getColor() == colour);
        if (pair) cells.emplace_back(c, r);
      }
    }
    if (cells.empty()) return false;
    auto [c, r] = cells[std::uniform_int_distribution<std::size_t>(0, cells.size() - 1)(random)];
    column = c;
    row = r;
    return true;
  }

  void pressAny(const std::vector<MenuItem*>& buttons) {
    if (buttons.empty()) return;
    MenuItem* item = buttons[std::uniform_int_distribution<std::size_t>(0, buttons.size() - 1)(random)];
    Rect box = item->getWorldBoundingBox();
    ++figures.presses;
    tapChecked(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
  }

  // Prefers the buttons that move the game on, so stages keep coming.
  void pressPreferred(const std::vector<MenuItem*>& buttons) {
    static const char* preferred[] = {"GuoguanLayer.onQueDing", "BackLayer.continueGame", "BackLayer.leaveGame",
                                      "PauseLayer.ctuClick",    "SignIn.sureClick",       "GameLoginScene.newGameStart",
                                      "GameLoginScene.continueGame", "ZPRewardLayer.exitClick", "ZPLayer.exitClick",
                                      "MagicShopLayer.exitClick", "HelpLayer.exitClick"};
    for (const char* name : preferred) {
      for (MenuItem* item : buttons) {
        if (item->getHandlerName() != name) continue;
        // Buttons under the top dialog cannot be reached; a press there is
        // swallowed by the mask like any tap, which is fine to try.
        pressAny({item});
        return;
      }
    }
    pressAny(buttons);
  }

  void tapChecked(float x, float y) {
    ++figures.taps;
    touchDownChecked(x, y);
    touchUpChecked(x, y);
  }
  void touchDownChecked(float x, float y) {
    Director& director = Director::getInstance();
    director.queueTouch(TouchPhase::Began, 0, director.getOpenGLView()->designToView({x, y}));
    frame();
  }
  void touchUpChecked(float x, float y) {
    Director& director = Director::getInstance();
    director.queueTouch(TouchPhase::Ended, 0, director.getOpenGLView()->designToView({x, y}));
    frame();
  }

  void frame() {
    step();
    ++figures.frames;
    if (Director::getInstance().hasEnded()) {
      ++figures.relaunches;
      launch();
    }
    checkInvariants();
  }

  void checkInvariants() {
    GameRunScene* run = runScene();
    UserInfo* profile = UserInfo::sharedUserInfo();
    ASSERT_GE(profile->getDiamond(), 0) << "diamonds went below zero";
    if (!run) {
      lastRun = nullptr;
      return;
    }
    int columnsWithStars = 0;
    for (int c = 0; c < 10; ++c) {
      bool any = false;
      for (int r = 0; r < 10; ++r) {
        ColorBox* star = run->boxGrid[r][c];
        if (!star) continue;
        any = true;
        ASSERT_EQ(star->getParent(), run) << "cell " << c << "," << r << " points at a star that left the scene";
        ASSERT_GE(star->getColor(), 1);
        ASSERT_LE(star->getColor(), 5);
        // A star with no move under way has settled: it must rest at its cell.
        // (Taps are accepted while the last stars of a new board still land.)
        if (run->touchEnabled && star->getNumberOfRunningActions() == 0) {
          ASSERT_EQ(star->getPosition(), Vec2(64.0f * c, 64.0f * r)) << "settled star off its cell " << c << "," << r;
        }
      }
      if (any) ++columnsWithStars;
      if (run->touchEnabled && any) {
        ASSERT_LT(c, run->columnCount) << "stars right of the closed columns";
      }
    }
    if (run->touchEnabled) {
      ASSERT_EQ(columnsWithStars, run->columnCount);
    }

    ASSERT_EQ(run->bombCount, profile->getBomb());
    ASSERT_EQ(run->paintCount, profile->getPaint());
    ASSERT_EQ(run->rainbowCount, profile->getRainBow());
    ASSERT_EQ(run->bombCountLabel->getString(), std::to_string(run->bombCount));
    ASSERT_EQ(run->paintCountLabel->getString(), std::to_string(run->paintCount));
    ASSERT_EQ(run->rainbowCountLabel->getString(), std::to_string(run->rainbowCount));
    ASSERT_EQ(run->diamondLabel->getString(), std::to_string(profile->getDiamond()));

    bool newStage = run != lastRun || run->stage != lastStage || run->isMysteryStage != lastMystery;
    if (newStage) {
      ++figures.stages;
      figures.highestStage = std::max<long>(figures.highestStage, run->stage);
      if (run->isMysteryStage) ++figures.mysteryStages;
    } else if (run->score < lastScore) {
      // Only the paid retry takes the score back, to what was saved as the stage began.
      ASSERT_EQ(run->score, profile->getScore()) << "the score fell within a stage";
    }
    lastRun = run;
    lastStage = run->stage;
    lastMystery = run->isMysteryStage;
    lastScore = run->score;
  }

  void act() {
    GameRunScene* run = runScene();
    std::vector<MenuItem*> buttons = visibleButtons();
    int roll = std::uniform_int_distribution<int>(0, 99)(random);
    const Size visible = Director::getInstance().getVisibleSize();
    int column = 0, row = 0;
    if (run && !dialogOpen() && roll < 70 && pickGroupCell(run, column, row)) {
      ++figures.groupTaps;
      tapChecked(64.0f * column + 32, 64.0f * row + 32);
    } else if (roll < 80) {
      std::uniform_real_distribution<float> x(-20, visible.width + 20), y(-20, visible.height + 20);
      tapChecked(x(random), y(random));
    } else if (roll < 93) {
      if (dialogOpen() || !run) {
        pressPreferred(buttons);
      } else {
        pressAny(buttons);
      }
    } else if (roll < 96) {
      ++figures.backKeys;
      Director::getInstance().queueKey(KeyCode::Back, true);
      Director::getInstance().queueKey(KeyCode::Back, false);
      frame();
    } else if (roll < 97) {
      ++figures.trips;
      app.applicationDidEnterBackground();
      for (int i = 0; i < 30; ++i) frame();
      app.applicationWillEnterForeground();
    }
    int pause = std::uniform_int_distribution<int>(0, 40)(random);
    for (int i = 0; i < pause && !HasFatalFailure(); ++i) frame();
  }

  std::mt19937 random{static_cast<std::mt19937::result_type>(fromEnvironment("STARFALL_SOAK_SEED", 7))};
  Figures figures;
  ScratchDataDirectory data;
  GameRunScene* lastRun = nullptr;
  std::uint32_t lastStage = 0, lastScore = 0;
  bool lastMystery = false;
};

TEST_F(SoakTest, StagesOfRandomPlayKeepEveryInvariant) {
  const long stages = fromEnvironment("STARFALL_SOAK_STAGES", 150);
  const auto limit = std::chrono::seconds(fromEnvironment("STARFALL_SOAK_SECONDS", 240));
  const auto start = std::chrono::steady_clock::now();
  while (figures.stages < stages && std::chrono::steady_clock::now() - start < limit) {
    act();
    if (HasFatalFailure()) break;
  }
  RecordProperty("stages", static_cast<int>(figures.stages));
  RecordProperty("frames", static_cast<int>(figures.frames));
  RecordProperty("taps", static_cast<int>(figures.taps));
  RecordProperty("presses", static_cast<int>(figures.presses));
  RecordProperty("backKeys", static_cast<int>(figures.backKeys));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("soak: %ld of %ld stages in %.0f s (highest %ld, %ld mystery), %ld frames, %ld taps (%ld on groups), %ld presses, %ld back keys, %ld trips, %ld relaunches\n",
              figures.stages, stages, seconds, figures.highestStage, figures.mysteryStages, figures.frames, figures.taps, figures.groupTaps, figures.presses, figures.backKeys,
              figures.trips, figures.relaunches);
  EXPECT_GE(figures.stages, stages) << "the " << limit.count() << " s limit stopped the run after " << figures.stages
                                    << " of " << stages << " stages";
}

}  // namespace

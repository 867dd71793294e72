// A long session on the desktop host's records: a bot plays the real game
// for virtual hours with the host's audio recorder over the silent engine and
// the host's bridge, as a headless run does. What the dump reports "since the
// previous dump" must be held only until that dump, and not at all when no
// dump will come; otherwise a long session grows by every effect and event.
//
// STARFALL_LONG_SESSION_HOURS sets the virtual hours (default 2).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "desktop/AudioRecorder.h"
#include "desktop/DesktopBridge.h"
#include "desktop/Dump.h"
#include "board/ColorBox.h"
#include "engine/Engine.h"
#include "menu/DialogMaskLayer.h"
#include "stage/GameRunScene.h"
#include "support/ScratchDataDirectory.h"
#include "support/GameTest.h"

using namespace engine;

namespace {

double virtualHours() {
  const char* text = std::getenv("STARFALL_LONG_SESSION_HOURS");
  return text && *text ? std::strtod(text, nullptr) : 2.0;
}

struct Held {
  std::size_t effects = 0, events = 0, toasts = 0;
};

Held takeHeld(desktop::AudioRecorder& recorder) {
  return {recorder.takeEffects().size(), desktop::takeEvents().size(), desktop::takeToasts().size()};
}

class LongSessionTest : public support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Clock::shared().fixWallClock(1767000000);
    AudioEngine::setShared(std::make_unique<NullAudioEngine>());
    silent = dynamic_cast<NullAudioEngine*>(&AudioEngine::shared());
    recorder = &desktop::installAudioRecorder();
    launch();
  }
  void TearDown() override {
    desktop::setDumpsExpected(true);
    AudioEngine::setShared(nullptr);
    Clock::shared().releaseWallClock();
    GameTest::TearDown();
  }

  // Taps a group of the board when the board takes taps, else presses a
  // button that moves the game on (or any button), so that stages are
  // played, won and lost and dialogs come and go.
  void playFor(double seconds) {
    static const char* const preferred[] = {"GuoguanLayer.onQueDing", "BackLayer.leaveGame", "PauseLayer.ctuClick",
                                            "SignIn.sureClick", "GameLoginScene.newGameStart",
                                            "ZPRewardLayer.exitClick", "ZPLayer.exitClick", "MagicShopLayer.exitClick",
                                            "HelpLayer.exitClick"};
    for (double end = now() + seconds; now() < end;) {
      GameRunScene* run = runScene();
      auto buttons = desktop::visibleButtons();
      std::vector<std::pair<int, int>> groupCells;
      for (int r = 0; run && run->touchEnabled && !dialogOpen() && r < 10; ++r) {
        for (int c = 0; c < 10; ++c) {
          ColorBox* star = run->boxGrid[r][c];
          if (star && ((r < 9 && run->boxGrid[r + 1][c] && run->boxGrid[r + 1][c]->getColor() == star->getColor()) ||
                       (c < 9 && run->boxGrid[r][c + 1] && run->boxGrid[r][c + 1]->getColor() == star->getColor()))) {
            groupCells.emplace_back(c, r);
          }
        }
      }
      if (!groupCells.empty()) {
        auto [c, r] = groupCells[std::uniform_int_distribution<std::size_t>(0, groupCells.size() - 1)(random)];
        tap(64.0f * c + 32, 64.0f * r + 32);
      } else if (!buttons.empty()) {
        // The first button of the list that is showing, else (and now and
        // then anyway) any button.
        const desktop::ButtonInfo* chosen = &buttons[std::uniform_int_distribution<std::size_t>(0, buttons.size() - 1)(random)];
        bool anyButton = std::uniform_int_distribution<int>(0, 3)(random) == 0;
        for (const char* name : preferred) {
          auto found = std::find_if(buttons.begin(), buttons.end(), [&](const auto& button) { return button.name == name; });
          if (!anyButton && found != buttons.end()) {
            chosen = &*found;
            break;
          }
        }
        tap(chosen->x + chosen->width / 2, chosen->y + chosen->height / 2);
      }
      step(30);
      if (Director::getInstance().hasEnded()) launch();
    }
  }

  ScratchDataDirectory data;
  NullAudioEngine* silent = nullptr;
  desktop::AudioRecorder* recorder = nullptr;
  std::mt19937 random{20261224};
};

// Between two dumps a minute apart, the records hold that minute's effects
// and no more; the silent engine below holds none.
TEST_F(LongSessionTest, RecordsAreHeldOnlyUntilTheNextDump) {
  const int minutes = static_cast<int>(virtualHours() * 60);
  std::size_t played = 0, largest = 0;
  for (int m = 0; m < minutes; ++m) {
    playFor(60);
    ASSERT_TRUE(silent->effects().empty()) << "the silent engine kept effects at minute " << m;
    Held held = takeHeld(*recorder);
    played += held.effects;
    largest = std::max(largest, held.effects);
  }
  // A minute of play sounds a few hundred effects at most; a record that
  // outlived its dump would show here as the whole session's.
  EXPECT_LT(largest, 2000u);
  EXPECT_GT(played, static_cast<std::size_t>(minutes) * 10) << "the bot hardly played";
}

// With no dump to come (the interactive loop), nothing is held at all.
TEST_F(LongSessionTest, NothingIsHeldWhenNoDumpWillCome) {
  desktop::setDumpsExpected(false);
  playFor(virtualHours() * 3600);
  EXPECT_TRUE(silent->effects().empty());
  desktop::setDumpsExpected(true);
  Held held = takeHeld(*recorder);
  EXPECT_EQ(held.effects, 0u);
  EXPECT_EQ(held.events, 0u);
  EXPECT_EQ(held.toasts, 0u);
  // Once dumps are expected again, records start from then.
  playFor(60);
  EXPECT_GT(recorder->takeEffects().size(), 0u);
}

}  // namespace

// The play loop's two hot spots: the end-of-turn check on a full board (a
// scan of every group), and one frame while the 100 stars of a new board
// drop in (100 moves, the first check and the pop bursts' engine underneath).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "engine/native/NativePlatform.h"
#include "engine/time/Clock.h"
#include "stage/GameRunScene.h"

// No host here: analytics and toasts go nowhere.
extern "C" bool umengEventTrack(char*) { return true; }
extern "C" void toastForGame(char*) {}

namespace {

constexpr float kFrame = 1.0f / 60;

// A store of its own under the temporary folder, never the player's, and the
// desktop's fonts, as the game has in a window.
void useScratchStore() {
  static const bool installed = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "starfall-bench-XXXXXX").string();
    engine::native::installNativePlatform(::mkdtemp(pattern.data()));
    return true;
  }();
  (void)installed;
}

GameRunScene* runningGame() {
  useScratchStore();
  engine::Director& director = engine::Director::getInstance();
  director.reset();
  director.setOpenGLView(engine::GLView::createWithFrameSize("bench", engine::Size(640, 960)));
  engine::Clock::shared().fixWallClock(1700000000);
  engine::Scene* scene = GameRunScene::scene(true);
  director.runWithScene(scene);
  return dynamic_cast<GameRunScene*>(scene->getChildren().front());
}

void BM_EndOfTurnCheckOnAFullBoard(benchmark::State& state) {
  GameRunScene* game = runningGame();
  for (auto _ : state) {
    game->setPrompt(0);
    benchmark::DoNotOptimize(game->promptBoxes.size());
  }
  engine::Director::getInstance().reset();
}
BENCHMARK(BM_EndOfTurnCheckOnAFullBoard)->Unit(benchmark::kMicrosecond);

// The deepest search there is: one group of all hundred stars.
void BM_EndOfTurnCheckOnAOneColourBoard(benchmark::State& state) {
  GameRunScene* game = runningGame();
  for (auto& row : game->boxGrid) {
    for (ColorBox* box : row) box->setColor(3);
  }
  for (auto _ : state) {
    game->setPrompt(0);
    benchmark::DoNotOptimize(game->promptBoxes.size());
  }
  engine::Director::getInstance().reset();
}
BENCHMARK(BM_EndOfTurnCheckOnAOneColourBoard)->Unit(benchmark::kMicrosecond);

// Frames of the drop only: after its last landing (under a second) the stars
// go back to the top and drop again, outside the timing.
void BM_FrameDuringTheDrop(benchmark::State& state) {
  GameRunScene* game = runningGame();
  engine::Director& director = engine::Director::getInstance();
  const float top = director.getVisibleSize().height;
  const int dropFrames = 62;  // the last star lands 0.992 s after the drop starts
  int frame = dropFrames;
  bool dropped = false;
  for (auto _ : state) {
    if (frame == dropFrames) {
      state.PauseTiming();
      if (dropped && game->boxGrid[9][9]->getPositionY() != 9 * GameRunScene::kCellSize) {
        state.SkipWithError("the stars did not land: the frames measured no drop");
        break;
      }
      dropped = true;
      game->unscheduleAllCallbacks();
      for (int row = 0; row < GameRunScene::kBoardSize; ++row) {
        for (int column = 0; column < GameRunScene::kBoardSize; ++column) {
          ColorBox* box = game->boxGrid[row][column];
          box->stopAllActions();
          box->setPosition(GameRunScene::kCellSize * static_cast<float>(column), top);
        }
      }
      game->startNewGame();
      frame = 0;
      state.ResumeTiming();
    }
    director.mainLoop(kFrame);
    ++frame;
  }
  director.reset();
}
BENCHMARK(BM_FrameDuringTheDrop)->Unit(benchmark::kMicrosecond);

}  // namespace

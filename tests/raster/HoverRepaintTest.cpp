// A mouse moving over the board repaints the outline's cells, not the screen:
// the run scene drawn by the rasteriser into a plain buffer, as a window is.

#include <gtest/gtest.h>

#include <vector>

#include "board/HoverOutline.h"
#include "engine/input/Hover.h"
#include "engine/raster/RasterRenderer.h"
#include "stage/RunSceneFixture.h"

namespace run_scene_test {
namespace {

const Picture kGroups = {"1233333121", "2121212121", "1212121212", "2121212121", "1212121212",
                         "2121212144", "1212121444", "3121212444", "3212121444", "3121212144"};

class HoverRepaintTest : public RunSceneTest {
 protected:
  void TearDown() override {
    engine::Hover::shared().setPoint(std::nullopt);
    RunSceneTest::TearDown();
  }
  std::size_t paintedAfter(engine::raster::RasterRenderer& renderer, engine::raster::PixelTarget target) {
    engine::raster::drawDirectorFrame(engine::Director::getInstance(), renderer, target, false);
    return renderer.lastFrameStats().paintedPixels;
  }
};

TEST_F(HoverRepaintTest, MovingThePointerRepaintsOnlyTheOutlinedCells) {
  gameWithBoard(kGroups);
  std::vector<std::uint32_t> pixels(640 * 960);
  engine::raster::PixelTarget target{pixels.data(), 640, 960, 640};
  engine::raster::RasterRenderer renderer;
  engine::raster::drawDirectorFrame(engine::Director::getInstance(), renderer, target, true);
  ASSERT_EQ(paintedAfter(renderer, target), 0u) << "nothing moves on the settled board";

  struct Step {
    const char* what;
    engine::Vec2 point;
    std::size_t mostPixels;  // the cells whose outline appears or goes, and a pixel around them
  };
  const Step steps[] = {
      {"onto the column of three", cellCentre(0, 1), 66 * 194},
      {"within the same group", cellCentre(0, 2), 0},
      {"onto the block of thirteen", cellCentre(9, 2), 66 * 194 + 194 * 322},
      {"onto a single star", cellCentre(1, 8), 194 * 322},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    engine::Hover::shared().setPoint(step.point);
    std::size_t painted = paintedAfter(renderer, target);
    EXPECT_LE(painted, step.mostPixels);
    // A move that changes the outline repaints something: no outline at all
    // would pass the bounds above.
    if (step.mostPixels > 0) {
      EXPECT_GT(painted, 0u);
    }
    EXPECT_LT(painted, 640u * 960 / 8);
  }
}

}  // namespace
}  // namespace run_scene_test

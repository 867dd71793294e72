// The outline of the group under a desktop mouse pointer: which cells it
// takes, when the run scene shows it and that it changes nothing in play.

#include "board/HoverOutline.h"

#include "engine/RecordingRenderer.h"
#include "engine/input/Hover.h"
#include "stage/RunSceneFixture.h"

namespace run_scene_test {
namespace {

// No group anywhere but these: a column of 3s of three at the left, a row of
// five along the top, and a block of thirteen 4s on the right.
const Picture kGroups = {"1233333121", "2121212121", "1212121212", "2121212121", "1212121212",
                         "2121212144", "1212121444", "3121212444", "3212121444", "3121212144"};

TEST(HoverOutlineDrawing, DrawsTheSidesNoOtherOutlinedCellShares) {
  struct Case {
    const char* name;
    std::vector<board::Cell> cells;
    std::size_t bars;
  };
  const Case cases[] = {{"nothing", {}, 0},
                        {"one cell", {{0, 0}}, 4},
                        {"a row of three", {{0, 0}, {1, 0}, {2, 0}}, 8},
                        {"a square of four", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::RefPtr<HoverOutline> outline(HoverOutline::create());
    outline->setCells(c.cells);
    support::RecordingRenderer recorder;
    outline->visit(recorder, engine::Affine(), 255);
    std::size_t quads = 0;
    for (const auto& call : recorder.calls) quads += call.vertices.size() / 4;
    EXPECT_EQ(quads, c.bars);
  }
}

class HoverOutlineSceneTest : public RunSceneTest {
 protected:
  void TearDown() override {
    engine::Hover::shared().setPoint(std::nullopt);
    RunSceneTest::TearDown();
  }
  static std::vector<board::Cell> outlined(GameRunScene* game) {
    for (engine::Node* child : game->getChildren()) {
      if (auto* outline = dynamic_cast<HoverOutline*>(child)) return outline->getCells();
    }
    return {};
  }
  static void pointAt(engine::Vec2 point) { engine::Hover::shared().setPoint(point); }
};

TEST_F(HoverOutlineSceneTest, TheGroupUnderThePointerIsOutlinedWhileTapsAreTaken) {
  GameRunScene* game = gameWithBoard(kGroups);
  pointAt(cellCentre(0, 1));
  EXPECT_EQ(outlined(game), (std::vector<board::Cell>{{0, 0}, {0, 1}, {0, 2}}));
  pointAt(cellCentre(1, 8));
  EXPECT_TRUE(outlined(game).empty()) << "a single star is no move";
  pointAt(cellCentre(9, 2));
  EXPECT_EQ(outlined(game).size(), 13u);
  engine::Hover::shared().setPoint(std::nullopt);
  EXPECT_TRUE(outlined(game).empty()) << "the pointer left the picture";
  pointAt(engine::Vec2(320, 800));
  EXPECT_TRUE(outlined(game).empty()) << "above the board";
}

TEST_F(HoverOutlineSceneTest, ARemovalTakesTheOutlineDownAndTheSettledBoardShowsTheNextGroup) {
  GameRunScene* game = gameWithBoard(kGroups);
  pointAt(cellCentre(0, 1));
  ASSERT_EQ(outlined(game).size(), 3u);
  tapCell(0, 1);
  EXPECT_FALSE(game->touchEnabled);
  EXPECT_TRUE(outlined(game).empty());
  ASSERT_GE(waitFor([&] { return game->touchEnabled; }, 5), 0);
  // The rest of the column fell three cells: under the resting pointer a 2
  // now meets the 2 beside it.
  EXPECT_EQ(outlined(game), (std::vector<board::Cell>{{0, 1}, {1, 1}}));
  pointAt(cellCentre(9, 2));
  EXPECT_EQ(outlined(game).size(), 13u);
}

TEST_F(HoverOutlineSceneTest, HoveringChangesNothingInPlay) {
  GameRunScene* game = gameWithBoard(kGroups);
  pointAt(cellCentre(9, 2));
  EXPECT_EQ(pictureOf(game), kGroups);
  EXPECT_TRUE(game->touchEnabled);
  EXPECT_EQ(game->groupSize, 0);
  EXPECT_TRUE(game->destroyBoxes.empty());
  EXPECT_EQ(game->score, 0u);
}

}  // namespace
}  // namespace run_scene_test

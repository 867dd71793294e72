// The group of a cell: same colour, orthogonally connected, collected depth
// first (above, below, left, right), never reading outside the board.

#include <vector>

#include "board/RunSceneFixture.h"

namespace board_test {
namespace {

struct Cell {
  int column, row;
  bool operator==(const Cell&) const = default;
};

// Where the exact order would be tedious to write out, collected stays empty and the test checks
// the size alone.
struct SearchCase {
  const char* what;
  Picture board;
  Cell start;
  std::vector<Cell> collected;  // in order of collection
};

// The first string is the top row, so row is 9 minus the string's index: "..11......" at index 7
// is row 2, and the 1 above it is cell (2, 3).
const Picture kL = {"..........", "..........", "..........", "..........", "..........",
                    "..........", "..1.......", "..11......", "..........", ".........."};

const SearchCase kCases[] = {
    {"an L of three, above before right", kL, {2, 2}, {{2, 2}, {2, 3}, {3, 2}}},
    {"a lone star", {"1212121212", "2121212121", "1212121212", "2121212121", "1212121212", "2121212121",
                     "1212121212", "2121212121", "1212121212", "2121212121"},
     {4, 4}, {{4, 4}}},
    {"diagonal neighbours stay apart", {"..........", "..........", "..........", "..........", "..........",
                                        "..........", "..........", "...3......", "..3.3.....", ".3........"},
     {2, 1}, {{2, 1}}},
    {"a ring along all four edges",
     {"4444444444", "4111111114", "4111111114", "4111111114", "4111111114", "4111111114", "4111111114", "4111111114",
      "4111111114", "4444444444"},
     {0, 0}, {}},
};

TEST(GroupSearchCases, CollectTheConnectedGroupInDepthFirstOrder) {
  support::TemporaryFolder unused;
  for (const SearchCase& c : kCases) {
    SCOPED_TRACE(c.what);
    GameRunScene* game = GameRunScene::create();
    game->retain();
    setBoard(game, c.board);
    game->getdestroyBox(c.start.column, c.start.row);

    std::vector<Cell> cells;
    for (engine::Vec2 point : game->destroyPoints) cells.push_back({static_cast<int>(point.x), static_cast<int>(point.y)});
    // An empty list marks the ring case: the border of a 10 by 10 board has 4 * 10 - 4 = 36 cells.
    if (c.collected.empty()) {
      EXPECT_EQ(cells.size(), 36u);  // the whole ring
    } else {
      EXPECT_EQ(cells, c.collected);
    }
    EXPECT_EQ(game->groupSize, static_cast<int>(cells.size()));
    // The loop below indexes both lists together, so a difference in length has to end the test
    // here.
    ASSERT_EQ(game->destroyBoxes.size(), cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
      ColorBox* box = game->destroyBoxes.at(i);
      // A point holds column in x and row in y, while boxGrid is indexed row first. Comparing
      // pointers proves that both lists name the same box at the same position.
      EXPECT_EQ(box, game->boxGrid[cells[i].row][cells[i].column]);
      EXPECT_TRUE(box->visited);
    }
    // The search leaves its boxes marked as visited, as checked above; clearing the marks is the
    // job of this separate call.
    game->cleanBox();
    for (ColorBox* box : game->destroyBoxes) EXPECT_FALSE(box->visited);
    game->release();
  }
}

TEST(GroupSearchCases, LeftOverStarsAreTakenBottomRowFirst) {
  GameRunScene* game = GameRunScene::create();
  game->retain();
  setBoard(game, kL);
  // The pointers are taken before the call because getLostBoxes empties the board. The order is
  // row 2 from left to right, then row 3, unlike the depth-first order above.
  ColorBox* expected[] = {game->boxGrid[2][2], game->boxGrid[2][3], game->boxGrid[3][2]};
  EXPECT_EQ(game->getLostBoxes(), 3);
  EXPECT_EQ(game->leftStarCount, 3);
  ASSERT_EQ(game->destroyBoxes.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(game->destroyBoxes.at(static_cast<std::size_t>(i)), expected[i]);
  EXPECT_EQ(pictureOf(game), kEmptyBoard);

  // The second call runs on an empty board and must report 0, so the earlier 3 may not be carried
  // over.
  game->cleanData();
  EXPECT_EQ(game->getLostBoxes(), 0);
  EXPECT_EQ(game->leftStarCount, 0);
  game->release();
}

}  // namespace
}  // namespace board_test

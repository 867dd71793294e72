// The board's rules on ten-line pictures, without a scene or a clock.
//
// Pictures list the top row (9) first, columns 0 to 9 left to right; digits
// are colour codes, '.' an empty cell.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/ChestRules.h"
#include "board/Draws.h"
#include "board/Fill.h"
#include "board/PropRules.h"
#include "board/Scoring.h"

namespace {

using board::Board;
using board::Cell;
using Picture = std::vector<std::string>;

// Ten rows of ten empty cells, the base for cases that need a board without stars.
const Picture kEmpty(10, "..........");

// No group anywhere but these: a column of three 3s at the left, a row of
// five along the top, and a block of thirteen 4s on the right.
const Picture kGroups = {"1233333121", "2121212121", "1212121212", "2121212121", "1212121212",
                         "2121212144", "1212121444", "3121212444", "3212121444", "3121212144"};

// No star has a side neighbour of its own colour, so each of the hundred is a group of one and
// there is no move. The bottom-left cell is a 2.
const Picture kChecker = {"1212121212", "2121212121", "1212121212", "2121212121", "1212121212",
                          "2121212121", "1212121212", "2121212121", "1212121212", "2121212121"};

// Hands a rule exactly the draws a case names, and fails the case if the rule
// asks for more.
class ScriptedDraws final : public board::Draws {
 public:
  explicit ScriptedDraws(std::vector<long> values) : values(std::move(values)) {}
  // Running out is a non-fatal failure, so the rule still needs a number back: 0 is returned
  // instead of reading past the end of the script.
  long next() override {
    if (used == values.size()) {
      ADD_FAILURE() << "the rule drew more than the " << values.size() << " draws scripted";
      return 0;
    }
    return values[used++];
  }
  // Lets a case check the opposite of next()'s failure too: that no scripted draw was left over.
  std::size_t drawsUsed() const { return used; }

 private:
  std::vector<long> values;
  std::size_t used = 0;
};

Board boardOf(const Picture& picture) { return Board::fromPicture(picture); }

// The board is taken by value, so the caller's own stays as it was and has to be assigned from the
// result to change.
Board withPlacements(Board board, const std::vector<board::Placement>& placements) {
  for (const board::Placement& star : placements) board.set(star.cell, star.colour);
  return board;
}

// A whole new board, as the run scene plants and fills it.
Board newBoard(board::Draws& draws) {
  Board board;
  // Each cluster is planned on a board that already holds the ones before it. Placing them all at
  // the end would let two clusters claim the same cell. The fill comes last because it takes
  // whatever is still empty.
  for (int stars : board::kClusterSizes) board = withPlacements(board, board::plantCluster(board, stars, draws));
  return withPlacements(board, board::fillEmptyCells(board, draws));
}

TEST(BoardGroups, TheGroupOfACellIsCollectedDepthFirstAboveBelowLeftRight) {
  struct Case {
    const char* what;
    Picture picture;
    Cell start;
    std::vector<Cell> collected;  // in order of collection
  };
  // The corner of the L is (2, 2), with one star above it at (2, 3) and one to its right at (3,
  // 2).
  const Picture l = {"..........", "..........", "..........", "..........", "..........",
                     "..........", "..1.......", "..11......", "..........", ".........."};
  // A plus sign: every branch of the search shows in the order.
  const Picture plus = {"..........", "..........", "..........", "..........", "..........",
                        "....2.....", "...222....", "....2.....", "..........", ".........."};
  // From the plus's foot (4, 2) only (4, 3) can be reached. That cell then adds its own neighbours
  // above, left and right; the one below is the start and is not collected twice. Cells that are
  // empty or off the board give an empty group rather than an error.
  const Case cases[] = {
      {"an L of three, above before right", l, {2, 2}, {{2, 2}, {2, 3}, {3, 2}}},
      {"a plus from its centre", plus, {4, 3}, {{4, 3}, {4, 4}, {4, 2}, {3, 3}, {5, 3}}},
      {"a plus from its foot", plus, {4, 2}, {{4, 2}, {4, 3}, {4, 4}, {3, 3}, {5, 3}}},
      {"a lone star", kChecker, {4, 4}, {{4, 4}}},
      {"diagonal neighbours stay apart", {"..........", "..........", "..........", "..........", "..........",
                                          "..........", "..........", "...3......", "..3.3.....", ".3........"},
       {2, 1}, {{2, 1}}},
      {"an empty cell is no group", l, {0, 0}, {}},
      {"off the board is no group", l, {-1, 2}, {}},
      {"nor past the top", l, {2, 10}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Vectors compare element by element, so a right group in another order fails.
    EXPECT_EQ(board::groupAt(boardOf(c.picture), c.start), c.collected);
  }

  struct Size {
    Cell start;
    std::size_t size;
  };
  // (1, 8) is a 2 whose diagonal neighbours are 2s: joined by corners only.
  const Size sizes[] = {{{0, 0}, 3}, {{0, 2}, 3}, {{5, 9}, 5}, {{9, 0}, 13}, {{7, 3}, 13}, {{1, 8}, 1}};
  // Only the size is checked here, so the start may be any star of a group: (9, 0) and (7, 3) both
  // lie in the block of thirteen.
  for (const Size& s : sizes) {
    EXPECT_EQ(board::groupAt(boardOf(kGroups), s.start).size(), s.size) << s.start.column << "," << s.start.row;
  }
  const Picture ring = {"4444444444", "4111111114", "4111111114", "4111111114", "4111111114",
                        "4111111114", "4111111114", "4111111114", "4111111114", "4444444444"};
  // The ring has 4 · 10 - 4 = 36 cells and touches all four edges, so a search that stepped off
  // the board or wrapped round to the next row would show here. The 8 · 8 = 64 stars inside form
  // the other group.
  EXPECT_EQ(board::groupAt(boardOf(ring), {0, 0}).size(), 36u) << "a ring along all four edges";
  EXPECT_EQ(board::groupAt(boardOf(ring), {5, 5}).size(), 64u);
}

TEST(BoardGroups, TheHintTakesTheFirstLargestGroupAndAMoveNeedsTwoSideNeighbours) {
  // Two groups of three: the one reached first from the bottom row is taken.
  const Picture twoTies = {"..........", "..........", "..........", "..........", "..........",
                           "..........", "......555.", "..........", "..........", ".222.4...."};
  // The 2s on row 0 and the 5s on row 3 tie at three, so a later group must be strictly larger to
  // replace the one found first.
  EXPECT_EQ(board::largestGroup(boardOf(twoTies)), (std::vector<Cell>{{1, 0}, {2, 0}, {3, 0}}));
  EXPECT_EQ(board::largestGroup(boardOf(kGroups)).size(), 13u);
  // (8, 0) is the first 4 met when reading the bottom row from the left, and the group is
  // collected from there.
  EXPECT_EQ(board::largestGroup(boardOf(kGroups)).front(), (Cell{8, 0})) << "reading order from the bottom";
  // Where nothing can be popped the answer is still one star, the first one read. A caller has to
  // test for a size of at least two, not for an empty result.
  EXPECT_EQ(board::largestGroup(boardOf(kChecker)), (std::vector<Cell>{{0, 0}}));
  EXPECT_TRUE(board::largestGroup(boardOf(kEmpty)).empty());

  struct Case {
    const char* what;
    Picture picture;
    bool move;
  };
  // The two pairs sit in the bottom-right and top-left corners, so a scan that stops one column or
  // row short misses them. The gap and the diagonal show that two stars of a colour must share a
  // side.
  const Case cases[] = {
      {"a checkerboard", kChecker, false},
      {"the empty board", kEmpty, false},
      {"one pair side by side", {"..........", "..........", "..........", "..........", "..........",
                                 "..........", "..........", "..........", "..........", "........33"}, true},
      {"one pair one above the other", {"3.........", "3.........", "..........", "..........", "..........",
                                        "..........", "..........", "..........", "..........", ".........."}, true},
      {"a gap between two of a colour", {"..........", "..........", "..........", "..........", "..........",
                                         "..........", "..........", "..........", "..........", "3.3......."}, false},
      {"diagonal only", {"..........", "..........", "..........", "..........", "..........",
                         "..........", "..........", "..........", "4.........", ".4........"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(board::hasMove(boardOf(c.picture)), c.move) << c.what;
  }

  // The two questions must never disagree: the end of a turn asks one, the
  // rainbow the other.
  for (long seed = 1; seed <= 300; ++seed) {
    // Seeding makes the game's own draws repeatable, so a failing seed named in the message can be
    // run again.
    srand48(seed);
    Board board = newBoard(board::gameDraws());
    // Plays the board by taking the largest group each time. The cap of forty bounds the loop even
    // if a removal took nothing away.
    for (int removal = 0; removal < 40 && board::hasMove(board); ++removal) {
      ASSERT_GE(board::largestGroup(board).size(), 2u);
      // The fall has to be applied before the columns are closed: a column counts as empty only
      // once its removed stars are gone from the board.
      board.apply(board::fallAfterRemoving(board, board::largestGroup(board)));
      board.apply(board::closeEmptyColumns(board, board::kSize).moves);
    }
    // Also catches a game cut short by the cap, since a move would then still be open and the
    // largest group would have two stars or more.
    EXPECT_LT(board::largestGroup(board).size(), 2u) << "seed " << seed;
  }
}

TEST(BoardRemoval, StarsAboveFallIntoTheGapsAndEmptyColumnsCloseFromTheRight) {
  struct Case {
    const char* what;
    Picture before;
    std::vector<Cell> removed;
    Picture fallen;
    int columnsLeft;
    Picture closed;
  };
  // In the first case the 2 and the 3 fall three rows, then their column, the only one left, moves
  // from 2 to 0. In the second, "1.2...2..7" closes gaps of one, three and two columns, among them
  // column 1, which was empty before the removal. In the third no star moves, yet the column count
  // still drops from 10 to 8.
  const Case cases[] = {
      {"a column of three under two",
       {"..........", "..........", "..........", "..........", "..........",
        "..3.......", "..2.......", "..1.......", "..1.......", "..1......."},
       {{2, 0}, {2, 1}, {2, 2}},
       {"..........", "..........", "..........", "..........", "..........",
        "..........", "..........", "..........", "..3.......", "..2......."},
       1,
       {"..........", "..........", "..........", "..........", "..........",
        "..........", "..........", "..........", "3.........", "2........."}},
      {"two adjacent columns emptied close together",
       {"..........", "..........", "..........", "..........", "..........",
        "..........", "..........", "..........", "...55.....", "1.255.2..7"},
       {{3, 0}, {4, 0}, {3, 1}, {4, 1}},
       {"..........", "..........", "..........", "..........", "..........",
        "..........", "..........", "..........", "..........", "1.2...2..7"},
       4,
       {"..........", "..........", "..........", "..........", "..........",
        "..........", "..........", "..........", "..........", "1227......"}},
      {"the right-most column emptied",
       {"..........", "..........", "..........", "..........", "..........",
        "..........", "..........", "..........", "..........", "1111111122"},
       {{8, 0}, {9, 0}},
       {"..........", "..........", "..........", "..........", "..........",
        "..........", "..........", "..........", "..........", "11111111.."},
       8,
       {"..........", "..........", "..........", "..........", "..........",
        "..........", "..........", "..........", "..........", "11111111.."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board = boardOf(c.before);
    board.apply(board::fallAfterRemoving(board, c.removed));
    EXPECT_EQ(board.picture(), c.fallen);

    // Gaps are counted from the set of removed cells, so giving the top one first must not change
    // how far a star falls.
    std::vector<Cell> reversed(c.removed.rbegin(), c.removed.rend());
    Board again = boardOf(c.before);
    again.apply(board::fallAfterRemoving(again, reversed));
    EXPECT_EQ(again, board) << "the order the cells are given in does not matter";

    // Worked out from the fallen board, not from the one before the removal, where the emptied
    // columns still hold stars.
    board::ColumnClosing closing = board::closeEmptyColumns(board, board::kSize);
    board.apply(closing.moves);
    EXPECT_EQ(board.picture(), c.closed);
    EXPECT_EQ(closing.columnCount, c.columnsLeft);
  }
}

TEST(BoardRemoval, ARearrangementNamesEveryStarThatStaysAndMovesAnyGridAlike) {
  const Board before = boardOf({"..........", "..........", "..........", "..........", "..........",
                                "..........", "..........", "..........", "4.........", "12.3......"});
  // Each entry is a from and a to cell. The 4 drops from (0, 1) to (0, 0), while the 2 and the 3
  // are listed with the same cell twice. The removed star is the one without an entry.
  board::Rearrangement fall = board::fallAfterRemoving(before, {{0, 0}});
  EXPECT_EQ(fall, (board::Rearrangement{{{0, 1}, {0, 0}}, {{1, 0}, {1, 0}}, {{3, 0}, {3, 0}}}));

  // The run scene moves its stars with the same moves: names stand in for them.
  using Names = std::array<std::array<const char*, board::kSize>, board::kSize>;
  // The grid compares these pointers by address, so the final check follows the very same objects,
  // as it would with the scene's stars.
  const char* const gone = "gone";
  const char* const four = "four";
  const char* const two = "two";
  const char* const three = "three";
  // The grid is indexed row first, whereas a Cell is written column first: names[1][0] is the cell
  // (0, 1). The cells left unset are null, standing for empty ones.
  Names names{};
  names[0][0] = gone;
  names[1][0] = four;
  names[0][1] = two;
  names[0][3] = three;
  Board fallen = before;
  fallen.apply(fall);
  // Only the first four columns are counted. Column 2 is the empty one among them, so the 3 moves
  // from column 3 to column 2 and three columns remain.
  board::ColumnClosing closing = board::closeEmptyColumns(fallen, 4);
  EXPECT_EQ(closing.columnCount, 3);
  fallen.apply(closing.moves);
  EXPECT_EQ(fallen.picture().back(), "423.......");

  // Same order as on the board: the closing moves name cells as they are after the fall, so
  // applying them first would pick up the wrong stars.
  board::rearrange(names, fall);
  board::rearrange(names, closing.moves);
  // Cells that were moved out of, such as (0, 1) and (3, 0), must be null again and not keep a
  // second copy.
  Names expected{};
  expected[0][0] = four;
  expected[0][1] = two;
  expected[0][2] = three;
  EXPECT_EQ(names, expected);

  board::ColumnClosing nothingLeft = board::closeEmptyColumns(boardOf(kEmpty), 3);
  EXPECT_TRUE(nothingLeft.moves.empty());
  EXPECT_EQ(nothingLeft.columnCount, 0) << "every counted column was empty";
}

TEST(BoardRemoval, BombBlocksAndTheSweepTakeCellsBottomRowFirst) {
  const Picture holes = {"..........", "..........", "..........", "..........", "..........",
                         "..........", "..........", "123.......", "4.6.......", "789......."};
  // The centre itself has no star and is left out, so eight of the nine cells come back. Colour
  // plays no part: the digits 6 to 9 are taken as well.
  EXPECT_EQ(board::bombBlock(boardOf(holes), {1, 1}),
            (std::vector<Cell>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}))
      << "an empty centre still takes its block";
  // At a corner the block is cut to the board: four cells here, of which (1, 1) is empty, so three
  // are taken.
  EXPECT_EQ(board::bombBlock(boardOf(holes), {0, 0}), (std::vector<Cell>{{0, 0}, {1, 0}, {0, 1}})) << "a corner";
  EXPECT_EQ(board::bombBlock(boardOf(kGroups), {9, 9}), (std::vector<Cell>{{8, 8}, {9, 8}, {8, 9}, {9, 9}}));
  // The same list as the block above, because the picture has no stars outside it.
  EXPECT_EQ(board::starsLeft(boardOf(holes)),
            (std::vector<Cell>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}));
  EXPECT_TRUE(board::starsLeft(boardOf(kEmpty)).empty());
}

TEST(BoardFill, ClustersGrowFromTheirDrawsAndTheRestIsFilledInReadingOrder) {
  // Draw by draw: away from the sides (even), column 3 + 2 = 5, row 4; colour
  // 2 + 1 = 3; then twice a star of the cluster (mod its size) and a step
  // (0 right, 1 left, 2 up, 3 down).
  ScriptedDraws draws({0, 3, 4, 2, 0, 0, 1, 2});
  // The first pick is 0 mod 1, the star (5, 4), and step 0 goes right to (6, 4). The second is 1
  // mod 2, the star (6, 4), and step 2 goes up to (6, 5).
  EXPECT_EQ(board::plantCluster(boardOf(kEmpty), 3, draws),
            (std::vector<board::Placement>{{{5, 4}, 3}, {{6, 4}, 3}, {{6, 5}, 3}}));
  EXPECT_EQ(draws.drawsUsed(), 8u);

  // A step onto a star already there, or off the board, is drawn again.
  ScriptedDraws repeats({1, 0, 3, 4, 0, 1, 0, 0});
  // The odd first draw starts at a side, here (0, 5), in colour 4 + 1 = 5. Step 1 to the left
  // would leave the board, so both the star and the step are drawn again: 0 and 0 lead right to
  // (1, 5).
  EXPECT_EQ(board::plantCluster(boardOf(kEmpty), 2, repeats),
            (std::vector<board::Placement>{{{0, 5}, 5}, {{1, 5}, 5}}));

  const Picture walled = {"1111111111", "1111111111", "1111111111", "11111.1111", "11111..111",
                          "1111111111", "1111111111", "1111111111", "1111111111", "11.1111111"};
  // Starts in the walled-in cell (2, 0): its second star starts a cluster of
  // its own, with its own colour, drawing nothing for the check.
  ScriptedDraws walledIn({0, 0, 0, 4, 0, 3, 5, 1});
  // Four draws go to each start: 0, 0, 0, 4 give (2, 0) in colour 5, and 0, 3, 5, 1 give (5, 5) in
  // colour 2. A walled-in cluster can therefore hold more than one colour.
  EXPECT_EQ(board::plantCluster(boardOf(walled), 2, walledIn),
            (std::vector<board::Placement>{{{2, 0}, 5}, {{5, 5}, 2}}));
  EXPECT_EQ(walledIn.drawsUsed(), 8u);

  Board almostFull = boardOf(walled);
  ScriptedDraws colours({0, 1, 2, 3});
  // One draw per empty cell, colour being the draw plus one. Row 0 is read first, then row 5 from
  // the left, then row 6.
  std::vector<board::Placement> filled = board::fillEmptyCells(almostFull, colours);
  EXPECT_EQ(filled, (std::vector<board::Placement>{{{2, 0}, 1}, {{5, 5}, 2}, {{6, 5}, 3}, {{5, 6}, 4}}));
  // fillEmptyCells only returned its placements, so the board still has four empty cells. The
  // script is used up by now, which means the refusal must come before a single draw.
  EXPECT_TRUE(board::plantCluster(almostFull, 5, colours).empty()) << "no room for five";
}

TEST(BoardFill, EveryNewBoardIsFullWithItsThreeClustersAndTheSameDrawsGiveTheSameBoard) {
  for (long seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    srand48(seed);
    Board board;
    for (int stars : board::kClusterSizes) {
      std::vector<board::Placement> cluster = board::plantCluster(board, stars, board::gameDraws());
      // Has to stop the test on failure, because the colour check below reads the cluster's first
      // star.
      ASSERT_EQ(cluster.size(), static_cast<std::size_t>(stars));
      board = withPlacements(board, cluster);
      for (const board::Placement& star : cluster) EXPECT_EQ(star.colour, cluster.front().colour);
    }
    board = withPlacements(board, board::fillEmptyCells(board, board::gameDraws()));
    // 10 · 10 cells, so a full board has no gap left.
    EXPECT_EQ(board.starCount(), 100);
    for (Cell cell : board::starsLeft(board)) EXPECT_TRUE(board::isStarColour(board.at(cell)));

    // The same seed through the helper must lead to the same board, which holds only while both
    // take their draws in the same order: three clusters, then the fill.
    srand48(seed);
    EXPECT_EQ(newBoard(board::gameDraws()), board);
  }
}

TEST(BoardProps, TheBrushNeverKeepsTheColourNorPaintsYellowAndTheRainbowKeepsEveryCount) {
  for (int current = 1; current <= 5; ++current) {
    // A first draw of 0 to 3 stands for colours 1 to 4. With current 4, the draw 3 hits the
    // current colour, and the second draw, 4, must still land in 1 to 3. With current 5 no draw
    // can match, so one is enough.
    for (long first = 0; first < 4; ++first) {
      ScriptedDraws draws({first, first + 1});
      int painted = board::brushColour(current, draws);
      EXPECT_NE(painted, current);
      EXPECT_GE(painted, 1);
      EXPECT_LE(painted, 4);
      EXPECT_EQ(draws.drawsUsed(), first + 1 == current ? 2u : 1u) << "only the current colour is drawn again";
    }
  }

  // Codes outside the star colours (7) keep their cells and draw nothing.
  const Board before = boardOf({"..........", "..........", "..........", "..........", "..........",
                                "..........", "..........", "..........", "7..2......", "1.13......"});
  // Four stars: 1, 1, 3 on the bottom row, 2 above; a draw is a colour (mod 5,
  // plus one) while any of it is left: 2, 1, 5 (none: again) 3, and 1.
  ScriptedDraws draws({1, 0, 4, 2, 0});
  // Read from the bottom row, (0, 0) becomes 2, (2, 0) becomes 1, (3, 0) becomes 3 and (3, 1)
  // becomes 1. The fifth draw is the one spent on the colour that had run out.
  Board after = board::shuffledColours(before, draws);
  EXPECT_EQ(after.picture(), (std::vector<std::string>{"..........", "..........", "..........", "..........",
                                                       "..........", "..........", "..........", "..........",
                                                       "7..1......", "2.13......"}));
  EXPECT_EQ(draws.drawsUsed(), 5u);

  for (long seed = 1; seed <= 50; ++seed) {
    srand48(seed);
    Board board = newBoard(board::gameDraws());
    Board shuffled = board::shuffledColours(board, board::gameDraws());
    // Only the number of stars of each colour is compared, since where they end up depends on the
    // draws.
    std::map<int, int> countBefore, countAfter;
    for (Cell cell : board::starsLeft(board)) ++countBefore[board.at(cell)];
    for (Cell cell : board::starsLeft(shuffled)) ++countAfter[shuffled.at(cell)];
    EXPECT_EQ(countAfter, countBefore) << "seed " << seed;
  }
  EXPECT_TRUE(board::canPay(1, 0, board::kBombPrice)) << "an owned piece needs no diamonds";
  // 15 diamonds are just enough and 14 are not, which pins the price from both sides.
  EXPECT_TRUE(board::canPay(0, 15, board::kRainbowPrice));
  EXPECT_FALSE(board::canPay(0, 14, board::kRainbowPrice));
}

TEST(BoardChest, TheChanceGrowsWithTheGroupAndTheDrawPicksTheReward) {
  // Indexed by group size: nothing up to six stars, 30 for seven, 40 from eight on.
  const int chances[] = {0, 0, 0, 0, 0, 0, 0, 30, 40, 40, 40};
  for (int stars = 0; stars <= 10; ++stars) EXPECT_EQ(board::chestChance(stars), chances[stars]) << stars;
  // The chance stays level for a group as large as the whole board.
  EXPECT_EQ(board::chestChance(100), 40);

  struct Case {
    long draw;
    board::Prize prize;
    int amount;
  };
  // Both ends of each band are tested: 50 to 99 one diamond, 30 to 49 two, 15 to 29 three, 5 to 14
  // points, 0 to 4 a prop. A larger draw is first reduced mod 100, so 1234 counts as 34 and gives
  // two diamonds.
  const Case cases[] = {{99, board::Prize::Diamonds, 1}, {50, board::Prize::Diamonds, 1},
                        {49, board::Prize::Diamonds, 2}, {30, board::Prize::Diamonds, 2},
                        {29, board::Prize::Diamonds, 3}, {15, board::Prize::Diamonds, 3},
                        {14, board::Prize::Points, 500}, {5, board::Prize::Points, 500},
                        {4, board::Prize::Prop, 1},      {0, board::Prize::Prop, 1},
                        {1234, board::Prize::Diamonds, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(board::chestReward(c.draw).prize, c.prize) << c.draw;
    EXPECT_EQ(board::chestReward(c.draw).amount, c.amount) << c.draw;
  }
  // Tips are C strings, so their text has to be compared; plain equality would compare addresses.
  EXPECT_STREQ(board::chestReward(60).tip, "1颗星钻!");
  EXPECT_STREQ(board::chestReward(10).tip, "500分!");
  // The draw is taken mod 3: 0 is the paint, 4 becomes 1 for the rainbow, and 2 and 5 both give
  // the bomb.
  EXPECT_EQ(board::propReward(0).kind, board::PropKind::Paint);
  EXPECT_EQ(board::propReward(4).kind, board::PropKind::Rainbow);
  EXPECT_EQ(board::propReward(2).kind, board::PropKind::Bomb);
  EXPECT_STREQ(board::propReward(5).tip, "魔法炸弹!");
}

TEST(BoardScoring, AGroupOfNScoresFiveNSquaredAndFewStarsLeftEarnTheEndBonus) {
  for (long n = 1; n <= 100; ++n) {
    long total = 0;
    // Points are given star by star, and the sum fixes each share at 10k - 5: three stars bring 5
    // + 15 + 25 = 45 = 5 · 3 · 3.
    for (long k = 1; k <= n; ++k) total += board::popPoints(k);
    EXPECT_EQ(total, 5 * n * n);
  }

  struct Case {
    std::uint32_t stage;
    int threshold;
    int left;
    long bonus;  // -1: no bonus at all
  };
  // The threshold steps up between stages 2 and 3, 7 and 8, 12 and 13. Exactly the threshold left
  // still counts as a bonus, worth 0, while one star more gives -1, so a caller must not treat the
  // two alike.
  const Case cases[] = {
      {1, 10, 0, 550},  {2, 10, 10, 0},  {3, 11, 5, 390}, {7, 11, 12, -1}, {8, 12, 12, 0},
      {12, 12, 0, 1320}, {13, 13, 13, 0}, {20, 14, 14, 0}, {20, 14, 15, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    EXPECT_EQ(board::bonusThreshold(c.stage), c.threshold);
    EXPECT_EQ(board::endBonus(c.stage, c.left), c.bonus) << c.left << " left";
  }
}

}  // namespace

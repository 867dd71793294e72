#pragma once
// The board's rules on plain data: a grid of colour codes, the searches a
// turn asks for and the rearrangements it makes. Nothing here knows of
// sprites, the scene or the clock; the run scene asks, then animates what it
// is answered, so every rule can be tried on a ten-line picture of a board.
//
// - Cells are (column, row), both 0 to 9, (0, 0) at the bottom left.
// - Colour codes: 1 to 5 are the star colours, 0 an empty cell. Any other code
//   is held as it is (a star without a picture); the searches treat it like
//   any colour.

#include <array>
#include <compare>
#include <string>
#include <vector>

namespace board {

constexpr int kSize = 10;

struct Cell {
  int column = 0;
  int row = 0;
  auto operator<=>(const Cell&) const = default;
};

constexpr bool onBoard(Cell cell) {
  return cell.column >= 0 && cell.column < kSize && cell.row >= 0 && cell.row < kSize;
}

constexpr bool isStarColour(int colour) { return colour >= 1 && colour <= 5; }

// Where a star that stays on the board goes; a star that no move names is gone.
struct Move {
  Cell from;
  Cell to;
  auto operator<=>(const Move&) const = default;
};
using Rearrangement = std::vector<Move>;

// Applies a rearrangement to any grid indexed [row][column] whose empty cell
// is T{}: the colours of a Board, or the stars of the run scene.
template <class Grid>
void rearrange(Grid& grid, const Rearrangement& moves) {
  const Grid before = grid;
  for (auto& row : grid) row.fill({});
  for (const Move& move : moves) grid[move.to.row][move.to.column] = before[move.from.row][move.from.column];
}

class Board {
 public:
  using Colours = std::array<std::array<int, kSize>, kSize>;  // [row][column]

  Board() = default;
  explicit Board(const Colours& colours) : colours(colours) {}
  // Ten lines, the top row (9) first, columns 0 to 9 left to right: a digit is
  // a colour code, anything else an empty cell. Missing lines or characters
  // are empty cells.
  static Board fromPicture(const std::vector<std::string>& lines);
  std::vector<std::string> picture() const;

  // 0 for an empty cell and for any cell off the board.
  int at(Cell cell) const { return onBoard(cell) ? colours[cell.row][cell.column] : 0; }
  bool holdsStar(Cell cell) const { return at(cell) != 0; }
  void set(Cell cell, int colour) {
    if (onBoard(cell)) colours[cell.row][cell.column] = colour;
  }
  int starCount() const;
  void apply(const Rearrangement& moves) { rearrange(colours, moves); }

  bool operator==(const Board&) const = default;

 private:
  Colours colours{};
};

// The stars of one colour connected to `start` through their sides, start
// first, depth first: at each star the branch above is followed to its end
// before the one below, then left, then right (the order in which a group
// lights up and pops). Empty when the cell holds no star.
std::vector<Cell> groupAt(const Board& board, Cell start);

// The first largest group in reading order from the bottom row up, left to
// right within a row (the idle hint's pick), as groupAt gives it; empty for
// an empty board.
std::vector<Cell> largestGroup(const Board& board);

// Whether some tap can still remove a group: two side neighbours share a colour.
bool hasMove(const Board& board);

// The cells of the 3 x 3 block around `centre` that hold stars, any colour,
// row by row from the one below and left to right: what a bomb takes.
std::vector<Cell> bombBlock(const Board& board, Cell centre);

// Every star, bottom row first and left to right: what the end of a stage
// sweeps away.
std::vector<Cell> starsLeft(const Board& board);

// The removal of `removed` (cells holding stars, none twice): the stars above
// each removed cell drop down their column to close the gap.
Rearrangement fallAfterRemoving(const Board& board, const std::vector<Cell>& removed);

// Empty columns close up: every column of the first `columnCount` whose bottom
// cell is empty is taken out, the columns right of it moving one to the left.
// Columns from `columnCount` on are empty already.
struct ColumnClosing {
  Rearrangement moves;
  int columnCount = kSize;  // columns still holding stars
};
ColumnClosing closeEmptyColumns(const Board& board, int columnCount);

}  // namespace board

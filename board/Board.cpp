/*
 * Works out what a turn does to a board without changing it: which stars form a group, whether a
 * move remains, what a bomb covers, and where stars go when cells empty or columns close. Groups
 * come from a recursive search over a shared grid of seen cells. Rearrangements shift a grid of
 * origins rather than colours, then read off a from-to pair for each star left. Row 0 is the
 * bottom.
 */
#include "board/Board.h"

#include <algorithm>
#include <optional>

namespace board {

namespace {

using Seen = std::array<std::array<bool, kSize>, kSize>;

// Each step in the order the search follows: above, below, left, right.
constexpr Cell kSteps[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};

// A group has at most 100 stars, so the recursion is at most 100 deep.
void collect(const Board& board, Cell cell, int colour, Seen& seen, std::vector<Cell>& group) {
  // Marked before looking around, or two neighbours of one colour would call each other without
  // end.
  seen[cell.row][cell.column] = true;
  group.push_back(cell);
  for (Cell step : kSteps) {
    Cell next{cell.column + step.column, cell.row + step.row};
    if (!onBoard(next) || seen[next.row][next.column] || !board.holdsStar(next)) continue;
    if (board.at(next) == colour) collect(board, next, colour, seen, group);
  }
}

// Where each star came from, while a rearrangement is worked out on the grid
// itself, step by step as the turn describes it.
using Origins = std::array<std::array<std::optional<Cell>, kSize>, kSize>;

Origins originsOf(const Board& board) {
  Origins origins;
  for (int row = 0; row < kSize; ++row) {
    for (int column = 0; column < kSize; ++column) {
      if (board.holdsStar({column, row})) origins[row][column] = Cell{column, row};
    }
  }
  return origins;
}

Rearrangement movesFrom(const Origins& origins) {
  Rearrangement moves;
  for (int row = 0; row < kSize; ++row) {
    for (int column = 0; column < kSize; ++column) {
      // Stars that stay put are listed too, with equal ends; the list runs from the bottom row up.
      if (origins[row][column]) moves.push_back({*origins[row][column], {column, row}});
    }
  }
  return moves;
}

}  // namespace

Board Board::fromPicture(const std::vector<std::string>& lines) {
  Board board;
  for (int line = 0; line < kSize && line < static_cast<int>(lines.size()); ++line) {
    const std::string& text = lines[static_cast<std::size_t>(line)];
    for (int column = 0; column < kSize && column < static_cast<int>(text.size()); ++column) {
      char code = text[static_cast<std::size_t>(column)];
      if (code >= '0' && code <= '9') board.set({column, kSize - 1 - line}, code - '0');
    }
  }
  return board;
}

std::vector<std::string> Board::picture() const {
  std::vector<std::string> lines;
  for (int row = kSize - 1; row >= 0; --row) {
    std::string line;
    for (int colour : colours[row]) line += colour == 0 ? '.' : colour >= 0 && colour <= 9 ? static_cast<char>('0' + colour) : '?';
    lines.push_back(line);
  }
  return lines;
}

int Board::starCount() const {
  int count = 0;
  for (const auto& row : colours) count += static_cast<int>(std::count_if(row.begin(), row.end(), [](int c) { return c != 0; }));
  return count;
}

std::vector<Cell> groupAt(const Board& board, Cell start) {
  std::vector<Cell> group;
  if (!board.holdsStar(start)) return group;
  Seen seen{};
  collect(board, start, board.at(start), seen, group);
  return group;
}

std::vector<Cell> largestGroup(const Board& board) {
  std::vector<Cell> largest;
  Seen seen{};
  for (int row = 0; row < kSize; ++row) {
    for (int column = 0; column < kSize; ++column) {
      Cell cell{column, row};
      if (!board.holdsStar(cell) || seen[row][column]) continue;
      std::vector<Cell> group;
      collect(board, cell, board.at(cell), seen, group);
      // Strictly greater, so of equal groups the first one met wins: the scan runs from the bottom
      // row up, left to right.
      if (group.size() > largest.size()) largest = std::move(group);
    }
  }
  return largest;
}

bool hasMove(const Board& board) {
  for (int row = 0; row < kSize; ++row) {
    for (int column = 0; column < kSize; ++column) {
      Cell cell{column, row};
      if (!board.holdsStar(cell)) continue;
      // Right and up are enough: a pair to the left or below was already tested from its other
      // cell.
      for (Cell neighbour : {Cell{column + 1, row}, Cell{column, row + 1}}) {
        if (board.holdsStar(neighbour) && board.at(neighbour) == board.at(cell)) return true;
      }
    }
  }
  return false;
}

std::vector<Cell> bombBlock(const Board& board, Cell centre) {
  std::vector<Cell> block;
  for (int dr = -1; dr <= 1; ++dr) {
    for (int dc = -1; dc <= 1; ++dc) {
      Cell cell{centre.column + dc, centre.row + dr};
      // A bomb in the corner 0, 0 covers at most 4 cells; the centre need not hold a star itself.
      if (board.holdsStar(cell)) block.push_back(cell);
    }
  }
  return block;
}

std::vector<Cell> starsLeft(const Board& board) {
  std::vector<Cell> stars;
  for (int row = 0; row < kSize; ++row) {
    for (int column = 0; column < kSize; ++column) {
      if (board.holdsStar({column, row})) stars.push_back({column, row});
    }
  }
  return stars;
}

Rearrangement fallAfterRemoving(const Board& board, const std::vector<Cell>& removed) {
  Origins origins = originsOf(board);
  // Highest cells first, so that shifting a column down keeps the rows of the
  // cells still to come valid.
  std::vector<Cell> order = removed;
  // With rows 2 and 3 of a column removed, taking 3 first brings row 4's star down to row 2.
  // Taking 2 first would keep row 3's star and lose row 4's. Cells must be distinct: one listed
  // twice shifts its column twice.
  std::stable_sort(order.begin(), order.end(), [](Cell a, Cell b) { return a.row > b.row; });
  for (Cell cell : order) {
    if (!onBoard(cell)) continue;
    for (int row = cell.row; row < kSize - 1; ++row) origins[row][cell.column] = origins[row + 1][cell.column];
    origins[kSize - 1][cell.column].reset();
  }
  return movesFrom(origins);
}

ColumnClosing closeEmptyColumns(const Board& board, int columnCount) {
  Origins origins = originsOf(board);
  ColumnClosing closing;
  closing.columnCount = std::clamp(columnCount, 0, kSize);
  // From the right, so that the columns still to be looked at keep their
  // indices; from the left, the second of two empty neighbours would slip by.
  for (int column = closing.columnCount - 1; column >= 0; --column) {
    // The bottom cell alone decides, which is enough only once the stars have fallen, so the board
    // passed in must already be settled.
    if (origins[0][column]) continue;
    for (auto& row : origins) {
      for (int k = column; k < kSize - 1; ++k) row[k] = row[k + 1];
      row[kSize - 1].reset();
    }
    // With only columns 3 and 4 of 10 empty, 4 closes first, then 3: column 5's stars end in
    // column 3 and columnCount is 8.
    --closing.columnCount;
  }
  closing.moves = movesFrom(origins);
  return closing;
}

}  // namespace board

/*
 * Both rules repeat a draw until it fits, so the number of draws used varies.
 */
#include "board/PropRules.h"

namespace board {

int brushColour(int current, Draws& draws) {
  int colour = 0;
  // With current 3, a draw of 6 gives 3 and is repeated; 7 gives 4.
  do {
    colour = static_cast<int>(draws.next() % 4) + 1;
  } while (colour == current);
  return colour;
}

Board shuffledColours(const Board& board, Draws& draws) {
  int left[6] = {};
  for (Cell cell : starsLeft(board)) {
    if (isStarColour(board.at(cell))) ++left[board.at(cell)];
  }
  Board shuffled = board;
  for (Cell cell : starsLeft(board)) {
    if (!isStarColour(board.at(cell))) continue;
    int colour = 0;
    // The counts sum to the stars still to be coloured, so some colour is always available.
    do {
      colour = static_cast<int>(draws.next() % 5) + 1;
    } while (left[colour] <= 0);
    --left[colour];
    shuffled.set(cell, colour);
  }
  return shuffled;
}

}  // namespace board

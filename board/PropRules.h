#pragma once
// What the three props do to the board, and what each costs. Paying and the
// owned pieces are the profile's business (the run scene's); these are the
// rules alone.

#include "board/Board.h"
#include "board/Draws.h"

namespace board {

// Prices in diamonds, paid only when no piece of the prop is owned.
constexpr int kBombPrice = 10;
constexpr int kPaintPrice = 10;
constexpr int kRainbowPrice = 15;

// Whether a prop can be used: a piece owned, or diamonds enough for its price.
constexpr bool canPay(int owned, int diamonds, int price) { return owned > 0 || diamonds >= price; }

// The brush's new colour for a star of colour `current`: 1 to 4, never the
// current one (the brush never paints yellow; a yellow star may take any of
// the four).
int brushColour(int current, Draws& draws);

// The rainbow: every star takes a colour drawn from the board's own, so each
// colour keeps its count; cells are dealt bottom row first, left to right.
// Codes outside the star colours stay as they are.
Board shuffledColours(const Board& board, Draws& draws);

}  // namespace board

#pragma once
// Where the board's rules take their random numbers from. The game plays
// with the C library's 48-bit generator, which a board fill reseeds from the
// wall clock and every other draw of the game shares, so the order of draws
// is part of the rules: a fixed clock replays a whole game. Tests hand a
// rule the draws they want it to see.

namespace board {

class Draws {
 public:
  virtual ~Draws() = default;
  // The next draw, 0 to 2^31 - 1.
  virtual long next() = 0;
};

// The game's generator (lrand48).
Draws& gameDraws();

}  // namespace board

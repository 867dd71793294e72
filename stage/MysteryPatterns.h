#pragma once
// The three fixed boards of the mystery stage.

namespace MysteryPatterns {

constexpr int kCount = 3;
// Colour code (1..5) of cell (column, row) of pattern p; row 0 is the bottom.
int colourAt(int pattern, int column, int row);

}  // namespace MysteryPatterns

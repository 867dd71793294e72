#pragma once
// Points of a removal and the bonus for the stars left at the end of a stage.

#include <cstdint>

namespace board {

// The k-th star of a group to pop (k from 1) earns 10k - 5, so a whole group
// of n earns 5n².
constexpr long popPoints(long k) { return k * 10 - 5; }

// Stars that may be left for an end bonus: ⌊10 + stage/5⌋, one more when
// stage mod 5 is 3 or 4.
int bonusThreshold(std::uint32_t stage);
// (threshold − left) × (5·stage + 50), or -1 when more stars than the
// threshold are left (no bonus is given at all then).
long endBonus(std::uint32_t stage, int leftStars);

}  // namespace board

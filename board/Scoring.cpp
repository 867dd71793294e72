/*
 * Works out the end-of-stage bonus from the stage number and the stars left.
 */
#include "board/Scoring.h"

namespace board {

int bonusThreshold(std::uint32_t stage) {
  int threshold = static_cast<int>(stage * 0.2 + 10.0);
  // Stage 3 gives 10.6, cut to 10, then 11.
  if (stage % 5 == 3 || stage % 5 == 4) ++threshold;
  return threshold;
}

long endBonus(std::uint32_t stage, int leftStars) {
  int threshold = bonusThreshold(stage);
  if (leftStars > threshold) return -1;
  return static_cast<long>(threshold - leftStars) * (5L * stage + 50);
}

}  // namespace board

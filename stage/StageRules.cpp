/*
 * Pure functions of the stage number, score and target: they keep no state, so they can be called
 * in any order.
 */
#include "stage/StageRules.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace StageRules {

std::uint32_t targetIncrease(std::uint32_t newStage) {
  // The cast drops the fraction and the integer division drops the units: stage 2 gives 707.1,
  // 707, 700, so 1700 in all.
  auto step = static_cast<std::uint32_t>(500 * std::pow(static_cast<double>(newStage), 0.5));
  return 1000 + step / 10 * 10;
}

int rating(std::uint32_t score, std::uint32_t target) {
  double total = score;
  // Highest band first. Against a target of 1500, a score of 1900 misses 1950 but passes 1800 and
  // rates 2; a score below the target still rates 1.
  if (total >= 1.3 * static_cast<double>(target)) return 3;
  if (total >= 1.2 * static_cast<double>(target)) return 2;
  return 1;
}

bool grantsMysteryStage(std::uint32_t stage) {
  constexpr std::array<std::uint32_t, 7> kStages{2, 5, 9, 14, 20, 26, 33};
  return std::find(kStages.begin(), kStages.end(), stage) != kStages.end();
}

std::string standingText(std::uint32_t stage) {
  // Stages 1 to 20; later stages count down from 702.
  static const char* const kTexts[] = {"3%",   "5%",   "6%",   "8%",   "12%", "16812", "11805",
                                       "6798", "4291", "3381", "2370", "1359", "946",  "879",
                                       "801",  "785",  "768",  "750",  "731",  "702"};
  // The bounds keep the index inside the twenty texts; stage 21 is the first to be computed, as
  // 681.
  if (stage >= 1 && stage <= 20) return kTexts[stage - 1];
  return std::to_string(702 - static_cast<int>(stage));
}

}  // namespace StageRules

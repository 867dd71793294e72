#pragma once
// The numbers of the stage cycle: targets, rating, the stages that grant a
// mystery stage, the standing text of the result. The end bonus counts the
// stars left on the board, so it is the board's (board/Scoring.h).

#include <cstdint>
#include <string>

namespace StageRules {

constexpr std::uint32_t kFirstTarget = 1500;
// Target stored when a lost game is left: a continued game then plays stage
// 1 against 1000, not the 1500 of a new game.
constexpr std::uint32_t kTargetAfterLeaving = 1000;
constexpr int kContinuePrice = 15;

// How much the target grows on reaching stage n: 1000 + 500·√n rounded down
// to tens.
std::uint32_t targetIncrease(std::uint32_t newStage);
// 3 from 1.3 × target, 2 from 1.2 × target, else 1.
int rating(std::uint32_t score, std::uint32_t target);
// Winning one of these stages grants a mystery stage: 2, 5, 9, 14, 20, 26, 33.
bool grantsMysteryStage(std::uint32_t stage);
// The result layer's standing line for a stage ("3%", "16812", "681" ...).
std::string standingText(std::uint32_t stage);

}  // namespace StageRules

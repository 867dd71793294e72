#pragma once
// The pace of the board: how fast stars pop, fall and slide, and the margin
// a step waits after its longest move.

namespace BoardTiming {

constexpr float kPopInterval = 0.06f;
// Falling, sliding and a rainbow's hand-over all move one cell in this time,
// in straight lines without easing.
constexpr double kSecondsPerCell = 0.08;
constexpr double kSettleMargin = 0.05;

}  // namespace BoardTiming

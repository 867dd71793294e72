#pragma once
// The lucky wheel's eight segments: what each pays, how it is shown and how
// likely it is. Segment k covers the final rotations 45(k - 1) to 45k - 1
// degrees (clockwise, after the whole turns) and pays prize k.

namespace wheel {

enum class PrizeKind { Diamonds, Bomb, Paint, Rainbow };

struct Segment {
  int prizeCode;        // 1 to 8, also the segment number
  PrizeKind kind;
  int amount;           // diamonds paid, or 1 piece of the prop
  int chance;           // in 10 000, for every spin but a player's first
  const char* icon;     // shown on the reward dialog
  float iconScale;
  const char* countText;
};

constexpr int kSegmentCount = 8;
constexpr int kSegmentDegrees = 45;
constexpr int kChanceScale = 10000;
// The prize every player's first spin lands on (10 diamonds).
constexpr int kFirstSpinSegment = 2;
constexpr int kSpinPrice = 5;

const Segment& segment(int prizeCode);  // prizeCode 1 to 8; others give the nearest end

// Degrees (a multiple of 45) of the segment that a draw c in 0..9 999 picks,
// the segments taking consecutive runs of c as wide as their chances.
int baseAngleForDraw(int c);
// The prize code of a final rotation in whole degrees: its remainder after
// whole turns picks the segment (negative turns count backwards).
int prizeForRotation(int degrees);
// Pays a prize into the profile: diamonds through addDiamond (with its toast),
// a prop as one more piece (no toast).
void creditPrize(int prizeCode);

}  // namespace wheel

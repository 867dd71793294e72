#pragma once
// The treasure chest's chance and rewards. The run scene draws, in this
// order: the chance, the skeleton's track, the reward, and for a prop which
// one.

namespace board {

// Percent chance of a chest after removing a group of `stars` stars.
int chestChance(int stars);

enum class Prize { Diamonds, Points, Prop };

struct ChestReward {
  long lowestDraw;  // the reward of a draw (mod 100) from this value up
  Prize prize;
  int amount;
  const char* tip;  // null for a prop: the prop's own tip is shown
};
// The reward of a draw (any non-negative draw; taken mod 100).
const ChestReward& chestReward(long draw);

enum class PropKind { Paint, Rainbow, Bomb };
struct PropReward {
  PropKind kind;
  const char* tip;
};
// Which prop a prop reward gives, by a second draw (taken mod 3).
const PropReward& propReward(long draw);

}  // namespace board

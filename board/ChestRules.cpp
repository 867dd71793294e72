#include "board/ChestRules.h"

namespace board {

namespace {

// Highest range first: a draw falls into the first row whose lowest value it
// reaches.
constexpr ChestReward kRewards[] = {
    {50, Prize::Diamonds, 1, "1颗星钻!"},
    {30, Prize::Diamonds, 2, "2颗星钻!"},
    {15, Prize::Diamonds, 3, "3颗星钻!"},
    {5, Prize::Points, 500, "500分!"},
    {0, Prize::Prop, 1, nullptr},
};

constexpr PropReward kPropRewards[] = {
    {PropKind::Paint, "魔法刷子!"},
    {PropKind::Rainbow, "天旋地转!"},
    {PropKind::Bomb, "魔法炸弹!"},
};

}  // namespace

int chestChance(int stars) {
  if (stars >= 8) return 40;
  if (stars == 7) return 30;
  return 0;
}

const ChestReward& chestReward(long draw) {
  long value = draw % 100;
  for (const ChestReward& row : kRewards) {
    if (value >= row.lowestDraw) return row;
  }
  return kRewards[0];
}

const PropReward& propReward(long draw) { return kPropRewards[draw % 3]; }

}  // namespace board

/*
 * Turns a draw into an angle, an angle into a prize code, and a code into a payment.
 * baseAngleForDraw gives the start of the drawn segment, the wheel dialog adds 0 to 44 degrees,
 * and prizeForRotation maps the sum back to the same prize for creditPrize. The table's order must
 * match the prize codes, since lookups go by position.
 */
#include "menu/WheelSegments.h"

#include <algorithm>

#include "engine/storage/KeyValueStore.h"
#include "profile/UserInfo.h"

namespace wheel {
namespace {

// Index = prize code - 1, clockwise from the pointer.
constexpr Segment kSegments[kSegmentCount] = {
    {1, PrizeKind::Diamonds, 50, 5, "mdiamondIcon.png", 0.6f, "50"},
    {2, PrizeKind::Diamonds, 10, 25, "diamondIcon.png", 1.0f, "10"},
    {3, PrizeKind::Bomb, 1, 15, "prop_bomb.png", 1.0f, "1"},
    {4, PrizeKind::Diamonds, 5, 50, "diamondIcon.png", 1.0f, "5"},
    {5, PrizeKind::Paint, 1, 15, "prop_paint.png", 1.0f, "1"},
    {6, PrizeKind::Diamonds, 1, 9775, "diamondIcon.png", 1.0f, "1"},
    {7, PrizeKind::Rainbow, 1, 15, "prop_rainbow.png", 1.0f, "1"},
    {8, PrizeKind::Diamonds, 3, 100, "diamondIcon.png", 1.0f, "3"},
};

constexpr bool chancesFillTheScale() {
  int total = 0;
  for (const Segment& s : kSegments) total += s.chance;
  return total == kChanceScale;
}
static_assert(chancesFillTheScale(), "the wheel's chances must add up to 10 000");

}  // namespace

const Segment& segment(int prizeCode) { return kSegments[std::clamp(prizeCode, 1, kSegmentCount) - 1]; }

int baseAngleForDraw(int c) {
  int upTo = 0;
  for (const Segment& s : kSegments) {
    // The running totals are 5, 30, 45, 95, 110, 9885, 9900 and 10000, so a draw of 29 stops at
    // prize 2 and gives 45 degrees.
    upTo += s.chance;
    if (c < upTo) return (s.prizeCode - 1) * kSegmentDegrees;
  }
  // Reached only by a draw of 10000 or more, which gets the last segment's 315 degrees.
  return (kSegmentCount - 1) * kSegmentDegrees;
}

int prizeForRotation(int degrees) {
  int within = degrees % 360;
  // A C++ remainder keeps the sign of its dividend: -10 becomes 350 here, which is prize 8.
  if (within < 0) within += 360;
  return within / kSegmentDegrees + 1;
}

void creditPrize(int prizeCode) {
  const Segment& prize = segment(prizeCode);
  UserInfo* profile = UserInfo::sharedUserInfo();
  // A first read of a prop count stores the starting stock as well.
  engine::KeyValueStore::shared().transaction([&] {
    switch (prize.kind) {
      case PrizeKind::Diamonds:
        profile->addDiamond(prize.amount);
        break;
      case PrizeKind::Bomb:
        profile->changeBomb(profile->getBomb() + prize.amount);
        break;
      case PrizeKind::Paint:
        profile->changePaint(profile->getPaint() + prize.amount);
        break;
      case PrizeKind::Rainbow:
        profile->changeRainBow(profile->getRainBow() + prize.amount);
        break;
    }
  });
}

}  // namespace wheel

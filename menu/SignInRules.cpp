#include "menu/SignInRules.h"

#include <compare>

#include "engine/time/Clock.h"

namespace signin {
namespace {

// Diamonds paid on streak days 1 to 7; index = day - 1.
constexpr int kDiamondsByDay[kSlotCount] = {1, 2, 3, 4, 5, 5, 5};
constexpr int kLastSlotPay = 5;

// Field by field rather than through std::tie: the browser build's standard
// library has no <=> on tuples.
std::strong_ordering compareMonthDay(const CalendarDate& a, const CalendarDate& b) {
  if (auto order = a.month <=> b.month; order != 0) return order;
  return a.day <=> b.day;
}

std::strong_ordering compareWholeDates(const CalendarDate& a, const CalendarDate& b) {
  if (auto order = a.year <=> b.year; order != 0) return order;
  return compareMonthDay(a, b);
}

}  // namespace

CalendarDate localDateAt(std::time_t moment) {
  const std::tm* local = engine::wallLocaltime(&moment);
  if (!local) return {1970, 0, 1};
  return {local->tm_year + 1900, local->tm_mon, local->tm_mday};
}

int dueStreakDay(const CalendarDate& today, const CalendarDate& stored, int lastStreakDay) {
  std::strong_ordering order = stored.year == 0 ? compareMonthDay(today, stored) : compareWholeDates(today, stored);
  if (order < 0) return 0;
  // A damaged count may sit at the top of the range: wrap like the 32-bit
  // counter it is instead of overflowing.
  if (order == 0) return static_cast<int>(static_cast<unsigned>(lastStreakDay) + 1u);
  return 1;
}

DayReward rewardForStreakDay(int streakDay) {
  if (streakDay >= 1 && streakDay <= kSlotCount) return {kDiamondsByDay[streakDay - 1], streakDay};
  return {kLastSlotPay, kSlotCount};
}

}  // namespace signin

#pragma once
// The daily sign-in's numbers and its calendar rule, apart from any screen so
// they can be checked on plain dates.
//
// The profile keeps the date of the day *after* the last claim. Today equal to
// it is the next day (the streak goes on), today before it means today was
// already claimed, today after it means at least one day was missed.

#include <ctime>

namespace signin {

// Month 0 = January to 11; day of the month 1 to 31. year 0 marks a date
// stored before the year was kept.
struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

// The local calendar date of a moment (engine::wallLocaltime). A moment the
// calendar cannot express reads as 1 January 1970 rather than failing.
CalendarDate localDateAt(std::time_t moment);

// The streak day the sign-in offers today (1 starts a new run), or 0 when
// nothing is due. With a stored year the whole dates are compared. Without one
// only month and day are, as such profiles always were: a claim in December
// then blocks an early-January visit until the calendar passes the stored
// day again, which lasts until the next claim stores a year.
int dueStreakDay(const CalendarDate& today, const CalendarDate& stored, int lastStreakDay);

// What one streak day pays and where its marker goes. The streak counts on
// without end; from day 7 on (and for any day below 1) the marker stays on
// slot 7 and the pay on 5 diamonds.
struct DayReward {
  int diamonds;
  int slot;  // 1 to 7
};
DayReward rewardForStreakDay(int streakDay);

constexpr int kSlotCount = 7;

}  // namespace signin

#pragma once
// Two clocks. The game clock is what actions and the scheduler run on: real
// time in a window, a virtual clock stepped 1/60 s a frame when headless. The
// wall clock is what the game reads as the date and time of day; it is the real
// time unless fixed (the runner's --clock), and then advances with the game
// clock, so a fixed start gives reproducible boards and dates.

#include <cstdint>
#include <ctime>

// Defined by <sys/time.h> where the platform has one; callers of
// wallGettimeofday include it themselves.
struct timeval;

namespace engine {

class Clock {
 public:
  static Clock& shared();

  // Seconds of game time since the program started.
  double gameTime() const { return elapsed; }
  // Called once a frame by the director with that frame's delta.
  void advance(double seconds) { elapsed += seconds; }

  // From now on the wall clock reads epochSeconds plus the game time that
  // passes after this call.
  void fixWallClock(std::int64_t epochSeconds);
  void releaseWallClock() { fixed = false; }

  // Wall-clock time in microseconds since the epoch.
  std::int64_t wallMicros() const;

 private:
  double elapsed = 0;
  bool fixed = false;
  std::int64_t fixedEpochMicros = 0;
  double fixedAtGameTime = 0;
};

// The C library's clock calls, answered from the engine's wall clock. Game code
// uses these in place of ::time, ::gettimeofday and ::localtime.
std::time_t wallTime(std::time_t* out);
int wallGettimeofday(struct timeval* out);
// Local calendar time of t (the process's time zone), like ::localtime.
struct std::tm* wallLocaltime(const std::time_t* t);

}  // namespace engine

#include "engine/time/Clock.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <sys/time.h>

namespace engine {
namespace {

// The fixed wall clock counts microseconds in an int64 (about 292,000 years
// either side of 1970). A start or a game time past that is held at the end
// of the range: the clock stops there rather than wrapping round.
constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kLatest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kEarliest = std::numeric_limits<std::int64_t>::min();

std::int64_t microsOfSeconds(std::int64_t seconds) {
  if (seconds > kLatest / kMicrosPerSecond) return kLatest;
  if (seconds < kEarliest / kMicrosPerSecond) return kEarliest;
  return seconds * kMicrosPerSecond;
}

std::int64_t microsOfSeconds(double seconds) {
  double micros = std::round(seconds * 1e6);
  if (std::isnan(micros)) return 0;
  // 2^63 is exact in a double; anything at or past it does not fit.
  constexpr double kBound = 9223372036854775808.0;
  if (micros >= kBound) return kLatest;
  if (micros < -kBound) return kEarliest;
  return static_cast<std::int64_t>(micros);
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kLatest : kEarliest;
  return sum;
}

// Whole seconds and the microseconds past them (0 to 999999), also before 1970.
void splitMicros(std::int64_t micros, std::int64_t& seconds, std::int64_t& rest) {
  seconds = micros / kMicrosPerSecond;
  rest = micros % kMicrosPerSecond;
  if (rest < 0) {
    --seconds;
    rest += kMicrosPerSecond;
  }
}

}  // namespace

Clock& Clock::shared() {
  static Clock instance;
  return instance;
}

void Clock::fixWallClock(std::int64_t epochSeconds) {
  fixed = true;
  fixedEpochMicros = microsOfSeconds(epochSeconds);
  fixedAtGameTime = elapsed;
}

std::int64_t Clock::wallMicros() const {
  if (fixed) return saturatingAdd(fixedEpochMicros, microsOfSeconds(elapsed - fixedAtGameTime));
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::time_t wallTime(std::time_t* out) {
  std::int64_t seconds = 0, rest = 0;
  splitMicros(Clock::shared().wallMicros(), seconds, rest);
  auto result = static_cast<std::time_t>(seconds);
  if (out) *out = result;
  return result;
}

int wallGettimeofday(struct timeval* out) {
  if (!out) return -1;
  std::int64_t seconds = 0, rest = 0;
  splitMicros(Clock::shared().wallMicros(), seconds, rest);
  out->tv_sec = static_cast<time_t>(seconds);
  out->tv_usec = static_cast<suseconds_t>(rest);
  return 0;
}

struct std::tm* wallLocaltime(const std::time_t* t) {
  static thread_local std::tm result;
  if (!t || !::localtime_r(t, &result)) return nullptr;
  return &result;
}

}  // namespace engine

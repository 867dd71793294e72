#include "engine/time/Clock.h"

#include <chrono>
#include <cmath>
#include <sys/time.h>

namespace engine {

Clock& Clock::shared() {
  static Clock instance;
  return instance;
}

void Clock::fixWallClock(std::int64_t epochSeconds) {
  fixed = true;
  fixedEpochMicros = epochSeconds * 1000000;
  fixedAtGameTime = elapsed;
}

std::int64_t Clock::wallMicros() const {
  if (fixed) {
    return fixedEpochMicros + static_cast<std::int64_t>(std::llround((elapsed - fixedAtGameTime) * 1e6));
  }
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::time_t wallTime(std::time_t* out) {
  std::int64_t micros = Clock::shared().wallMicros();
  std::time_t seconds = static_cast<std::time_t>(micros >= 0 ? micros / 1000000 : (micros - 999999) / 1000000);
  if (out) *out = seconds;
  return seconds;
}

int wallGettimeofday(struct timeval* out) {
  if (!out) return -1;
  std::int64_t micros = Clock::shared().wallMicros();
  out->tv_sec = static_cast<time_t>(micros / 1000000);
  out->tv_usec = static_cast<suseconds_t>(micros % 1000000);
  return 0;
}

struct std::tm* wallLocaltime(const std::time_t* t) {
  static thread_local std::tm result;
  if (!t || !::localtime_r(t, &result)) return nullptr;
  return &result;
}

}  // namespace engine

// The desktop mix's limiter: what the half-gain mix holds comes back at full
// level, what would pass full scale is turned down instead of flattened or
// wrapped, and the gain returns once the loud part is over.

#include "engine/sdl/PeakLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kRate = 44100;

// Interleaved stereo: a sine of `amplitude` (of full scale) on the left and
// half of it on the right.
std::vector<std::int16_t> sine(double amplitude, double seconds, double hz = 440) {
  std::vector<std::int16_t> out;
  auto frames = static_cast<std::size_t>(seconds * kRate);
  for (std::size_t i = 0; i < frames; ++i) {
    double v = amplitude * 32767 * std::sin(2 * M_PI * hz * static_cast<double>(i) / kRate);
    out.push_back(static_cast<std::int16_t>(std::lround(v)));
    out.push_back(static_cast<std::int16_t>(std::lround(v / 2)));
  }
  return out;
}

TEST(PeakLimiter, WhatTheHalfGainMixHoldsComesBackUnchangedAtFullLevel) {
  engine::sdl::PeakLimiter limiter(kRate, 2);
  std::vector<std::int16_t> in = sine(0.45, 0.5), out = in;
  limiter.process(out.data(), out.size());
  for (std::size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], in[i] * 2) << "sample " << i;
  EXPECT_EQ(limiter.currentGain(), 1.0f);
}

TEST(PeakLimiter, PeaksPastTheCeilingAreTurnedDownWithTheirShapeKept) {
  struct Case {
    const char* name;
    double amplitude;  // of the half-gain mix, as a fraction of full scale
  };
  const Case cases[] = {{"just past the ceiling", 0.5}, {"twice full scale", 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::sdl::PeakLimiter limiter(kRate, 2);
    std::vector<std::int16_t> in = sine(c.amplitude, 0.3), out = in;
    // In the mixer's buffer sizes: the gain carries from one to the next.
    for (std::size_t at = 0; at < out.size(); at += 4096) limiter.process(out.data() + at, std::min<std::size_t>(4096, out.size() - at));
    int largest = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
      largest = std::max(largest, std::abs(static_cast<int>(out[i])));
      // Never wrapped: every sample keeps its sign.
      if (in[i] > 0) {
        ASSERT_GE(out[i], 0) << "sample " << i;
      }
      if (in[i] < 0) {
        ASSERT_LE(out[i], 0) << "sample " << i;
      }
    }
    EXPECT_LE(largest, static_cast<int>(std::lround(0.97 * 32767)));
    EXPECT_GT(largest, static_cast<int>(0.9 * 32767)) << "limited, not silenced";
    EXPECT_LT(limiter.currentGain(), 1.0f);
    // Both channels share the gain: the right stays half the left.
    std::size_t top = 0;
    for (std::size_t i = 0; i < out.size(); i += 2) {
      if (std::abs(out[i]) > std::abs(out[top])) top = i;
    }
    EXPECT_NEAR(out[top + 1], out[top] / 2.0, 1.5);
  }
}

TEST(PeakLimiter, TheGainComesBackAfterTheLoudPart) {
  engine::sdl::PeakLimiter limiter(kRate, 2);
  std::vector<std::int16_t> loud = sine(1.0, 0.1);
  limiter.process(loud.data(), loud.size());
  float during = limiter.currentGain();
  std::vector<std::int16_t> quiet = sine(0.1, 0.05);
  limiter.process(quiet.data(), quiet.size());
  EXPECT_GT(limiter.currentGain(), during) << "coming back, not held";
  EXPECT_LT(limiter.currentGain(), 0.99f) << "not at once: the gain does not follow the wave";
  quiet = sine(0.1, 1.0);
  limiter.process(quiet.data(), quiet.size());
  EXPECT_GT(limiter.currentGain(), 0.999f);
}

}  // namespace

#pragma once
// Checked narrowing of numbers read from content files. Plist reals and JSON
// numbers arrive as doubles; converting one that the narrower type cannot hold
// (1e300 to float, 3e38 to int, NaN to anything) is undefined behaviour, so
// every such conversion goes through these: a value out of range is damage and
// becomes the caller's default, or is clamped where the caller asks for that.
// Internal to the engine.

#include <cmath>
#include <limits>

namespace engine {

// The value as a float, or fallback when it is not finite or lies beyond
// float's range.
inline float floatOr(double value, float fallback) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (!std::isfinite(value) || value > kLargest || value < -kLargest) return fallback;
  return static_cast<float>(value);
}

// The value truncated toward zero, or fallback when it is not finite or its
// whole part does not fit an int.
inline int intOr(double value, int fallback) {
  // Both bounds are exact in a double; the truncated value must lie within them.
  constexpr double kLow = static_cast<double>(std::numeric_limits<int>::min());
  constexpr double kHigh = static_cast<double>(std::numeric_limits<int>::max());
  if (!std::isfinite(value)) return fallback;
  double whole = std::trunc(value);
  if (whole < kLow || whole > kHigh) return fallback;
  return static_cast<int>(whole);
}

// The value truncated and clamped into [low, high]; fallback only for NaN.
inline int clampedInt(double value, int low, int high, int fallback) {
  if (std::isnan(value)) return fallback;
  if (value <= low) return low;
  if (value >= high) return high;
  return static_cast<int>(value);
}

}  // namespace engine

/*
 * Maps the integers between two inclusive limits to evenly spaced points from 0 to 1 and back,
 * optionally in reverse.
 */
#include "plugkit/int_range.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace plugkit {

IntRange::IntRange(int min, int max, bool reversed) noexcept
    : min_(min), max_(max), reversed_(reversed) {
  if (max_ < min_) std::swap(min_, max_);
}

IntRange IntRange::linear(int min, int max) noexcept {
  return IntRange(min, max, false);
}

IntRange IntRange::reversed(const IntRange& inner) noexcept {
  return IntRange(inner.min_, inner.max_, !inner.reversed_);
}

int IntRange::clamp(int value) const noexcept {
  return std::clamp(value, min_, max_);
}

double IntRange::normalize(int value) const noexcept {
  // A single-value range would divide by zero; it yields 0, reversed or not.
  if (max_ == min_) return 0.0;
  // Converts to double before subtracting, since the span of two distant int limits can overflow
  // int.
  const double n = (static_cast<double>(clamp(value)) - min_) / (static_cast<double>(max_) - min_);
  const double clamped = std::clamp(n, 0.0, 1.0);
  return reversed_ ? 1.0 - clamped : clamped;
}

int IntRange::unnormalize(double normalized) const noexcept {
  if (!std::isfinite(normalized)) return min_;
  double n = std::clamp(normalized, 0.0, 1.0);
  if (reversed_) n = 1.0 - n;
  const double span = static_cast<double>(max_) - min_;
  // Rounds to the nearest integer: in 0 to 4, 0.6 gives 2.4 and so 2.
  return clamp(static_cast<int>(min_ + std::round(span * n)));
}

}  // namespace plugkit

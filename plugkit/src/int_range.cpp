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

float IntRange::normalize(int value) const noexcept {
  if (max_ == min_) return 0.0f;
  const float n = static_cast<float>(static_cast<double>(clamp(value)) - min_) /
                  static_cast<float>(static_cast<double>(max_) - min_);
  const float clamped = std::clamp(n, 0.0f, 1.0f);
  return reversed_ ? 1.0f - clamped : clamped;
}

int IntRange::unnormalize(float normalized) const noexcept {
  if (!std::isfinite(normalized)) return min_;
  float n = std::clamp(normalized, 0.0f, 1.0f);
  if (reversed_) n = 1.0f - n;
  const double span = static_cast<double>(max_) - min_;
  return clamp(static_cast<int>(min_ + std::round(span * n)));
}

}  // namespace plugkit

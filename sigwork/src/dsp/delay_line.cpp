/*
 * Sizes and clears the delay buffer and precomputes the float limits for cubic and linear reads.
 */
#include "sigwork/dsp/delay_line.hpp"

#include <algorithm>
#include <cmath>

namespace sigwork {
namespace {

// The largest float not above n (n itself up to 2^24).
float float_at_most(std::uint64_t n) {
  // Conversion may round up: 16777219 becomes 16777220, so the next float down, 16777218, is
  // returned.
  const auto f = static_cast<float>(n);
  return static_cast<std::uint64_t>(f) > n ? std::nextafter(f, 0.0f) : f;
}

}  // namespace

DelayLine::DelayLine(std::size_t length)
    : buffer_(length > 0 ? length + k_mirror : 0, 0.0f),
      length_(length),
      cubic_limit_(length > k_mirror ? float_at_most(length - k_mirror) : 1.0f),
      linear_limit_(length > 0 ? static_cast<float>(length - 1) : 0.0f) {}

void DelayLine::clear() noexcept {
  std::fill(buffer_.begin(), buffer_.end(), 0.0f);
  position_ = 0;
}

DelayLine::CubicTaps DelayLine::short_cubic_taps() const noexcept {
  return {0.0f, read(0), read(1), read(2), read(3)};
}

}  // namespace sigwork

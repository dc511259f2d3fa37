#pragma once
// The time-based effects' guard for values stored in lines and filter states: anything
// that is not a normal number (zero, subnormal, infinite, NaN) is stored as exact 0.

#include <limits>

#include "sigwork/dsp/numeric.hpp"

namespace sigwork {

inline float normal_or_zero(float x) noexcept {
  return flush_below(x, std::numeric_limits<float>::min());
}

}  // namespace sigwork

#pragma once
// Numeric steps shared by the delay, chorus and reverb: the guard for values stored in lines
// and filter states, and the linear ramp of their crossfades. Audio thread.

#include <limits>

#include "sigwork/dsp/numeric.hpp"

namespace sigwork {

// Anything that is not a normal number (zero, subnormal, infinite, NaN) becomes exact 0.
inline float normal_or_zero(float x) noexcept {
  return flush_below(x, std::numeric_limits<float>::min());
}
inline FloatLanes normal_or_zero(FloatLanes x) noexcept {
  return flush_below(x, std::numeric_limits<float>::min());
}

// A filter state of magnitude below 1e-24 (or not finite) becomes exact 0. Under the host's
// flush-to-zero mode a one-pole step that underflows leaves its state near 1e-37 for ever;
// flushed here, a decaying tail ends in exact zeros.
inline float settled_or_zero(float x) noexcept {
  return flush_below(x, 1e-24f);
}

// One step of at most `step` from value toward target, never past it.
inline float move_toward(float value, float target, float step) noexcept {
  return target > value ? min_or_ceiling(value + step, target) : max_or_floor(value - step, target);
}

}  // namespace sigwork

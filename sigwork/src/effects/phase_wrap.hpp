#pragma once
// Wrapping of LFO and rotor phases in turns into 0..1, shared by the modulated delay units.
// Pure function; audio thread.

#include <cmath>
#include <concepts>

namespace sigwork {

// x - floor(x), the same value for every x; a phase that has just stepped past either end
// (x in -1 .. 2) is wrapped by comparisons alone.
template <std::floating_point T>
T wrap_turns(T x) noexcept {
  // + 0: -0 becomes +0, as x - floor(x) makes it.
  if (x >= T(0) && x < T(1)) return x + T(0);
  if (x >= T(1) && x < T(2)) return x - T(1);
  if (x >= T(-1) && x < T(0)) return x + T(1);
  return x - std::floor(x);
}

}  // namespace sigwork

#pragma once
// NaN-aware numeric helpers that the formulas of the DSP and engine code rely on.
// Pure functions; any thread.

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace sigwork {

// max(x, floor) where a NaN x counts as the floor (std::max would keep the NaN or not,
// depending on argument order).
constexpr float max_or_floor(float x, float floor) noexcept {
  return x > floor ? x : floor;
}
constexpr double max_or_floor(double x, double floor) noexcept {
  return x > floor ? x : floor;
}

// min(x, ceiling) where a NaN x counts as the ceiling.
constexpr float min_or_ceiling(float x, float ceiling) noexcept {
  return x < ceiling ? x : ceiling;
}
constexpr double min_or_ceiling(double x, double ceiling) noexcept {
  return x < ceiling ? x : ceiling;
}

// clamp(x, lo, hi) where a NaN x gives lo. Requires lo <= hi.
constexpr float clamp_or_low(float x, float lo, float hi) noexcept {
  return x > lo ? (x < hi ? x : hi) : lo;
}
constexpr double clamp_or_low(double x, double lo, double hi) noexcept {
  return x > lo ? (x < hi ? x : hi) : lo;
}

// x when finite, else the fallback.
inline float finite_or(float x, float fallback) noexcept {
  return std::isfinite(x) ? x : fallback;
}
inline double finite_or(double x, double fallback) noexcept {
  return std::isfinite(x) ? x : fallback;
}

// Float-to-integer conversion that truncates toward zero and saturates at the integer
// type's limits; a NaN gives 0. static_cast is undefined behaviour outside the range.
template <std::integral Int, std::floating_point Float>
inline Int saturating_trunc(Float x) noexcept {
  constexpr Int lowest = std::numeric_limits<Int>::lowest();
  constexpr Int highest = std::numeric_limits<Int>::max();
  if (std::isnan(x)) return 0;
  // Both limits are powers of two (or one less): as floats they round to the power of two,
  // so the comparisons below are exact at the boundary.
  if (x >= static_cast<Float>(highest)) return highest;
  if (x <= static_cast<Float>(lowest)) return lowest;
  return static_cast<Int>(x);
}

// Four float lanes (SSE2 width), and the lane masks their comparisons give.
using FloatLanes = float __attribute__((vector_size(16)));
using MaskLanes = std::int32_t __attribute__((vector_size(16)));

// A value of magnitude below the threshold (or not finite) becomes exact 0: keeps filter
// states free of subnormals and poison.
inline float flush_below(float x, float threshold) noexcept {
  return std::isfinite(x) && std::fabs(x) >= threshold ? x : 0.0f;
}

// |x| lane by lane.
inline FloatLanes magnitude(FloatLanes x) noexcept {
  return std::bit_cast<FloatLanes>(std::bit_cast<MaskLanes>(x) & 0x7fffffff);
}

// x where the mask is set, +0 elsewhere.
inline FloatLanes keep_or_zero(FloatLanes x, MaskLanes keep) noexcept {
  return std::bit_cast<FloatLanes>(std::bit_cast<MaskLanes>(x) & keep);
}

// flush_below lane by lane: a NaN fails both comparisons, an infinity the second.
inline FloatLanes flush_below(FloatLanes x, float threshold) noexcept {
  const FloatLanes m = magnitude(x);
  return keep_or_zero(x, (m >= threshold) & (m <= std::numeric_limits<float>::max()));
}

}  // namespace sigwork

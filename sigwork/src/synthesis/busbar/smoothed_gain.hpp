#pragma once
// The one-pole glide that every smoothed gain of the organ voicing uses. Audio thread.

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sigwork {

// The glide's next value from `value` toward `target` by coef of the difference; a target
// that is not finite counts as 0, a value that is not finite takes the target at once, and a
// difference below 1e-7 snaps to the target. A step too small to change the value in single
// precision (near 1 that happens some 1e-5 short of the target) also takes the target, so
// every glide ends exactly. Written without branches, so that a loop over several glides
// runs as vector lanes.
inline float smoothed_step(float value, float target, float coef) noexcept {
  const float t = std::isfinite(target) ? target : 0.0f;
  const float next = value + (t - value) * coef;
  const bool snap = !std::isfinite(value) || std::fabs(t - value) < 1e-7f || next == value;
  return snap ? t : next;
}

inline void smooth_toward(float& value, float target, float coef) noexcept {
  value = smoothed_step(value, target, coef);
}

// smooth_toward for each value and the target of the same index.
template <std::size_t N>
void smooth_all_toward(std::array<float, N>& values, const std::array<float, N>& targets,
                       float coef) noexcept {
  for (std::size_t k = 0; k < N; ++k) values[k] = smoothed_step(values[k], targets[k], coef);
}

// smooth_toward, skipped while the glide sits on its finite target: the step would give the
// target, bit for bit.
inline void glide_toward(float& value, float target, float coef) noexcept {
  if (std::bit_cast<std::uint32_t>(value) != std::bit_cast<std::uint32_t>(target) ||
      !std::isfinite(target)) {
    smooth_toward(value, target, coef);
  }
}

// smooth_all_toward, skipped the same way; every target must be finite.
template <std::size_t N>
void glide_all_toward(std::array<float, N>& values, const std::array<float, N>& targets,
                      float coef) noexcept {
  if (std::memcmp(values.data(), targets.data(), sizeof values) != 0) {
    smooth_all_toward(values, targets, coef);
  }
}

}  // namespace sigwork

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

// Whether the glide sits on its finite target, where a step would give the target bit for bit.
inline bool glide_settled(float value, float target) noexcept {
  return std::bit_cast<std::uint32_t>(value) == std::bit_cast<std::uint32_t>(target) &&
         std::isfinite(target);
}

// glide_settled for each value and the target of the same index; every target must be finite.
template <std::size_t N>
bool glides_settled(const std::array<float, N>& values,
                    const std::array<float, N>& targets) noexcept {
  return std::memcmp(values.data(), targets.data(), sizeof values) == 0;
}

// smooth_toward, skipped while the glide is settled.
inline void glide_toward(float& value, float target, float coef) noexcept {
  if (!glide_settled(value, target)) smooth_toward(value, target, coef);
}

// smooth_all_toward, skipped while the glides are settled; every target must be finite.
template <std::size_t N>
void glide_all_toward(std::array<float, N>& values, const std::array<float, N>& targets,
                      float coef) noexcept {
  if (!glides_settled(values, targets)) smooth_all_toward(values, targets, coef);
}

}  // namespace sigwork

#pragma once
// The one-pole glide that every smoothed gain of the organ voicing uses. Audio thread.

#include <cmath>

namespace sigwork {

// value moves toward target by coef of the difference; a target that is not finite counts
// as 0, a value that is not finite takes the target at once, and a difference below 1e-7
// snaps to the target. A step too small to change the value in single precision (near 1 that
// happens some 1e-5 short of the target) also takes the target, so every glide ends exactly.
inline void smooth_toward(float& value, float target, float coef) noexcept {
  if (!std::isfinite(target)) target = 0.0f;
  if (!std::isfinite(value) || std::fabs(target - value) < 1e-7f) {
    value = target;
    return;
  }
  const float next = value + (target - value) * coef;
  value = next == value ? target : next;
}

}  // namespace sigwork

/*
 * Steps a key contact through its closing delay, its bounces and the one-pole glide of its level
 * to 1 or 0, and returns true once that level has settled.
 */
#include "sigwork/synthesis/busbar/key_contact.hpp"

#include <cmath>

namespace sigwork {
namespace {
constexpr float k_settle_after = 0.0016f;  // seconds after arrival
constexpr float k_settle_within = 0.0001f;
}  // namespace

bool KeyContact::step(float dt, float coef) noexcept {
  elapsed += dt;
  if (!arrived) {
    if (closing_delay > elapsed) return false;
    arrived = true;
  }
  const float t = elapsed - closing_delay;
  bool in_window = false;
  for (std::size_t k = 0; k < bounces && k < k_max_bounces; ++k) {
    if (bounce_windows[k].start <= t && t < bounce_windows[k].end) in_window = true;
  }
  const float final_level = pressed ? 1.0f : 0.0f;
  float target = final_level;
  // With a bounce_depth of 0.3, a pressed contact aims at 0.7 inside a window and a released one
  // at 0.3.
  if (in_window) target = pressed ? 1.0f - bounce_depth : bounce_depth;
  level += coef * (target - level);
  if (t > k_settle_after && std::fabs(level - final_level) < k_settle_within) {
    level = final_level;
    return true;
  }
  return false;
}

}  // namespace sigwork

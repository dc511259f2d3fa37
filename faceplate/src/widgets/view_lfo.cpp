/*
 * Gives a sine or triangle wave between -1 and 1, both rising from 0.
 */
#include "faceplate/widgets/view_lfo.hpp"

#include <cmath>
#include <numbers>

namespace faceplate {

float lfo_value(float phase, bool triangle) noexcept {
  if (!triangle) return std::sin(2.0f * std::numbers::pi_v<float> * phase);
  // Wraps negative phases too: -0.25 becomes 0.75, giving -1.
  const float x = phase - std::floor(phase);
  if (x < 0.25f) return 4.0f * x;
  if (x < 0.75f) return 2.0f - 4.0f * x;
  return 4.0f * x - 4.0f;
}

}  // namespace faceplate

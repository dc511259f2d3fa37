#include "sigwork/synthesis/busbar/reed_band_filter.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sigwork {

void ReedBandFilter::reset() noexcept {
  state1_ = 0.0f;
  state2_ = 0.0f;
  g_ = 0.0f;
  cached_ = false;
}

float ReedBandFilter::process(float input, float centre_hz, float q, float shift,
                              float sample_rate) noexcept {
  // Silence into a band at rest gives exact silence and leaves it at rest; only a NaN rate
  // (NaN coefficients) would not. The coefficient cache catches up on the next sound.
  if (input == 0.0f && state1_ == 0.0f && state2_ == 0.0f && !std::isnan(sample_rate)) {
    return 0.0f;
  }
  const float qq = std::isfinite(q) ? std::clamp(q, 0.5f, 10.0f) : 1.0f;
  const float rate = std::max(sample_rate, 1.0f);
  float f = 1000.0f;
  if (std::isfinite(shift) && std::isfinite(centre_hz)) {
    f = std::max(std::clamp(shift, 0.25f, 4.0f) * centre_hz, 20.0f);
  }
  f = std::min(f, 0.45f * rate);
  const bool retune = !cached_ || f != centre_ || rate != rate_;
  if (retune) {
    centre_ = f;
    rate_ = rate;
    g_ = std::tan(std::numbers::pi_v<float> * f / rate);
  }
  if (retune || qq != q_) {
    q_ = qq;
    const float r = std::clamp(1.0f - 0.5f / qq, 0.0f, 0.99f);
    const float k = 2.0f * (1.0f - r);
    a1_ = 1.0f / (1.0f + g_ * (g_ + k));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
  }
  cached_ = true;
  if (!std::isfinite(state1_) || !std::isfinite(state2_)) {
    state1_ = 0.0f;
    state2_ = 0.0f;
  }
  const float a1 = a1_;
  const float a2 = a2_;
  const float a3 = a3_;
  const float d = input - state2_;
  const float band = a1 * state1_ + a2 * d;
  const float low = state2_ + a2 * state1_ + a3 * d;
  state1_ = 2.0f * band - state1_;
  state2_ = 2.0f * low - state2_;
  if (std::fabs(state1_) < 1e-24f && std::fabs(state2_) < 1e-24f) {
    state1_ = 0.0f;
    state2_ = 0.0f;
  }
  return band / qq;
}

}  // namespace sigwork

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
  tune(centre_hz, q, shift, sample_rate);
  return step(input);
}

void ReedBandFilter::tune(float centre_hz, float q, float shift, float sample_rate) noexcept {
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
}

}  // namespace sigwork

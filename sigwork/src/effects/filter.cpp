#include "sigwork/effects/filter.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sigwork {

namespace {

constexpr float k_max_resonance = 0.99f;

}  // namespace

void StateVariableFilter::reset() noexcept {
  ic1_ = 0.0f;
  ic2_ = 0.0f;
}

float StateVariableFilter::damping(float resonance) noexcept {
  const float r = std::isnan(resonance) ? 0.0f : std::clamp(resonance, 0.0f, k_max_resonance);
  return 2.0f * (1.0f - r);
}

void StateVariableFilter::retune(float fc, float fs, float resonance) noexcept {
  if (!(fc == cached_cutoff_) || !(fs == cached_rate_)) {
    cached_cutoff_ = fc;
    cached_rate_ = fs;
    g_ = std::tan(std::numbers::pi_v<float> * fc / fs);
  }
  cached_resonance_ = resonance;
  k_ = damping(resonance);
  a1_ = 1.0f / (1.0f + g_ * (g_ + k_));
  a2_ = g_ * a1_;
  a3_ = g_ * a2_;
}

float StateVariableFilter::process(float x, float cutoff, float resonance,
                                   float sample_rate) noexcept {
  const SvfOutputs out = step(x, cutoff, resonance, sample_rate);
  switch (mode_) {
    case k_low_pass:
      return out.low;
    case k_high_pass:
      return out.high;
    case k_band_pass:
      return out.band;
    case k_notch:
      return out.low + out.high;
    default: {
      const float b = std::isnan(blend_) ? 0.0f : std::clamp(blend_, 0.0f, 1.0f);
      return out.low * (1.0f - b) + out.high * b;
    }
  }
}

}  // namespace sigwork

/*
 * Derives a state-variable filter's coefficients from cutoff, sample rate and resonance, computing
 * the tangent again only when cutoff or rate changes.
 */
#include "sigwork/effects/filter.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sigwork {

namespace {

constexpr float k_max_resonance = 0.99f;

}  // namespace

float StateVariableFilter::damping(float resonance) noexcept {
  // The cap keeps the damping at about 0.02 or more; NaN counts as no resonance.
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

}  // namespace sigwork

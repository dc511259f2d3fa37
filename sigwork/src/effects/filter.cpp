#include "sigwork/effects/filter.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sigwork {

namespace {

// Below this both integrators are flushed to exact zero (no subnormal decay tails).
constexpr float k_flush = 1e-24f;
constexpr float k_min_cutoff = 20.0f;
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

SvfOutputs StateVariableFilter::step(float x, float cutoff, float resonance,
                                     float sample_rate) noexcept {
  if (!std::isfinite(ic1_) || !std::isfinite(ic2_)) {
    reset();
  }
  const float fs = std::isnan(sample_rate) ? 1.0f : std::max(sample_rate, 1.0f);
  // min(max(...)) rather than clamp: at a rate below 44.4 Hz the top lies below 20 Hz.
  const float wanted = !std::isnan(cutoff)           ? cutoff
                       : !std::isnan(cached_cutoff_) ? cached_cutoff_
                                                     : 0.45f * fs;
  const float fc = std::min(std::max(wanted, k_min_cutoff), 0.45f * fs);
  if (!(fc == cached_cutoff_) || !(fs == cached_rate_)) {
    cached_cutoff_ = fc;
    cached_rate_ = fs;
    g_ = std::tan(std::numbers::pi_v<float> * fc / fs);
  }
  const float k = damping(resonance);
  const float a1 = 1.0f / (1.0f + g_ * (g_ + k));
  const float a2 = g_ * a1;
  const float a3 = g_ * a2;
  const float u3 = x - ic2_;
  const float u1 = a1 * ic1_ + a2 * u3;
  const float u2 = ic2_ + a2 * ic1_ + a3 * u3;
  ic1_ = 2.0f * u1 - ic1_;
  ic2_ = 2.0f * u2 - ic2_;
  if (std::fabs(ic1_) < k_flush && std::fabs(ic2_) < k_flush) {
    reset();
  }
  return {u2, u1, x - k * u1 - u2};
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

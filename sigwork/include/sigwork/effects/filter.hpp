#pragma once
// Resonant two-pole state-variable filter (topology-preserving, trapezoidal): one
// channel of the Filter effect and a building block of the other units. Audio thread.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace sigwork {

// All outputs of one filter step.
struct SvfOutputs {
  float low = 0.0f;
  float band = 0.0f;
  float high = 0.0f;
};

class StateVariableFilter {
 public:
  // Output selected by `process`; 0..3 are the Filter effect's FilterMode values.
  static constexpr std::uint8_t k_low_pass = 0;
  static constexpr std::uint8_t k_high_pass = 1;
  static constexpr std::uint8_t k_band_pass = 2;
  static constexpr std::uint8_t k_notch = 3;
  static constexpr std::uint8_t k_blend = 4;

  // Clears both integrators; mode, blend and the cached coefficient stay. Inline: `advance`
  // calls it, and a filter held in a local keeps its state in registers only while none of its
  // calls is out of line.
  void reset() noexcept {
    ic1_ = 0.0f;
    ic2_ = 0.0f;
  }

  void set_mode(std::uint8_t mode) noexcept { mode_ = mode; }
  // Share of the high pass in the k_blend output, clamped to 0..1 when used.
  void set_blend(float blend) noexcept { blend_ = blend; }

  // One sample; cutoff in Hz (kept in 20 .. 0.45 * rate, NaN keeps the last one),
  // resonance 0..0.99 (damping k = 2 * (1 - resonance), NaN counts as 0). A state
  // that went non-finite is cleared before the step; tiny states flush to 0.
  // Inline: the distortion and rotary units run several of these per sample.
  SvfOutputs step(float x, float cutoff, float resonance, float sample_rate) noexcept {
    tune(cutoff, resonance, sample_rate);
    return advance(x);
  }
  // The two halves of `step`, for a filter whose settings stay: `tune` takes the settings as
  // `step` does, `advance` runs a step with the last ones.
  inline void tune(float cutoff, float resonance, float sample_rate) noexcept;
  inline SvfOutputs advance(float x) noexcept;
  // `step` and the output that the mode selects.
  float process(float x, float cutoff, float resonance, float sample_rate) noexcept {
    return select(step(x, cutoff, resonance, sample_rate));
  }
  // The output of a step that the mode selects.
  float select(const SvfOutputs& out) const noexcept {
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

  // Damping k for a resonance, as `step` applies it.
  static float damping(float resonance) noexcept;

 private:
  // Below this both integrators are flushed to exact zero (no subnormal decay tails).
  static constexpr float k_flush = 1e-24f;
  static constexpr float k_min_cutoff = 20.0f;

  // Makes the coefficients for a cutoff fc (already kept in range), rate fs and resonance;
  // the tangent is made again only when fc or fs changed.
  void retune(float fc, float fs, float resonance) noexcept;

  // The integrators are not neighbours: as such the compiler pairs their updates into one
  // vector, whose shuffles and trips through memory lengthen every step.
  float ic1_ = 0.0f;
  float blend_ = 0.0f;
  float ic2_ = 0.0f;
  // Coefficients of the last cutoff, rate and resonance.
  float cached_cutoff_ = std::numeric_limits<float>::quiet_NaN();
  float cached_rate_ = std::numeric_limits<float>::quiet_NaN();
  float cached_resonance_ = std::numeric_limits<float>::quiet_NaN();
  float g_ = 0.0f;
  float k_ = 0.0f;
  float a1_ = 0.0f;
  float a2_ = 0.0f;
  float a3_ = 0.0f;
  std::uint8_t mode_ = k_low_pass;
};

void StateVariableFilter::tune(float cutoff, float resonance, float sample_rate) noexcept {
  const float fs = std::isnan(sample_rate) ? 1.0f : std::max(sample_rate, 1.0f);
  // min(max(...)) rather than clamp: at a rate below 44.4 Hz the top lies below 20 Hz.
  const float wanted = !std::isnan(cutoff)           ? cutoff
                       : !std::isnan(cached_cutoff_) ? cached_cutoff_
                                                     : 0.45f * fs;
  const float fc = std::min(std::max(wanted, k_min_cutoff), 0.45f * fs);
  if (!(fc == cached_cutoff_) || !(fs == cached_rate_) || !(resonance == cached_resonance_)) {
    retune(fc, fs, resonance);
  }
}

SvfOutputs StateVariableFilter::advance(float x) noexcept {
  if (!std::isfinite(ic1_) || !std::isfinite(ic2_)) {
    reset();
  }
  const float u3 = x - ic2_;
  const float u1 = a1_ * ic1_ + a2_ * u3;
  const float u2 = ic2_ + a2_ * ic1_ + a3_ * u3;
  ic1_ = 2.0f * u1 - ic1_;
  ic2_ = 2.0f * u2 - ic2_;
  if (std::fabs(ic1_) < k_flush && std::fabs(ic2_) < k_flush) {
    reset();
  }
  return {u2, u1, x - k_ * u1 - u2};
}

}  // namespace sigwork

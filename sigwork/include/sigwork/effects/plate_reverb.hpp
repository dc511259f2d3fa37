#pragma once
// The Plate reverb engine: input diffusers into a figure-eight tank of two cross-coupled
// halves, read by fourteen output taps. Audio thread (built off it).

#include <array>
#include <cstdint>

#include "sigwork/dsp/stereo_sample.hpp"
#include "sigwork/effects/plate_reverb_tank.hpp"
#include "sigwork/effects/reverb_allpass.hpp"
#include "sigwork/effects/reverb_engine_gain.hpp"
#include "sigwork/effects/reverb_oscillator.hpp"

namespace sigwork {

class PlateReverb {
 public:
  static constexpr std::size_t k_diffusers = 4;
  static constexpr std::size_t k_taps_per_side = 7;

  // Allocates every line for sample_rate (Hz, > 0), the delays tuned at 29761 Hz scaled to
  // it; silent until the first update.
  explicit PlateReverb(float sample_rate);

  // Zeroes every line, damping state and half output; the oscillator and the coefficients
  // stay.
  void clear() noexcept;

  // Size 0..1 into the decay gain and the second allpasses' coefficient, damping 0..1 into
  // the damping pole. Runs powf: call it only when a setting moved.
  ReverbEngineGain update(float size, float damping, float sample_rate) noexcept;

  // One sample of mono input. Once every line holds only zeros and the damping states are 0,
  // a zero input gives exact silence without touching the lines (their contents do not
  // depend on where a ring starts); the oscillator still turns.
  StereoSample process(float x) noexcept;

  // The size's time constant T in seconds (0.8 at size 0, 8 at size 1): the decay gain is
  // g = 10^(-0.60390586 / T), applied twice per pass through a half.
  static float decay_time(float size) noexcept;
  std::uint32_t diffuser_delay(std::size_t index) const noexcept {
    return diffusers_[index].delay();
  }
  // Delay `index` (0..3) of half 0 (A) or 1 (B).
  std::uint32_t tank_delay(std::size_t half, std::size_t index) const noexcept {
    return (half == 0 ? half_a_ : half_b_).delay(index);
  }
  float excursion() const noexcept { return excursion_; }
  const PlateTankCoefficients& coefficients() const noexcept { return tank_; }

 private:
  struct Tap {
    bool half_b = false;
    PlateTankLine line = PlateTankLine::FirstDelay;
    std::uint32_t delay = 0;
    float sign = 1.0f;
  };

  float side(const std::array<Tap, k_taps_per_side>& taps) const noexcept;

  std::array<ReverbAllpass, k_diffusers> diffusers_;
  float excursion_ = 0.0f;
  PlateTankHalf half_a_;
  PlateTankHalf half_b_;
  PlateTankCoefficients tank_{};
  ReverbOscillators<1> oscillator_;
  std::array<Tap, k_taps_per_side> left_taps_{};
  std::array<Tap, k_taps_per_side> right_taps_{};
  float gain_ = 0.0f;
  std::uint32_t longest_ = 1;  // longest line, in samples
  // Steps in a row that stored only zeros (in every line and damping state), up to
  // longest_ + 1: beyond the longest line every slot holds a zero.
  std::uint32_t quiet_ = 0;
};

}  // namespace sigwork

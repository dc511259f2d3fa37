#pragma once
// One half of the Plate reverb's figure-eight tank: a modulated allpass, a delay, damping
// with the decay gain, a second allpass and a second delay. Audio thread (built off it).

#include <array>
#include <cstdint>

#include "sigwork/dsp/delay_line.hpp"
#include "sigwork/effects/fixed_delay.hpp"

namespace sigwork {

// Coefficients that both halves share.
struct PlateTankCoefficients {
  float decay = 0.0f;      // g
  float decay8 = 0.0f;     // g^8: how much of the undamped signal returns
  float pole = 0.0f;       // damping low pass
  float diffusion = 0.5f;  // second allpass's coefficient
};

// The lines of a half that the output taps read.
enum class PlateTankLine : std::uint8_t { FirstDelay, Allpass, SecondDelay };

class PlateTankHalf {
 public:
  // Delays of the modulated allpass, the first delay, the second allpass and the second
  // delay, in samples (each >= 2); excursion is the largest modulation offset in samples.
  PlateTankHalf(const std::array<std::uint32_t, 4>& delays, float excursion);

  void clear() noexcept;

  // One sample: input x, modulation offset of the first allpass in samples (within
  // +-excursion). The result is available through output() afterwards.
  void step(float x, float modulation, const PlateTankCoefficients& c) noexcept;

  // The second delay's output of the last step.
  float output() const noexcept { return output_; }
  // Whether the last step stored anything but zeros (in a line or the damping state).
  bool stored_signal() const noexcept { return stored_signal_; }
  // Length of the half's longest line, in samples.
  std::uint32_t longest_line() const noexcept;

  // Output tap: `delay` counts back from the newest stored sample (0 = newest), limited to
  // the line's delay - 1.
  float tap(PlateTankLine line, std::uint32_t delay) const noexcept;
  std::uint32_t delay(std::size_t index) const noexcept { return delays_[index]; }

 private:
  std::array<std::uint32_t, 4> delays_{};
  DelayLine modulated_;
  FixedDelay first_delay_;
  FixedDelay allpass_;
  FixedDelay second_delay_;
  float state_ = 0.0f;
  float output_ = 0.0f;
  bool stored_signal_ = false;
};

}  // namespace sigwork

#pragma once
// The Room reverb engine: eight damped feedback combs per side into four series allpasses
// per side, every comb tuned to one common decay time. Audio thread (built off it).

#include <array>
#include <cstdint>

#include "sigwork/dsp/stereo_sample.hpp"
#include "sigwork/effects/fixed_delay.hpp"
#include "sigwork/effects/reverb_engine_gain.hpp"

namespace sigwork {

class RoomReverb {
 public:
  static constexpr std::size_t k_combs = 16;     // 0..7 left, 8..15 right
  static constexpr std::size_t k_allpasses = 8;  // 0..3 left, 4..7 right, in series order

  // Allocates every line for sample_rate (Hz, > 0); the coefficients stay neutral (silent
  // output) until the first update.
  explicit RoomReverb(float sample_rate);

  // Zeroes every line and damping state; lengths and coefficients stay.
  void clear() noexcept;

  // Size 0..1 and damping 0..1 into the comb feedbacks, the damping pole and the output
  // gain. Runs powf and the energy estimate: call it only when a setting moved.
  ReverbEngineGain update(float size, float damping, float sample_rate) noexcept;

  // One sample of mono input. Once every line holds only zeros and the damping states are 0,
  // a zero input gives exact silence without touching the lines (their contents do not
  // depend on where a ring starts).
  StereoSample process(float x) noexcept;
  // Whether a zero input now gives that exact silence.
  bool at_rest() const noexcept { return quiet_ > longest_; }

  // Decay time (60 dB, at low frequencies) in seconds for a size 0..1.
  static float decay_time(float size) noexcept;
  std::uint32_t comb_delay(std::size_t index) const noexcept { return combs_[index].delay(); }
  std::uint32_t allpass_delay(std::size_t index) const noexcept {
    return allpasses_[index].delay();
  }

 private:
  using CombValues = std::array<float, k_combs>;

  // The combs side by side, so that their arithmetic runs as vectors.
  std::array<FixedDelay, k_combs> combs_;
  CombValues state_{};  // damping low pass
  CombValues feedback_{};
  CombValues blend_{};                      // feedback^4: how much of the undamped signal returns
  CombValues damped_share_ = filled(1.0f);  // 1 - blend
  std::array<FixedDelay, k_allpasses> allpasses_;
  float pole_ = 0.0f;
  float gain_ = 0.0f;
  std::uint32_t longest_ = 1;  // longest line, in samples
  // Steps in a row that stored only zeros (in every line and damping state), up to
  // longest_ + 1: beyond the longest line every slot holds a zero.
  std::uint32_t quiet_ = 0;

  static constexpr CombValues filled(float value) noexcept {
    CombValues v{};
    v.fill(value);
    return v;
  }
};

}  // namespace sigwork

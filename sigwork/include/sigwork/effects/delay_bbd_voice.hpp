#pragma once
// One channel of the delay's bucket-brigade voice: a delay line whose band limit and clock
// bleed follow the delay time, with its own feedback filters and noise. Audio thread.

#include <cstdint>
#include <limits>

#include "sigwork/dsp/delay_line.hpp"

namespace sigwork {

class BbdVoice {
 public:
  // Allocates the line for up to max_time seconds at sample_rate (Hz, > 0); `seed` is the
  // noise generator's non-zero start state.
  BbdVoice(float sample_rate, float max_time, std::uint32_t seed);

  // Line, filter, DC and input states and the bleed phase to zero; the coefficients, the
  // time they were made for and the noise state are kept.
  void reset() noexcept;

  // One sample. time in seconds (kept in 0.001 .. max_time; not finite counts as 0.001),
  // feedback (kept in -0.95 .. 0.95), the feedback path's one-pole coefficients
  // (high cut: 1 = pass, low cut: 0 = off). Returns the voice's output.
  float process(float x, float time, float feedback, float high_coef, float low_coef) noexcept;

 private:
  void update_coefficients(float time) noexcept;

  DelayLine line_;
  float high_state_ = 0.0f;
  float low_state_ = 0.0f;
  float dc_x1_ = 0.0f;
  float dc_y1_ = 0.0f;
  float k_a_ = 0.0f;
  float k_b_ = 0.0f;
  float k_c_ = 0.0f;
  float k_in_ = 0.0f;
  float sample_rate_ = 0.0f;
  float max_time_ = 0.0f;
  float in_state_ = 0.0f;
  float s1_ = 0.0f;
  float s2_ = 0.0f;
  float s3_ = 0.0f;
  float dc_coef_ = 0.0f;
  std::uint32_t noise_ = 1;
  float bleed_phase_ = 0.0f;
  float cached_time_ = std::numeric_limits<float>::quiet_NaN();
  float clock_ = 0.0f;
};

}  // namespace sigwork

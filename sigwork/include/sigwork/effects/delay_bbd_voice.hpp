#pragma once
// Both channels of the delay's bucket-brigade voice: delay lines whose band limit and clock
// bleed follow the delay time, with their own feedback filters and noise. Audio thread.

#include <array>
#include <cstdint>
#include <limits>

#include "sigwork/dsp/delay_line.hpp"
#include "sigwork/dsp/stereo_sample.hpp"

namespace sigwork {

class BbdVoice {
 public:
  // Allocates the lines for up to max_time seconds at sample_rate (Hz, > 0); the seeds are
  // the noise generators' non-zero start states, one per channel.
  BbdVoice(float sample_rate, float max_time, std::uint32_t left_seed, std::uint32_t right_seed);

  // Line, filter, DC and input states and the bleed phase to zero; the coefficients, the
  // time they were made for and the noise states are kept.
  void reset() noexcept;

  // One stereo sample. time in seconds (kept in 0.001 .. max_time; not finite counts as
  // 0.001), feedback (kept in -0.95 .. 0.95), the feedback path's one-pole coefficients
  // (high cut: 1 = pass, low cut: 0 = off). Returns the voice's output.
  StereoSample process(StereoSample x, float time, float feedback, float high_coef,
                       float low_coef) noexcept;

 private:
  struct Channel {
    DelayLine line;
    float high_state = 0.0f;
    float low_state = 0.0f;
    float dc_x1 = 0.0f;
    float dc_y1 = 0.0f;
    float in_state = 0.0f;
    float s1 = 0.0f;
    float s2 = 0.0f;
    float s3 = 0.0f;
    std::uint32_t noise = 1;
  };

  // Everything that follows from the time alone: clock, filter coefficients, noise and
  // bleed depth, bleed phase step and the line's read position.
  void update_coefficients(float time) noexcept;
  float process_channel(Channel& c, float x, float r, float bleed, float fb, float high_coef,
                        float low_coef) noexcept;

  std::array<Channel, 2> channels_;
  float k_a_ = 0.0f;
  float k_b_ = 0.0f;
  float k_c_ = 0.0f;
  float k_in_ = 0.0f;
  float sample_rate_ = 0.0f;
  float max_time_ = 0.0f;
  float dc_coef_ = 0.0f;
  float bleed_phase_ = 0.0f;
  float cached_time_ = std::numeric_limits<float>::quiet_NaN();
  float clock_ = 0.0f;
  float depth_ = 0.0f;
  float bleed_step_ = 0.0f;
  float read_delay_ = 1.0f;
};

}  // namespace sigwork

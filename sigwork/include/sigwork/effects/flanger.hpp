#pragma once
// The Flanger effect: a short LFO-swept delay per channel with signed feedback, a damping
// low pass in the feedback path and a right-channel LFO phase offset. Audio thread (built
// with its delay lines on the thread that builds the chain).

#include <limits>

#include "sigwork/dsp/delay_line.hpp"
#include "sigwork/dsp/stereo_sample.hpp"
#include "sigwork/effects/fx_settings.hpp"

namespace sigwork {

class FlangerUnit {
 public:
  // Allocates two lines of floor(0.03 * rate) + 4 samples (at least 2).
  explicit FlangerUnit(float sample_rate);

  // Lines silent, LFO phase 0, damping states 0 (the damping coefficient is kept).
  void reset() noexcept;

  // One stereo sample with the flanger fields of `settings`. Non-finite settings are
  // ignored (rate) or count as 0 (depth, delay, feedback, mix, phase); mix is kept in 0..1.
  StereoSample process(StereoSample in, const FxSettings& settings) noexcept;

 private:
  DelayLine left_;
  DelayLine right_;
  double phase_ = 0.0;  // turns, 0..1, shared by both LFOs
  // LFO increment (turns per sample) of cached_lfo_rate_; NaN: none yet.
  float cached_lfo_rate_ = std::numeric_limits<float>::quiet_NaN();
  double increment_ = 0.0;
  // Swing and centre delay (samples) of the cached depth and delay (ms); NaN: none yet.
  float cached_depth_ = std::numeric_limits<float>::quiet_NaN();
  float cached_delay_ = std::numeric_limits<float>::quiet_NaN();
  float swing_ = 0.0f;
  float centre_ = 0.0f;
  // Right-channel LFO offset (turns) of the cached phase (degrees); NaN: none yet.
  float cached_phase_ = std::numeric_limits<float>::quiet_NaN();
  float phase_offset_ = 0.0f;
  float damp_left_ = 0.0f;
  float damp_right_ = 0.0f;
  float cached_damp_ = 20000.0f;
  float cached_rate_ = 0.0f;
  float damp_coefficient_ = 1.0f;
  float sample_rate_ = 0.0f;
};

}  // namespace sigwork

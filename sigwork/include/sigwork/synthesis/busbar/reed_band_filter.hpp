#pragma once
// One resonant band of the Compact's reed voices: a state-variable band pass whose centre and
// Q come from the voicing each sample, with its tangent cached. Audio thread.

#include <cmath>

namespace sigwork {

class ReedBandFilter {
 public:
  // States 0; the cached centre and rate unset, so the next sample recomputes.
  void reset() noexcept;

  // The band-pass output for one input sample, normalised to unity at the centre (band / Q).
  // centre_hz is scaled by clamp(shift, 0.25, 4), floored at 20 Hz and limited to 0.45 x the
  // rate (1000 Hz when shift or centre is not finite); q is clamped to 0.5..10 (1 when not
  // finite).
  float process(float input, float centre_hz, float q, float shift, float sample_rate) noexcept;
  // Caches the coefficients of these settings as process does (the cache only ever holds those
  // of the settings last given, so filling it early changes no output).
  void tune(float centre_hz, float q, float shift, float sample_rate) noexcept;
  // process with the settings of the last tune, whose rate was not NaN.
  float process_tuned(float input) noexcept {
    if (input == 0.0f && state1_ == 0.0f && state2_ == 0.0f) return 0.0f;
    return step(input);
  }

  // Both states 0: silence in gives silence out.
  bool at_rest() const noexcept { return state1_ == 0.0f && state2_ == 0.0f; }

 private:
  // One sample through the tuned filter.
  float step(float input) noexcept {
    if (!std::isfinite(state1_) || !std::isfinite(state2_)) {
      state1_ = 0.0f;
      state2_ = 0.0f;
    }
    const float d = input - state2_;
    const float band = a1_ * state1_ + a2_ * d;
    const float low = state2_ + a2_ * state1_ + a3_ * d;
    state1_ = 2.0f * band - state1_;
    state2_ = 2.0f * low - state2_;
    if (std::fabs(state1_) < 1e-24f && std::fabs(state2_) < 1e-24f) {
      state1_ = 0.0f;
      state2_ = 0.0f;
    }
    return band / q_;
  }

  float state1_ = 0.0f;
  float state2_ = 0.0f;
  float centre_ = 0.0f;
  float rate_ = 0.0f;
  float g_ = 0.0f;
  // Coefficients of the cached centre, rate and clamped Q.
  float q_ = 0.0f;
  float a1_ = 0.0f;
  float a2_ = 0.0f;
  float a3_ = 0.0f;
  bool cached_ = false;
};

}  // namespace sigwork

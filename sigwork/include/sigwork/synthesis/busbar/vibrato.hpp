#pragma once
// The organ's vibrato: one sine oscillator with an on/off fade that yields the pitch
// deviation handed to ToneGenerator::tick each sample. Audio thread.

#include <limits>

namespace sigwork {

class Vibrato {
 public:
  // sample_rate is the engine's rate (at least 8000).
  explicit Vibrato(float sample_rate) noexcept;

  // Phase 0 and fade 0.
  void reset() noexcept;

  // One sample: rate in Hz (not finite: 4.5, else clamped to 0.5..12), depth in cents
  // (not finite: 0, else clamped to 0..100). The fade moves toward on (5 ms time constant) or
  // off (10 ms) and snaps within 1e-6; while it is exactly 0 the phase is held at 0, so a
  // faded-out vibrato restarts rising from phase 0. Returns the deviation as a fraction of
  // the frequency, bounded by +-max_deviation (0 when not finite).
  float next_deviation(float rate_hz, float depth_cents, bool on, float max_deviation) noexcept;

  double phase() const noexcept { return phase_; }
  float fade() const noexcept { return fade_; }

 private:
  float sample_rate_ = 44100.0f;
  float on_coef_ = 0.0f;
  float off_coef_ = 0.0f;
  double phase_ = 0.0;  // 0 <= phase < 1
  float fade_ = 0.0f;   // 0..1
  // The phase step and the frequency swing of the last rate and depth, recomputed only when
  // those move (NaN: none yet).
  float step_rate_ = std::numeric_limits<float>::quiet_NaN();
  double step_ = 0.0;
  float swing_depth_ = std::numeric_limits<float>::quiet_NaN();
  double swing_ = 0.0;
};

}  // namespace sigwork

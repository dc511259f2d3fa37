#pragma once
// The Chorus effect: one to four panned, LFO-swept, drifting taps on two delay lines and a
// tone low pass. Audio thread; chorus_voice_pan and chorus_voice_spread also the editor's.

#include <array>
#include <cstdint>
#include <limits>

#include "sigwork/dsp/delay_line.hpp"
#include "sigwork/dsp/stereo_sample.hpp"
#include "sigwork/effects/fx_settings.hpp"
#include "sigwork/params/fx/fx_enums.hpp"

namespace sigwork {

// Left and right gain of one voice.
struct ChorusPan {
  float left = 0.0f;
  float right = 0.0f;
};

using ChorusPanGains = std::array<ChorusPan, 4>;

class ChorusUnit {
 public:
  static constexpr std::uint8_t k_max_voices = 4;

  // Allocates both lines (45 ms each) for sample_rate (Hz, with 0.45 * rate >= 10).
  // Built off the audio thread.
  explicit ChorusUnit(float sample_rate);

  // Lines, LFO, tone, drift, pan cache, voice count and input ramp back to the start state.
  void reset() noexcept;

  // One stereo sample, reading the chorus_* fields of the settings; the result holds the
  // unit's own dry/wet mix.
  StereoSample process(StereoSample in, const FxSettings& settings) noexcept;

 private:
  // Per-sample tap parameters shared by every voice, in samples and cycles.
  struct Taps {
    float delay = 0.0f;
    float depth = 0.0f;
    float drift_left = 0.0f;
    float drift_right = 0.0f;
    float phase_step = 0.0f;
  };

  // One line's random drift of the base delay: a value held for 0.5 s, smoothed twice.
  struct Drift {
    std::uint32_t state = 0;
    float held = 0.0f;
    float stage1 = 0.0f;
    float stage2 = 0.0f;
    std::uint32_t counter = 0;
  };

  float drift_offset(Drift& drift, float amount, float headroom) noexcept;
  float lfo(double phase) const noexcept;
  StereoSample render_voices(std::uint8_t voices, const ChorusPanGains& gains,
                             const Taps& taps) const noexcept;
  void restart_drift() noexcept;

  DelayLine line_left_;
  DelayLine line_right_;
  double lfo_phase_ = 0.0;
  // LFO increment (cycles per sample) of cached_rate_; NaN rate: none yet.
  float cached_rate_ = std::numeric_limits<float>::quiet_NaN();
  double increment_ = 0.0;
  // Tap delay, depth and phase step (drift excluded) of the cached delay, depth (ms) and
  // phase (degrees); NaN: none yet.
  float cached_delay_ = std::numeric_limits<float>::quiet_NaN();
  float cached_depth_ = std::numeric_limits<float>::quiet_NaN();
  float cached_phase_ = std::numeric_limits<float>::quiet_NaN();
  Taps taps_{};
  float headroom_total_ = 0.0f;  // samples between the tap delay and a delay of 1
  float tone_left_ = 0.0f;
  float tone_right_ = 0.0f;
  float tone_cutoff_ = 20000.0f;
  float tone_rate_ = 0.0f;
  float tone_coef_ = 1.0f;
  bool tone_primed_ = false;
  std::array<Drift, 2> drift_{};
  std::uint32_t hold_length_ = 1;
  float drift_coef_ = 0.0f;
  ChorusPanGains pan_{};
  std::uint8_t pan_voices_ = 0;
  float pan_spread_ = -1.0f;
  std::uint8_t voices_ = 0;
  std::uint8_t previous_voices_ = 0;
  float crossfade_ = 1.0f;
  float shape_ = 0.0f;
  float input_ramp_ = 0.0f;
  float step_10ms_ = 0.0f;
  float step_20ms_ = 0.0f;
  float sample_rate_ = 0.0f;
};

// Pan gains of the voices for a voice count (0..4) and a spread (0 = all centred, 1 = outer
// voices hard left and right): one voice is unity on both sides; n >= 2 voices are placed
// at chorus_voice_spread with equal-power gains sqrt(2 / n). Unused voices get 0.
ChorusPanGains chorus_voice_pan(std::uint8_t voices, float spread) noexcept;

// Stereo position (-spread .. +spread) of voice `index` of `voices`; 0 when voices < 2.
float chorus_voice_spread(std::uint8_t voices, unsigned index, float spread) noexcept;

}  // namespace sigwork

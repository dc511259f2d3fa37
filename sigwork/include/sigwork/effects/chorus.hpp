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

  using VoiceValues = std::array<float, k_max_voices>;

  float drift_offset(Drift& drift, float amount, float headroom) noexcept;
  // The LFO at a phase (turns) whose sine, sin(2 pi phase) as a float, is `sine`.
  float lfo(double phase, float sine) const noexcept;
  // Turns between voice 0 and voice k (k * phase_step) as cosine and sine, for voice_sines.
  void set_voice_offsets(float phase_step) noexcept;
  // sin(2 pi phase) as a float for the phases of voices 0 .. count - 1 (the LFO phase plus
  // k * phase_step), each the float of that sine itself. Voices 1 .. 3 come from the angle
  // sum of voice 0 and their offset; a sum too close to a float rounding boundary for its
  // error to be sure of the float is recomputed from the voice's own phase.
  VoiceValues voice_sines(int count, float phase_step) const noexcept;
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
  std::array<double, k_max_voices> offset_cos_{};  // of set_voice_offsets; index 0 unused
  std::array<double, k_max_voices> offset_sin_{};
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

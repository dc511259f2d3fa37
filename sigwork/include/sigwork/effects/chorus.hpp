#pragma once
// The Chorus effect: one to four panned, LFO-swept, drifting taps on two delay lines and a
// tone low pass. Audio thread; chorus_voice_pan and chorus_voice_spread also the editor's.

#include <array>
#include <cstdint>
#include <limits>
#include <span>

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
  // out[i] = process(in[i], *settings[i]) for each i in turn, the same results and the same
  // state after, for the first min(sizes, k_max_run) samples. While the voice count and the
  // spread stand, the taps of the whole run are found first, then the lines' reads (at once
  // where they reach behind the run's writes) and the pans across the run.
  void process_run(std::span<const StereoSample> in, std::span<const FxSettings* const> settings,
                   std::span<StereoSample> out) noexcept;

  static constexpr std::size_t k_max_run = 32;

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

  // One value a voice, voice k in lane k.
  using VoiceValues = FloatLanes;

  // The first part of `process`: the input written to the lines.
  void write_input(StereoSample in) noexcept;
  // The next: the LFO, settings, drift, shape, voice count and pans one sample on; the tap
  // parameters of that sample.
  Taps advance(const FxSettings& settings) noexcept;
  // The last part: the tone low pass and the dry/wet mix of the voices' sum `wet`.
  StereoSample finish(StereoSample in, StereoSample wet, const FxSettings& settings) noexcept;
  // Whether the voice count and the spread (and so the pans) stay as they are through the
  // run, with no crossfade between voice counts: process_run may then gather its reads.
  bool voices_stand(std::span<const FxSettings* const> settings) const noexcept;
  float drift_offset(Drift& drift, float amount, float headroom) noexcept;
  // The LFO at a phase (turns) whose sine, sin(2 pi phase) as a float, is `sine`, for a shape
  // with some triangle in it (shape_ above 0; at 0 the LFO is the sine itself).
  float lfo(double phase, float sine) const noexcept;
  // Turns between voice 0 and voice k (k * phase_step) as cosine and sine, for voice_sines.
  void set_voice_offsets(float phase_step) noexcept;
  // Moves turn_sin_ and turn_cos_ to the present LFO phase.
  void advance_turn() noexcept;
  // sin(2 pi phase) as a float for the phases of voices 0 .. count - 1 (the LFO phase plus
  // k * phase_step), each the float of that sine itself. Voice 0 comes from the turn's sine,
  // voices 1 .. 3 from the angle sum with their offset; a value too close to a float rounding
  // boundary for its error to be sure of the float is taken from the voice's own phase.
  VoiceValues voice_sines(int count, float phase_step) const noexcept;
  // Tap delays (samples, drift excluded) of voices 0 .. count - 1 at the present LFO phase.
  VoiceValues voice_swings(int count, const Taps& taps) const noexcept;
  StereoSample render_voices(std::uint8_t voices, const ChorusPanGains& gains,
                             const Taps& taps) const noexcept;
  void restart_drift() noexcept;
  // process_run of a run (of at most k_max_run samples) whose voices stand, and the same
  // built for AVX-512 and for AVX2.
  void run_standing(std::span<const StereoSample> in, std::span<const FxSettings* const> settings,
                    std::span<StereoSample> out) noexcept;
  void run_standing_avx512(std::span<const StereoSample> in,
                           std::span<const FxSettings* const> settings,
                           std::span<StereoSample> out) noexcept;
  void run_standing_avx2(std::span<const StereoSample> in,
                         std::span<const FxSettings* const> settings,
                         std::span<StereoSample> out) noexcept;

  DelayLine line_left_;
  DelayLine line_right_;
  double lfo_phase_ = 0.0;
  // sin and cos of turn_ (2 pi lfo_phase_ at the last advance_turn; NaN: none yet), with the
  // samples since they were last taken from sin and cos.
  double turn_ = std::numeric_limits<double>::quiet_NaN();
  double turn_sin_ = 0.0;
  double turn_cos_ = 1.0;
  std::uint32_t since_anchor_ = 0;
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
  bool avx2_ = false;
  bool avx512_ = false;
};

// Pan gains of the voices for a voice count (0..4) and a spread (0 = all centred, 1 = outer
// voices hard left and right): one voice is unity on both sides; n >= 2 voices are placed
// at chorus_voice_spread with equal-power gains sqrt(2 / n). Unused voices get 0.
ChorusPanGains chorus_voice_pan(std::uint8_t voices, float spread) noexcept;

// Stereo position (-spread .. +spread) of voice `index` of `voices`; 0 when voices < 2.
float chorus_voice_spread(std::uint8_t voices, unsigned index, float spread) noexcept;

}  // namespace sigwork

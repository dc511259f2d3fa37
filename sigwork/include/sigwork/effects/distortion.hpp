#pragma once
// One channel of the Distortion effect (low cut, crossover, 2x oversampled anti-aliased
// waveshaper, tone, presence, DC blocker, level match, mix): audio thread. The response
// functions at the end are pure and serve the editor's distortion views on its thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "sigwork/dsp/biquad_design.hpp"
#include "sigwork/effects/filter.hpp"
#include "sigwork/effects/fx_settings.hpp"

namespace sigwork {

class DistortionUnit {
 public:
  // Samples between input and output on the dry and on the wet path.
  static constexpr int k_latency = 31;
  // Most samples one process_run call takes.
  static constexpr std::size_t k_max_run = 32;

  // Back to the start state (the state of a new unit).
  void reset() noexcept { *this = DistortionUnit{}; }

  // One sample of one channel with the distortion fields of `settings`; `sample_rate` is
  // the chain's rate. Input limited to +-100, non-finite input and settings replaced.
  float process(float x, const FxSettings& settings, float sample_rate) noexcept;
  // `process` for a pair of channels at once (left, right): the two channels' steps are
  // interleaved, so their long chains of dependent arithmetic overlap. Same results.
  static std::array<float, 2> process_pair(std::array<DistortionUnit, 2>& units,
                                           std::array<float, 2> x, const FxSettings& settings,
                                           float sample_rate) noexcept;
  // out[i] = process(in[i], *settings[i], sample_rate) for each i in turn, the same results
  // and the same state after. The run is worked stage by stage: the half-band sums of
  // different samples do not depend on each other, so several go through the vector unit at
  // once, and the libm calls of the Soft shaper and of the level match are made in loops of
  // their own, where they overlap. Takes the first min(sizes, k_max_run) samples.
  void process_run(std::span<const float> in, std::span<const FxSettings* const> settings,
                   float sample_rate, std::span<float> out) noexcept;

 private:
  // Room for the values a sample reads back (k_latency) behind a whole run written ahead of
  // them, so that no value of a run overwrites one a later stage of that run still reads.
  static constexpr std::size_t k_ring = 64;
  static_assert(k_ring >= k_latency + k_max_run);

  // Coefficients that depend only on the sample rate (and the fixed damping of the low
  // cut and crossover filters).
  struct RateConstants {
    float rate = 0.0f;  // 0: not made yet
    float damping = 0.0f;
    float tone_pole = 0.0f;
    float slow = 0.0f;
    float fast = 0.0f;
    float gain_fall = 0.0f;
    float gain_rise = 0.0f;
    float shape_step = 0.0f;
    float dc_pole = 0.0f;
  };

  // One shaper's memory: its previous input, and ln cosh (the soft shape's antiderivative)
  // of the last input it was made for, so that each input is transformed only once.
  struct ShaperState {
    float input = 0.0f;
    float soft_integral = 0.0f;
    float integral_of = std::numeric_limits<float>::quiet_NaN();
  };

  // Two half-samples, the older one first. shape_halves: the two shaped half-samples of one
  // shape; `scaled` is the drive as that shape applies it and `offset` the shape's value at
  // the bias. Advances the shaper's state.
  struct Halves {
    float first = 0.0f;
    float second = 0.0f;
  };
  static Halves shape_halves(std::uint8_t shape, float a, float b, float scaled, float bias,
                             float offset, ShaperState& state) noexcept;

  // The distortion fields of the settings for one sample, made safe once for all channels.
  struct Frame {
    float rate = 1.0f;
    float drive = 1.0f;
    float tone = 0.5f;
    float mix = 0.0f;
    float bias = 0.0f;
    float low_cut = 20.0f;
    float xover = 150.0f;
    float keep = 0.0f;
    float presence = 0.0f;  // dB, in 0.05 dB steps
    std::uint8_t shape = 0;
  };
  static Frame frame(const FxSettings& settings, float sample_rate) noexcept;

  // One sample of N channels (units[c] runs channel c): the channels go through every step
  // together. split: low cut and crossover, returns the shaper's input (it goes into the
  // ring at the newest slot, index_); upsample: the half-samples A and B of the shaper input
  // `newest` in `slot`; shape: the shaper on A and B, starting a crossfade when the shape
  // changes; downsample: the output of the shaped half-samples in `slot`, once the first of
  // them is in the ring; finish: tone, presence, DC blocker, level match and mix of the
  // downsampled shaper output w of the sample in `slot`.
  template <std::size_t N>
  static std::array<float, N> run(const std::array<DistortionUnit*, N>& units,
                                  const std::array<float, N>& x, const FxSettings& settings,
                                  float sample_rate) noexcept;
  float split(float x, const Frame& f) noexcept;
  // The two halves of split: the rate constants and the filters' coefficients for the frame,
  // then the filter step with them.
  void tune(const Frame& f) noexcept;
  float split_tuned(float x, const Frame& f) noexcept;
  Halves upsample(float newest, std::uint32_t slot) const noexcept;
  Halves shape(float a, float b, const Frame& f) noexcept;
  // The current shape's value at `bias` into offset_, made again only when shape or bias moved.
  void follow_offset(float bias) noexcept;
  // Whether `shape` would run the Soft shaper alone for every one of `frames`: the unit is
  // primed, no crossfade runs and every frame asks for Soft.
  bool runs_soft(std::span<const Frame> frames) const noexcept;
  // `shape` for the consecutive samples of `frames` from `first` when runs_soft holds: the
  // shaper's inputs are read from the rings (`sums`: each sample's upsampling filter sum)
  // and its output written back, the same values and state as sample by sample.
  void shape_soft_run(std::span<const Frame> frames, const float* sums,
                      std::uint32_t first) noexcept;
  float downsample(std::uint32_t slot) const noexcept;
  float finish(float w, const Frame& f, std::uint32_t slot) noexcept;
  // The two ends of finish around the level match: the wet signal (tone, presence and DC
  // blocker of w), and the mix of the gained wet signal with the dry path.
  float wet_step(float w, const Frame& f) noexcept;
  float mix(float wet, float gain, const Frame& f, std::uint32_t slot) const noexcept;
  // finish for the consecutive samples of `frames` from `first`, w[i] the downsampled shaper
  // output of sample i, into out[i]: the same values and state as sample by sample.
  void finish_run(std::span<const Frame> frames, const float* w, std::uint32_t first,
                  float* out) noexcept;

  // The slot `samples` before `slot`.
  static std::uint32_t back(std::uint32_t slot, std::uint32_t samples) noexcept {
    return (slot + k_ring - samples) % k_ring;
  }
  // In a doubled ring: the 31 values before `slot`, oldest first, followed by the next ones.
  static const float* window(const std::array<float, 2 * k_ring>& ring,
                             std::uint32_t slot) noexcept {
    return &ring[back(slot, k_latency)];
  }
  // The upsampler's pass-through half-sample (B) of the sample in `slot`, and the
  // downsampler's start, its share of the second half-samples.
  float pass_through(std::uint32_t slot) const noexcept { return up_ring_[back(slot, 15)]; }
  float down_start(std::uint32_t slot) const noexcept {
    return 0.5f * down_second_[back(slot, 16)];
  }
  // `value` into both copies of `slot` of a doubled ring.
  static void put(std::array<float, 2 * k_ring>& ring, std::uint32_t slot, float value) noexcept {
    ring[slot] = value;
    ring[slot + k_ring] = value;
  }

  void make_constants(float rate) noexcept;
  float presence_step(float x, float presence_db, float rate) noexcept;
  // The level match's steps: detect_levels runs the level detectors and returns the
  // amplitude ratio sqrt(in / out) within 0.02 .. 16 that the gain follows, or 0 when a
  // level is too low to follow; follow_gain moves the log gain toward `target`, the ratio's
  // ln; level_match runs both and returns the gain.
  float detect_levels(float shaper_in, float wet) noexcept;
  void follow_gain(float target) noexcept;
  float level_match(float shaper_in, float wet) noexcept;

  // Histories of the shaper's input and of its first half-samples, each stored twice in a
  // row so that the values from 31 before a run's first sample to its last always lie
  // contiguous (the half-band filters read them without wrapping).
  std::array<float, 2 * k_ring> up_ring_{};
  std::array<float, 2 * k_ring> down_first_{};
  std::array<float, k_ring> down_second_{};
  std::array<float, k_ring> dry_lows_{};
  std::array<float, k_ring> dry_allpass_{};
  // Slot of the newest value in every ring above.
  std::uint32_t index_ = 0;

  float shelf_gain_ = std::numeric_limits<float>::quiet_NaN();
  float shelf_rate_ = std::numeric_limits<float>::quiet_NaN();
  BiquadCoefficientsF32 shelf_{};
  float shelf_z1_ = 0.0f;
  float shelf_z2_ = 0.0f;

  float dc_prev_in_ = 0.0f;
  float dc_prev_out_ = 0.0f;

  StateVariableFilter xover1_{};
  StateVariableFilter xover2_{};

  ShaperState shaper_{};
  ShaperState prev_shaper_{};
  float shape_fade_ = 1.0f;  // 1: no crossfade running
  std::uint8_t shape_ = 0;
  std::uint8_t prev_shape_ = 0;
  bool prime_ = true;

  // The current shape's value at the bias, for offset_shape_ and offset_bias_.
  float offset_ = 0.0f;
  float offset_bias_ = std::numeric_limits<float>::quiet_NaN();
  std::uint8_t offset_shape_ = 0;

  float tone_lp_ = 0.0f;

  float slow_in_ = 0.0f;
  float slow_out_ = 0.0f;
  float fast_in_ = 0.0f;
  float fast_out_ = 0.0f;
  float log_gain_ = 0.0f;

  RateConstants constants_{};
  StateVariableFilter low_cut_{};
};

// The anti-aliased shaper (first-order antiderivative): x1 the new input, x0 the previous
// one. Shape 0 Soft (tanh), 1 Hard (clip at +-1), any other value Fold (sine).
float adaa_shape(std::uint8_t shape, float x1, float x0) noexcept;

// Static transfer f(drive' x + bias) - f(bias) without oversampling or level match;
// drive' = max(drive, 1), for Fold scaled to 1 + (drive' - 1) * 7 / 19.
float distortion_transfer(std::uint8_t shape, float drive, float bias, float x) noexcept;

// Magnitude of the distortion's low cut (Butterworth high pass at max(cutoff, 20) Hz).
float filter_response(float cutoff, float freq, float sample_rate) noexcept;

// Magnitude of the tone stage (1 kHz one-pole blended by tone 0..1) times the presence
// shelf (3 kHz high shelf of `presence` dB, not stepped).
float distortion_tone_response(float tone, float presence, float freq, float sample_rate) noexcept;

// Low- and high-branch magnitudes of the crossover's Linkwitz-Riley split; they add up to 1.
struct CrossoverResponse {
  float low = 0.0f;
  float high = 0.0f;
};
CrossoverResponse crossover_response(float xover, float freq, float sample_rate) noexcept;

}  // namespace sigwork

#pragma once
// The Flanger effect: a short LFO-swept delay per channel with signed feedback, a damping
// low pass in the feedback path and a right-channel LFO phase offset. Audio thread (built
// with its delay lines on the thread that builds the chain).

#include <cstddef>
#include <limits>
#include <span>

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
  // out[i] = process(in[i], *settings[i]) for each i in turn, the same results and the same
  // state after, for the first min(sizes, k_max_run) samples: the LFO of the whole run
  // first, then the lines sample by sample. While every tap reaches behind the run's writes,
  // the run's reads are made at once before them.
  void process_run(std::span<const StereoSample> in, std::span<const FxSettings* const> settings,
                   std::span<StereoSample> out) noexcept;

  static constexpr std::size_t k_max_run = 32;

 private:
  // Read delays (samples) of the left and right tap.
  struct TapDelays {
    float left = 1.0f;
    float right = 1.0f;
  };

  // The first part of `process`: the LFO and settings one sample on, giving the tap delays.
  // The last, after the lines' reads `taps` at those delays: the damping, feedback writes
  // and mix of that sample.
  TapDelays sweep(const FxSettings& settings) noexcept;
  StereoSample voice(StereoSample in, const FxSettings& settings, StereoSample taps) noexcept;
  // process_run of a run of at most k_max_run samples, and the same built for AVX2.
  void run(std::span<const StereoSample> in, std::span<const FxSettings* const> settings,
           std::span<StereoSample> out) noexcept;
  void run_avx2(std::span<const StereoSample> in, std::span<const FxSettings* const> settings,
                std::span<StereoSample> out) noexcept;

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
  bool avx2_ = false;
};

}  // namespace sigwork

#pragma once
// The Delay effect: a stereo echo with crossfading Digital, Ping-Pong, Tape and BBD
// characters and filtered feedback. Audio thread; delay_loop_response also the editor's.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "sigwork/dsp/delay_line.hpp"
#include "sigwork/dsp/one_pole.hpp"
#include "sigwork/dsp/stereo_sample.hpp"
#include "sigwork/effects/delay_bbd_voice.hpp"
#include "sigwork/effects/fx_settings.hpp"
#include "sigwork/params/fx/fx_enums.hpp"

namespace sigwork {

class DelayUnit {
 public:
  // Allocates every line for delay times up to max_time seconds (the chain passes 2.5) at
  // sample_rate (Hz, > 0). Built off the audio thread.
  DelayUnit(float sample_rate, float max_time);

  // Lines and filter states cleared; the next sample jumps to the target time and type.
  void reset() noexcept;

  // One stereo sample, reading the delay_* fields of the settings (a delay_type beyond the
  // DelayType values acts as Digital); the result holds the unit's own dry/wet mix.
  StereoSample process(StereoSample in, const FxSettings& settings) noexcept;
  // out[i] = process(in[i], *settings[i]) for each i in turn, the same results and the same
  // state after, for the first min(sizes, k_max_run) samples. A run of the BBD alone, settled
  // (no glide, no crossfade) under the same delay settings throughout, goes to the voices'
  // run form.
  void process_run(std::span<const StereoSample> in, std::span<const FxSettings* const> settings,
                   std::span<StereoSample> out) noexcept;

  static constexpr std::size_t k_max_run = BbdVoice::k_max_run;

  // The gliding delay time in seconds.
  float time() const noexcept { return time_; }

 private:
  StereoSample process_clean(StereoSample in, float feedback) noexcept;
  // The loop's feedback amount for these settings, after retuning the cut filters when their
  // (finite) corners moved.
  float follow_loop_settings(const FxSettings& s) noexcept;
  // True when every sample of the run would be the BBD voices alone with the state as it
  // is: not the first sample, the BBD fully in, the time, the Tape and Ping-Pong amounts at
  // their targets, and the same delay settings in every sample.
  bool runs_settled_bbd(std::span<const FxSettings* const> settings) const noexcept;

  DelayLine line_left_;
  DelayLine line_right_;
  BbdVoice voices_;
  // Left high cut, left low cut, right high cut, right low cut.
  std::array<float, 4> loop_state_{};
  float cut_low_input_ = std::numeric_limits<float>::quiet_NaN();
  float cut_high_input_ = std::numeric_limits<float>::quiet_NaN();
  DelayCutCoefficients cut_{};
  float sample_rate_ = 0.0f;
  float max_time_ = 0.0f;
  float time_ = 0.3f;
  float tape_amount_ = 0.0f;
  float pingpong_amount_ = 0.0f;
  float bbd_amount_ = 0.0f;
  float wow_phase_ = 0.0f;
  float flutter_phase_ = 0.0f;
  bool clean_running_ = true;
  bool voices_running_ = true;
  bool first_sample_ = true;
  DelayType last_plain_type_ = DelayType::Digital;
  float glide_step_ = 0.0f;
  float bbd_step_ = 0.0f;
  float tape_step_ = 0.0f;
  float pingpong_step_ = 0.0f;
};

// Linear magnitude at frequency_hz of the delay's feedback filter (the high-cut low pass
// times one minus the low-cut low pass) for the coefficients delay_cut_coefficients gives.
// A coefficient of exactly 0 makes its low pass 0. Pure; any thread.
float delay_loop_response(DelayCutCoefficients coefficients, float frequency_hz,
                          float sample_rate) noexcept;

}  // namespace sigwork

#pragma once
// The eight-slot effects chain: one unit of each kind, run in the player's order, a sample or
// a short run of samples at a time, each slot faded in and out over 10 ms. Audio thread (built,
// reset and rebuilt by the host's activation and reset calls while the plug-in is locked).

#include <array>
#include <cstddef>
#include <span>

#include "sigwork/dsp/stereo_sample.hpp"
#include "sigwork/effects/channel_pair.hpp"
#include "sigwork/effects/chorus.hpp"
#include "sigwork/effects/delay.hpp"
#include "sigwork/effects/distortion.hpp"
#include "sigwork/effects/eq.hpp"
#include "sigwork/effects/filter.hpp"
#include "sigwork/effects/flanger.hpp"
#include "sigwork/effects/fx_settings.hpp"
#include "sigwork/effects/reverb.hpp"
#include "sigwork/effects/rotary.hpp"
#include "sigwork/params/fx/fx_enums.hpp"
#include "sigwork/params/fx/fx_order.hpp"
#include "sigwork/params/fx/fx_params.hpp"

namespace sigwork {

using FxEnables = std::array<bool, k_effect_kind_count>;  // by EffectKind

class FxChain {
 public:
  // Longest delay time the delay unit is built for, s.
  static constexpr float k_max_delay_time = 2.5f;
  // Most samples one run_block call takes.
  static constexpr std::size_t k_max_block = 32;

  // Builds every unit for the rate (allocates all delay lines; any rate down to 1 kHz):
  // all enabled, order 0..7, nothing running. Main thread.
  explicit FxChain(float sample_rate);

  // Every unit to its reset state, nothing running; enables, order and the switched-on
  // flags stay.
  void reset() noexcept;
  // Clears one unit's state (delay lines, filters), keeping its buffers and rate.
  void reset_unit(EffectKind kind) noexcept;

  // Takes new enables (by kind) and order (by slot), noting which kinds were switched on
  // since the unit last started, so that they fade in from silence.
  void update_enable_edges(const FxEnables& enables, const FxOrder& order) noexcept;
  // Once per block before the first sample: order, enables and the reverb pre-delay from
  // the parameters; publishes the rotor angles into the live values.
  void update_from_params(const FxParams& params) noexcept;

  // One stereo sample through the unit of `kind`, with that unit's own dry/wet mix.
  StereoSample process_unit(EffectKind kind, StereoSample in, const FxSettings& settings) noexcept;
  // One mono sample (the organ's output) through the eight slots in order. A slot whose
  // mix is 0 (every kind but the distortion) or that is off and faded out is skipped; a
  // unit that starts is reset first, so it never replays old state.
  StereoSample run_slots(float x, const FxSettings& settings) noexcept;
  // Mono samples in[i] with settings[i] through the eight slots into out[i]: what run_slots
  // gives sample by sample, worked slot by slot over the run (each slot reads only its own
  // unit and state, its input and the settings), so that a unit stays hot in the cache.
  // Takes the first min(sizes, k_max_block) samples.
  void run_block(std::span<const float> in, std::span<const FxSettings* const> settings,
                 std::span<StereoSample> out) noexcept;

  const FxOrder& order() const noexcept { return order_; }
  float sample_rate() const noexcept { return sample_rate_; }

 private:
  static std::size_t index(EffectKind kind) noexcept { return static_cast<std::size_t>(kind); }
  // One sample through the slot of `kind`: gating, start, fade and input ramp around the unit.
  void run_slot(EffectKind kind, StereoSample& signal, const FxSettings& settings) noexcept;
  // run_slot over a run in which the slot runs at full level, its input ramp done and no
  // sample gated.
  void run_steady(EffectKind kind, std::span<StereoSample> signal,
                  std::span<const FxSettings* const> settings) noexcept;
  template <EffectKind Kind>
  void run_steady_kind(std::span<StereoSample> signal,
                       std::span<const FxSettings* const> settings) noexcept;
  template <EffectKind Kind>
  StereoSample process_kind(StereoSample in, const FxSettings& settings) noexcept;
  // run_steady for the distortion when the signal is mono throughout: the left unit takes
  // the run in one call. Otherwise changes nothing and returns false.
  bool run_distortion_mono(std::span<const FxSettings* const> settings,
                           std::span<StereoSample> signal) noexcept;
  // run_steady for the filter: tuned only where the settings change, the left filter alone
  // while the signal stays mono.
  void run_filter(std::span<const FxSettings* const> settings,
                  std::span<StereoSample> signal) noexcept;

  ChorusUnit chorus_;
  FlangerUnit flanger_;
  DelayUnit delay_;
  ReverbUnit reverb_;
  RotaryUnit rotary_;
  EqUnit eq_;
  FxEnables enabled_{true, true, true, true, true, true, true, true};
  FxOrder order_{EffectKind::Filter,  EffectKind::Distortion, EffectKind::Chorus,
                 EffectKind::Flanger, EffectKind::Delay,      EffectKind::Reverb,
                 EffectKind::Eq,      EffectKind::Rotary};
  std::array<bool, k_effect_kind_count> running_{};
  std::array<bool, k_effect_kind_count> turned_on_{};
  ChannelPair<DistortionUnit> distortion_{};
  ChannelPair<StateVariableFilter> filter_{};
  std::array<float, k_effect_kind_count> fade_{};
  std::array<float, k_effect_kind_count> input_ramp_{};
  float sample_rate_ = 0.0f;
  float step_ = 0.0f;  // per sample: a 10 ms ramp
};

}  // namespace sigwork

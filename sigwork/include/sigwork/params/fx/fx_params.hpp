#pragma once
// The effects block of the parameter set: the eight units' parameters, the
// chain order, the XY-pad assignments and the rotor angles that the audio side
// publishes, with the services the render and the editor share over them.
// Parameter values are atomics (any thread); see each method for its thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "sigwork/effects/fx_settings.hpp"
#include "sigwork/params/fx/fx_enums.hpp"
#include "sigwork/params/fx/fx_knob.hpp"
#include "sigwork/params/fx/fx_order.hpp"
#include "sigwork/params/fx/fx_unit_params.hpp"
#include "sigwork/params/param_write.hpp"

namespace sigwork {

// Element 0 the rotary horn angle, element 1 the drum angle, in turns [0, 1):
// written by the audio thread once per block, read by the editor.
using FxLiveValues = std::array<std::atomic<float>, 2>;

class FxParams {
 public:
  // Every parameter with its default from `defaults` (mode bytes as variant
  // indices), the slots from `default_order` (slot n stores kind + 1), the pads
  // at x 0, y 1, the live values at 0. Main thread.
  FxParams(const FxSettings& defaults, const FxOrder& default_order);

  // The knobs an effect panel shows, in display order; a kind outside 0..7
  // gives the Filter's list. Editor thread (allocates).
  std::vector<FxKnob> knobs_for(std::uint8_t kind);

  // The two distinct knob indices that the kind's XY pad drives (x, y): the
  // pad values clamped into the knob list, y moved to the next knob (wrapping)
  // when both are equal. Editor thread.
  std::pair<std::size_t, std::size_t> pad_axes(std::uint8_t kind);

  // The effective chain order: the eight slot values, slot 1 first, through
  // normalize_fx_order. Any thread.
  FxOrder chain_order() const noexcept;

  // Eight writes, slot 1 first, storing `order` (kinds by slot) as kind + 1;
  // a slot past the end of `order` gets 0. Editor thread (allocates).
  std::vector<ParamWrite> order_writes(std::span<const std::uint8_t> order);

  // The "On" values in EffectKind order. Any thread.
  std::array<bool, k_effect_kind_count> enables() const noexcept;

  // The float parameter behind modulation slot 0..22, or null for any other slot.
  const plugkit::FloatParam* mod_param(std::uint8_t slot) const noexcept;

  // The plain value of the slot's parameter at `base` moved by a normalised
  // `offset`, kept in the range and snapped to the parameter's step. A slot
  // outside 0..22 returns `base`; an offset that is not finite counts as 0.
  // Audio and editor threads; no allocation.
  float modulated_value(std::uint8_t slot, float base, float offset) const noexcept;

  // The current (unmodulated) value of every effect setting that a sound holds;
  // an enumeration index outside its type reads as the first member. The "On",
  // sync, slot and pad parameters and the reverb pre-delay are not part of it.
  // Editor thread.
  FxSettings preset_section() const noexcept;

  // Twelve writes that put back what no sound stores: the eight slots' default
  // order, the chorus, flanger and delay sync (a default outside 1..12 as 0, the
  // free rate) and the reverb pre-delay. Editor thread (allocates).
  std::vector<ParamWrite> unstored_default_writes();

  // Calls fn(param, field) for every float effect parameter the render smooths, with the
  // FxSettings field it feeds. Any thread (the calls decide what they touch).
  template <typename Fn>
  void for_each_smoothed(Fn&& fn);

  FilterParams filter;
  DistortionParams dist;
  ChorusParams chorus;
  FlangerParams flanger;
  DelayParams delay;
  ReverbParams reverb;
  EqParams eq;
  RotaryParams rotary;
  std::array<FxSlotParams, k_effect_kind_count> slots;
  std::array<FxPadParams, k_effect_kind_count> pads;  // by EffectKind
  std::shared_ptr<FxLiveValues> live_values;

  // Counts every change of the smoothed parameters (see plugkit::FloatParam::count_changes_in);
  // shared so that it stays where the parameters point when the set is moved. Any thread.
  std::shared_ptr<std::atomic<std::uint32_t>> smoothed_changes;

  // The smoothed values of the last sample that left every smoother settled, with the change
  // count they were read at: valid while the count stands. Audio thread only.
  struct SettledSmoothing {
    FxSettings settings;
    std::uint32_t changes = 0;
    bool valid = false;
  };
  SettledSmoothing settled;
};

template <typename Fn>
void FxParams::for_each_smoothed(Fn&& fn) {
  fn(dist.drive, &FxSettings::dist_drive);
  fn(dist.tone, &FxSettings::dist_tone);
  fn(dist.mix, &FxSettings::dist_mix);
  fn(dist.bias, &FxSettings::dist_bias);
  fn(dist.lcut, &FxSettings::dist_low_cut);
  fn(dist.pres, &FxSettings::dist_presence);
  fn(dist.xover, &FxSettings::dist_xover);
  fn(dist.keep, &FxSettings::dist_keep);
  fn(chorus.rate, &FxSettings::chorus_rate);
  fn(chorus.depth, &FxSettings::chorus_depth);
  fn(chorus.delay, &FxSettings::chorus_delay);
  fn(chorus.mix, &FxSettings::chorus_mix);
  fn(chorus.spread, &FxSettings::chorus_spread);
  fn(chorus.phase, &FxSettings::chorus_phase);
  fn(chorus.tone, &FxSettings::chorus_tone);
  fn(chorus.drift, &FxSettings::chorus_drift);
  fn(delay.time, &FxSettings::delay_time);
  fn(delay.fb, &FxSettings::delay_feedback);
  fn(delay.mix, &FxSettings::delay_mix);
  fn(delay.lcut, &FxSettings::delay_low_cut);
  fn(delay.hcut, &FxSettings::delay_high_cut);
  fn(reverb.size, &FxSettings::reverb_size);
  fn(reverb.damp, &FxSettings::reverb_damp);
  fn(reverb.width, &FxSettings::reverb_width);
  fn(reverb.mix, &FxSettings::reverb_mix);
  fn(flanger.rate, &FxSettings::flanger_rate);
  fn(flanger.depth, &FxSettings::flanger_depth);
  fn(flanger.delay, &FxSettings::flanger_delay);
  fn(flanger.fb, &FxSettings::flanger_feedback);
  fn(flanger.mix, &FxSettings::flanger_mix);
  fn(flanger.phase, &FxSettings::flanger_phase);
  fn(flanger.damp, &FxSettings::flanger_damp);
  fn(filter.cutoff, &FxSettings::fxfilter_cutoff);
  fn(filter.res, &FxSettings::fxfilter_res);
  fn(filter.mix, &FxSettings::fxfilter_mix);
  fn(eq.lcut, &FxSettings::eq_low_cut);
  fn(eq.lfreq, &FxSettings::eq_low_freq);
  fn(eq.lgain, &FxSettings::eq_low_gain);
  fn(eq.mfreq, &FxSettings::eq_mid_freq);
  fn(eq.mgain, &FxSettings::eq_mid_gain);
  fn(eq.mq, &FxSettings::eq_mid_q);
  fn(eq.hfreq, &FxSettings::eq_high_freq);
  fn(eq.hgain, &FxSettings::eq_high_gain);
  fn(eq.hcut, &FxSettings::eq_high_cut);
  fn(eq.mix, &FxSettings::eq_mix);
  fn(rotary.dist, &FxSettings::rotary_distance);
  fn(rotary.spread, &FxSettings::rotary_spread);
  fn(rotary.bal, &FxSettings::rotary_balance);
  fn(rotary.mix, &FxSettings::rotary_mix);
}

}  // namespace sigwork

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
};

}  // namespace sigwork

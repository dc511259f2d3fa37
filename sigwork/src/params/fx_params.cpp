/*
 * Holds the effect parameters and translates between them and the other forms the effects are
 * described in: knob lists, modulation slots, a chain order, a settings record. The constructor
 * builds the parameters from default settings and a default order. Reads go straight to the
 * parameters, while order_writes and unstored_default_writes set nothing themselves and return
 * values for the caller to apply. Two numberings tie the parts together: an effect kind, stored in
 * a slot as kind + 1, and a modulation slot, which knobs_for hands out and mod_param looks up.
 */
#include "sigwork/params/fx/fx_params.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sigwork {
namespace {

// Slot numbers start at 1, and the kinds come from the order: an order beginning with 2, 0 gives
// slot 1 the default 3 and slot 2 the default 1. That leaves 0 free for a slot with no kind.
template <std::size_t... I>
std::array<FxSlotParams, k_effect_kind_count> make_slots(const FxOrder& order,
                                                         std::index_sequence<I...>) {
  // kind + 1 in 8 bits, as the slot stores it.
  return {
      FxSlotParams(static_cast<int>(I + 1), static_cast<std::uint8_t>(to_byte(order[I]) + 1))...};
}

template <std::size_t... I>
std::array<FxPadParams, k_effect_kind_count> make_pads(std::index_sequence<I...>) {
  return {((void)I, FxPadParams())...};
}

// Modulation slot → parameter: the destinations 3..25 in order.
using ModParamOf = const plugkit::FloatParam& (*)(const FxParams&);
// The position in this table is the modulation slot, and a destination is its slot plus 3:
// delay.time sits at 13 and is destination 16. knobs_for repeats these positions as literals, so
// moving or inserting an entry means changing the numbers there too, or a knob would be tied to
// another parameter's slot.
constexpr std::array<ModParamOf, 23> k_mod_params{
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.filter.cutoff; },
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.filter.res; },
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.filter.mix; },
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.dist.drive; },
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.dist.tone; },
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.dist.mix; },
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.chorus.rate; },
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.chorus.depth; },
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.chorus.mix; },
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.flanger.rate; },
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.flanger.depth; },
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.flanger.fb; },
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.flanger.mix; },
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.delay.time; },
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.delay.fb; },
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.delay.mix; },
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.reverb.size; },
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.reverb.damp; },
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.reverb.mix; },
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.eq.lgain; },
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.eq.mfreq; },
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.eq.mgain; },
    [](const FxParams& fx) -> const plugkit::FloatParam& { return fx.eq.hgain; },
};

// Marks a knob that has no modulation slot. It lies past the 23 table entries, so mod_param
// answers it with a null pointer.
constexpr std::uint8_t k_none = 255;

template <typename E>
std::uint8_t enum_byte(const plugkit::EnumParam& param) noexcept {
  return to_byte(enum_from_index<E>(param.unmodulated_index()));
}

// Pairs the parameter with the plain value converted to its normalized scale, for the caller to
// apply.
ParamWrite int_write(plugkit::IntParam& param, int value) noexcept {
  return {param, param.preview_normalized(value)};
}

ParamWrite enum_write(plugkit::EnumParam& param, int index) noexcept {
  return {param, param.preview_normalized(index)};
}

}  // namespace

FxParams::FxParams(const FxSettings& defaults, const FxOrder& default_order)
    : filter(defaults),
      dist(defaults),
      chorus(defaults),
      flanger(defaults),
      delay(defaults),
      reverb(defaults),
      eq(defaults),
      rotary(defaults),
      slots(make_slots(default_order, std::make_index_sequence<k_effect_kind_count>{})),
      pads(make_pads(std::make_index_sequence<k_effect_kind_count>{})),
      live_values(std::make_shared<FxLiveValues>()),
      smoothed_changes(std::make_shared<std::atomic<std::uint32_t>>(0)) {
  for (std::atomic<float>& value : *live_values) value.store(0.0f, std::memory_order_relaxed);
  for_each_smoothed([this](plugkit::FloatParam& param, float FxSettings::*) {
    param.count_changes_in(*smoothed_changes);
  });
}

// Lists an effect's knobs as label, parameter and modulation slot. The order matters beyond
// display: pad_axes takes pad values as positions in this list, so for the reverb 0 means Size and
// 4 means Mix, and a reordering would change what a stored pad position selects. The pointers lead
// into this object and are valid only while it stays where it is.
std::vector<FxKnob> FxParams::knobs_for(std::uint8_t kind) {
  switch (static_cast<EffectKind>(kind)) {
    case EffectKind::Distortion:
      return {{"Drive", &dist.drive, 3},
              {"Tone", &dist.tone, 4},
              {"Mix", &dist.mix, 5},
              {"Bias", &dist.bias, k_none},
              {"Low cut", &dist.lcut, k_none},
              {"Presence", &dist.pres, k_none},
              {"Crossover", &dist.xover, k_none},
              {"Low keep", &dist.keep, k_none}};
    case EffectKind::Chorus:
      return {{"Rate", &chorus.rate, 6},          {"Depth", &chorus.depth, 7},
              {"Time", &chorus.delay, k_none},    {"Mix", &chorus.mix, 8},
              {"Spread", &chorus.spread, k_none}, {"Phase", &chorus.phase, k_none},
              {"Tone", &chorus.tone, k_none},     {"Drift", &chorus.drift, k_none}};
    case EffectKind::Flanger:
      return {{"Time", &flanger.delay, k_none}, {"Feedback", &flanger.fb, 11},
              {"Rate", &flanger.rate, 9},       {"Depth", &flanger.depth, 10},
              {"Mix", &flanger.mix, 12},        {"Phase", &flanger.phase, k_none},
              {"Damp", &flanger.damp, k_none}};
    case EffectKind::Delay:
      return {{"Time", &delay.time, 13},
              {"Feedback", &delay.fb, 14},
              {"Low cut", &delay.lcut, k_none},
              {"High cut", &delay.hcut, k_none},
              {"Mix", &delay.mix, 15}};
    case EffectKind::Reverb:
      return {{"Size", &reverb.size, 16},
              {"Damping", &reverb.damp, 17},
              {"Width", &reverb.width, k_none},
              {"Pre-delay", &reverb.pre, k_none},
              {"Mix", &reverb.mix, 18}};
    case EffectKind::Eq:
      return {{"Mid freq", &eq.mfreq, 20},    {"Mid gain", &eq.mgain, 21},
              {"Low", &eq.lfreq, k_none},     {"Low gain", &eq.lgain, 19},
              {"Q", &eq.mq, k_none},          {"High", &eq.hfreq, k_none},
              {"High gain", &eq.hgain, 22},   {"Low cut", &eq.lcut, k_none},
              {"High cut", &eq.hcut, k_none}, {"Mix", &eq.mix, k_none}};
    case EffectKind::Rotary:
      return {{"Spread", &rotary.spread, k_none},
              {"Distance", &rotary.dist, k_none},
              {"Balance", &rotary.bal, k_none},
              {"Mix", &rotary.mix, k_none}};
    // An unknown kind gets the filter's list, so the result is never empty and pad_axes can divide
    // by its size.
    case EffectKind::Filter:
    default:
      return {
          {"Cutoff", &filter.cutoff, 0}, {"Resonance", &filter.res, 1}, {"Mix", &filter.mix, 2}};
  }
}

std::pair<std::size_t, std::size_t> FxParams::pad_axes(std::uint8_t kind) {
  const std::size_t n = knobs_for(kind).size();
  const FxPadParams& pad = pads[kind < pads.size() ? kind : 0];
  const auto clamp_index = [n](int value) {
    return static_cast<std::size_t>(std::clamp(value, 0, static_cast<int>(n) - 1));
  };
  const std::size_t ix = clamp_index(pad.x.value());
  std::size_t iy = clamp_index(pad.y.value());
  // The two axes must not move the same knob. For the filter's three knobs, x = 5 clamps to 2;
  // with y = 2 as well, y becomes (2 + 1) % 3 = 0. Each list has at least three knobs, so the next
  // one always differs.
  if (ix == iy) iy = (ix + 1) % n;
  return {ix, iy};
}

// Each slot is a parameter of its own, so the raw values can name a kind twice or hold the 0 that
// order_writes uses; normalize_fx_order makes an order of them.
FxOrder FxParams::chain_order() const noexcept {
  std::array<std::int32_t, k_effect_kind_count> values{};
  for (std::size_t i = 0; i < slots.size(); ++i) values[i] = slots[i].kind.value();
  return normalize_fx_order(values);
}

std::vector<ParamWrite> FxParams::order_writes(std::span<const std::uint8_t> order) {
  std::vector<ParamWrite> writes;
  writes.reserve(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // Slots beyond the end of a short order get 0, and entries beyond the last slot are ignored:
    // {2, 0} writes 3, 1 and then zeros. An entry of 255 wraps to 0 too.
    const std::uint8_t value = i < order.size() ? static_cast<std::uint8_t>(order[i] + 1) : 0;
    writes.push_back(int_write(slots[i].kind, value));
  }
  return writes;
}

// The positions are fixed by effect, filter first and rotary last, and do not follow the chain
// order.
std::array<bool, k_effect_kind_count> FxParams::enables() const noexcept {
  return {filter.on.value(), dist.on.value(),   chorus.on.value(), flanger.on.value(),
          delay.on.value(),  reverb.on.value(), eq.on.value(),     rotary.on.value()};
}

// The pointer leads into this object. Slots from 23 up, k_none among them, give null, which
// callers have to check for, as modulated_value does.
const plugkit::FloatParam* FxParams::mod_param(std::uint8_t slot) const noexcept {
  if (slot >= k_mod_params.size()) return nullptr;
  return &k_mod_params[slot](*this);
}

float FxParams::modulated_value(std::uint8_t slot, float base, float offset) const noexcept {
  const plugkit::FloatParam* param = mod_param(slot);
  if (param == nullptr) return base;
  const plugkit::FloatRange& range = param->range();
  // A NaN would pass through the clamp below, so a non-finite offset counts as no modulation.
  const float shift = std::isfinite(offset) ? offset : 0.0f;
  // The offset adds on the normalized scale, not in the parameter's units: a base at 0.9 with an
  // offset of 0.3 is held at 1.0, the top of the range. The result goes back to plain units and
  // onto the parameter's step grid.
  const double normalized = std::clamp(range.normalize(base) + shift, 0.0, 1.0);
  return range.snap_to_step(range.unnormalize(normalized), param->step_size());
}

// Copies values without modulation, so a passing modulated value does not end up in a preset. The
// sync choices, the reverb's pre-delay, the on switches, the pads and the slot order are not taken
// over. A new parameter needs a line of its own here, or its field keeps the default of
// FxSettings.
FxSettings FxParams::preset_section() const noexcept {
  FxSettings fx;
  fx.dist_drive = dist.drive.unmodulated_value();
  fx.dist_tone = dist.tone.unmodulated_value();
  fx.dist_mix = dist.mix.unmodulated_value();
  fx.dist_bias = dist.bias.unmodulated_value();
  fx.dist_low_cut = dist.lcut.unmodulated_value();
  fx.dist_presence = dist.pres.unmodulated_value();
  fx.dist_xover = dist.xover.unmodulated_value();
  fx.dist_keep = dist.keep.unmodulated_value();
  fx.chorus_rate = chorus.rate.unmodulated_value();
  fx.chorus_depth = chorus.depth.unmodulated_value();
  fx.chorus_delay = chorus.delay.unmodulated_value();
  fx.chorus_mix = chorus.mix.unmodulated_value();
  fx.chorus_spread = chorus.spread.unmodulated_value();
  fx.chorus_phase = chorus.phase.unmodulated_value();
  fx.chorus_tone = chorus.tone.unmodulated_value();
  fx.chorus_drift = chorus.drift.unmodulated_value();
  fx.delay_time = delay.time.unmodulated_value();
  fx.delay_feedback = delay.fb.unmodulated_value();
  fx.delay_mix = delay.mix.unmodulated_value();
  fx.delay_low_cut = delay.lcut.unmodulated_value();
  fx.delay_high_cut = delay.hcut.unmodulated_value();
  fx.reverb_size = reverb.size.unmodulated_value();
  fx.reverb_damp = reverb.damp.unmodulated_value();
  fx.reverb_width = reverb.width.unmodulated_value();
  fx.reverb_mix = reverb.mix.unmodulated_value();
  fx.flanger_rate = flanger.rate.unmodulated_value();
  fx.flanger_depth = flanger.depth.unmodulated_value();
  fx.flanger_delay = flanger.delay.unmodulated_value();
  fx.flanger_feedback = flanger.fb.unmodulated_value();
  fx.flanger_mix = flanger.mix.unmodulated_value();
  fx.flanger_phase = flanger.phase.unmodulated_value();
  fx.flanger_damp = flanger.damp.unmodulated_value();
  fx.fxfilter_cutoff = filter.cutoff.unmodulated_value();
  fx.fxfilter_res = filter.res.unmodulated_value();
  fx.fxfilter_mix = filter.mix.unmodulated_value();
  fx.eq_low_cut = eq.lcut.unmodulated_value();
  fx.eq_low_freq = eq.lfreq.unmodulated_value();
  fx.eq_low_gain = eq.lgain.unmodulated_value();
  fx.eq_mid_freq = eq.mfreq.unmodulated_value();
  fx.eq_mid_gain = eq.mgain.unmodulated_value();
  fx.eq_mid_q = eq.mq.unmodulated_value();
  fx.eq_high_freq = eq.hfreq.unmodulated_value();
  fx.eq_high_gain = eq.hgain.unmodulated_value();
  fx.eq_high_cut = eq.hcut.unmodulated_value();
  fx.eq_mix = eq.mix.unmodulated_value();
  fx.rotary_distance = rotary.dist.unmodulated_value();
  fx.rotary_spread = rotary.spread.unmodulated_value();
  fx.rotary_balance = rotary.bal.unmodulated_value();
  fx.rotary_mix = rotary.mix.unmodulated_value();
  fx.rotary_speed = enum_byte<RotarySpeed>(rotary.speed);
  fx.rotary_brake = rotary.brake.unmodulated_value();
  fx.chorus_voices = static_cast<std::uint8_t>(chorus.voices.unmodulated_value());
  fx.fxfilter_mode = enum_byte<FilterMode>(filter.mode);
  fx.delay_type = enum_byte<DelayType>(delay.type);
  fx.dist_shape = enum_byte<DistortionShape>(dist.shape);
  fx.reverb_type = enum_byte<ReverbType>(reverb.type);
  fx.chorus_shape = enum_byte<LfoShape>(chorus.shape);
  fx.flanger_shape = enum_byte<LfoShape>(flanger.shape);
  return fx;
}

// The counterpart to preset_section: the slot order, the three sync choices and the pre-delay are
// not in the settings it returns, so these writes let a caller put them back to their defaults
// instead of keeping the former values. The on switches and pads are in neither.
std::vector<ParamWrite> FxParams::unstored_default_writes() {
  std::vector<ParamWrite> writes;
  writes.reserve(slots.size() + 4);
  for (FxSlotParams& slot : slots)
    writes.push_back(int_write(slot.kind, slot.kind.default_value()));
  for (plugkit::EnumParam* sync : {&chorus.sync, &flanger.sync, &delay.sync}) {
    const int index = sync->default_index();
    // A default index outside 1..12 is written as 0: 12 stays, 13 becomes 0.
    writes.push_back(enum_write(*sync, index >= 1 && index <= 12 ? index : 0));
  }
  writes.push_back(float_param_write(reverb.pre, reverb.pre.default_value()));
  return writes;
}

}  // namespace sigwork

#include "sigwork/synthesis/busbar/fx_frame.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "sigwork/dsp/tempo_sync.hpp"
#include "sigwork/params/matrix/mod_target.hpp"

namespace sigwork {
namespace {

constexpr float k_pedal_snap = 1e-5f;
constexpr float k_switch_threshold = 0.5f;

// The FxSettings field behind each modulation slot 0..22 (destinations 3..25).
constexpr std::array<float FxSettings::*, k_fx_mod_slot_count> k_slot_fields{
    &FxSettings::fxfilter_cutoff, &FxSettings::fxfilter_res,  &FxSettings::fxfilter_mix,
    &FxSettings::dist_drive,      &FxSettings::dist_tone,     &FxSettings::dist_mix,
    &FxSettings::chorus_rate,     &FxSettings::chorus_depth,  &FxSettings::chorus_mix,
    &FxSettings::flanger_rate,    &FxSettings::flanger_depth, &FxSettings::flanger_feedback,
    &FxSettings::flanger_mix,     &FxSettings::delay_time,    &FxSettings::delay_feedback,
    &FxSettings::delay_mix,       &FxSettings::reverb_size,   &FxSettings::reverb_damp,
    &FxSettings::reverb_mix,      &FxSettings::eq_low_gain,   &FxSettings::eq_mid_freq,
    &FxSettings::eq_mid_gain,     &FxSettings::eq_high_gain,
};

void smooth_pedal(float& value, bool down, float coefficient) noexcept {
  const float target = down ? 1.0f : 0.0f;
  value += coefficient * (target - value);
  if (!std::isfinite(value) || std::fabs(value - target) < k_pedal_snap) value = target;
}

bool is_bipolar(ModSource source) noexcept {
  switch (source) {
    case ModSource::Lfo1:
    case ModSource::Lfo2:
    case ModSource::KeyTrack:
    case ModSource::PitchBend:
    case ModSource::Random:
      return true;
    default:
      return false;
  }
}

// The slot's destination; a stored value outside 1..25 counts as None.
ModDestination destination_of(const ModSlotParams& slot) noexcept {
  const int index = slot.dst.index();
  if (index < 1 || index >= static_cast<int>(k_mod_destination_count)) return ModDestination::None;
  return static_cast<ModDestination>(index);
}

// Replaces `rate` by the synced rate of the sync parameter's division; a stored index outside
// 1..12 keeps the free rate.
void apply_synced_rate(const plugkit::EnumParam& sync, float tempo, float& rate) noexcept {
  const int index = sync.index();
  if (index < 1 || index > 12) return;
  if (const auto synced = synced_rate_hz(static_cast<std::uint8_t>(index), tempo)) rate = *synced;
}

// Zeroes every offset. Most samples find them zero already and skip the stores.
void clear_offsets(ModOffsetArray& offsets) noexcept {
  std::uint32_t bits = 0;
  for (const float offset : offsets) bits |= std::bit_cast<std::uint32_t>(offset);
  if (bits != 0) offsets.fill(0.0f);
}

template <typename E>
std::uint8_t mode_byte(const plugkit::EnumParam& param) noexcept {
  return to_byte(enum_from_index<E>(param.index()));
}

// The smoothed settings, advancing every smoother, recorded for reuse when all settled.
FxSettings advance_smoothers(FxParams& fx, std::uint32_t changes) noexcept {
  FxSettings s;
  bool ramping = false;
  fx.for_each_smoothed([&s, &ramping](plugkit::FloatParam& param, float FxSettings::*field) {
    s.*field = param.smoothed_next();
    ramping = ramping || param.smoother().is_smoothing();
  });
  fx.settled = {s, changes, !ramping};
  return s;
}

// Every setting at its smoothed (float) or current (mode) value, advancing the smoothers. While
// no smoothed parameter has changed since a sample that left them all settled, their values
// are that sample's: advancing settled smoothers with standing targets changes nothing.
FxSettings smoothed_settings(FxParams& fx) noexcept {
  const std::uint32_t changes = fx.smoothed_changes->load(std::memory_order_acquire);
  FxSettings s = fx.settled.valid && fx.settled.changes == changes ? fx.settled.settings
                                                                   : advance_smoothers(fx, changes);
  s.rotary_speed = mode_byte<RotarySpeed>(fx.rotary.speed);
  s.rotary_brake = fx.rotary.brake.value();
  s.chorus_voices = static_cast<std::uint8_t>(fx.chorus.voices.value());
  s.fxfilter_mode = mode_byte<FilterMode>(fx.filter.mode);
  s.delay_type = mode_byte<DelayType>(fx.delay.type);
  s.dist_shape = mode_byte<DistortionShape>(fx.dist.shape);
  s.reverb_type = mode_byte<ReverbType>(fx.reverb.type);
  s.chorus_shape = mode_byte<LfoShape>(fx.chorus.shape);
  s.flanger_shape = mode_byte<LfoShape>(fx.flanger.shape);
  return s;
}

// One route slot's contribution for the sources: 0 when it is bypassed, has no destination
// or its amount (already smoothed) is 0 or not finite.
float route_contribution(const ModSlotParams& slot, float amount,
                         const ModSourceArray& sources) noexcept {
  if (slot.byp.value() || destination_of(slot) == ModDestination::None || !std::isfinite(amount) ||
      amount == 0.0f) {
    return 0.0f;
  }
  const int stored = slot.src.index();
  const ModSource source = stored >= 0 && stored < static_cast<int>(k_mod_source_count)
                               ? static_cast<ModSource>(stored)
                               : ModSource::Env1;
  float value = sources[to_byte(source)];
  if (slot.flip.value()) value = is_bipolar(source) ? (value + 1.0f) * 0.5f : 2.0f * value - 1.0f;
  // The via parameter stores 0 for none and 1..13 for source via - 1.
  const int via = slot.via.index();
  if (via >= 1 && via <= static_cast<int>(k_mod_source_count)) {
    value *= sources[static_cast<std::size_t>(via - 1)];
  }
  return value * amount;
}

}  // namespace

void update_mod_sources(PairSmoother& pedal, const ModControllers& controllers,
                        ModSourceArray& sources) noexcept {
  smooth_pedal(pedal.first, controllers.pedal_down, pedal.coefficient);
  smooth_pedal(pedal.second, controllers.pedal_latch, pedal.coefficient);
  sources.fill(0.0f);
  sources[to_byte(ModSource::ModWheel)] = controllers.mod_wheel;
  sources[to_byte(ModSource::Pedal)] = pedal.first;
  sources[to_byte(ModSource::PedalLatch)] = pedal.second;
}

bool pedals_settled(const PairSmoother& pedal, const ModControllers& controllers) noexcept {
  return pedal.first == (controllers.pedal_down ? 1.0f : 0.0f) &&
         pedal.second == (controllers.pedal_latch ? 1.0f : 0.0f);
}

FxSettings modulated_fx_settings(FxParams& fx, ModMatrixParams& mod, const ModSourceArray& sources,
                                 float tempo, ModOffsetArray& offsets) noexcept {
  FxSettings s = smoothed_settings(fx);
  std::array<float, k_mod_slot_count> amounts{};
  for (std::size_t i = 0; i < k_mod_slot_count; ++i) amounts[i] = mod.slots[i].amt.smoothed_next();

  apply_synced_rate(fx.chorus.sync, tempo, s.chorus_rate);
  apply_synced_rate(fx.flanger.sync, tempo, s.flanger_rate);
  if (const auto time = fx.delay.synced_time(tempo)) s.delay_time = *time;

  clear_offsets(offsets);
  std::array<int, 3> switch_count{};  // by destination 0, 1 (speed), 2 (brake)
  bool any_offset = false;
  for (std::size_t i = 0; i < k_mod_slot_count; ++i) {
    const ModSlotParams& slot = mod.slots[i];
    const float value = route_contribution(slot, amounts[i], sources);
    if (value == 0.0f) continue;  // a skipped route, or one whose source reads 0
    const std::uint8_t d = to_byte(destination_of(slot));
    offsets[d] += value;
    any_offset = true;
    if (d < switch_count.size() && value >= k_switch_threshold) ++switch_count[d];
  }
  if (!any_offset) return s;  // every offset is 0: nothing switches and no field moves

  if (switch_count[to_byte(ModDestination::FxRotarySpeed)] % 2 == 1) {
    const auto speed = static_cast<RotarySpeed>(s.rotary_speed);
    s.rotary_speed = to_byte(speed == RotarySpeed::Slow   ? RotarySpeed::Fast
                             : speed == RotarySpeed::Fast ? RotarySpeed::Slow
                                                          : RotarySpeed::Stop);
  }
  if (switch_count[to_byte(ModDestination::FxRotaryBrake)] % 2 == 1)
    s.rotary_brake = !s.rotary_brake;

  for (std::uint8_t slot = 0; slot < k_fx_mod_slot_count; ++slot) {
    const float offset = offsets[mod_target_from_slot(slot)];
    if (offset == 0.0f) continue;
    float& field = s.*k_slot_fields[slot];
    field = fx.modulated_value(slot, field, offset);
  }
  return s;
}

const FxSettings& recorded_fx_settings(FxFrameRecord& record, std::uint32_t param_changes,
                                       FxParams& fx, ModMatrixParams& mod,
                                       const ModSourceArray& sources, float tempo,
                                       ModOffsetArray& offsets) noexcept {
  const std::uint32_t smoothed = fx.smoothed_changes->load(std::memory_order_acquire);
  const auto tempo_bits = std::bit_cast<std::uint32_t>(tempo);
  if (record.valid && record.param_changes == param_changes &&
      record.smoothed_changes == smoothed && record.tempo_bits == tempo_bits &&
      std::memcmp(record.sources.data(), sources.data(), sizeof(ModSourceArray)) == 0) {
    return record.settings;
  }
  record.settings = modulated_fx_settings(fx, mod, sources, tempo, offsets);
  // Settled smoothers with standing targets return what they returned: the same settings.
  bool settled = fx.settled.valid && fx.settled.changes == smoothed;
  for (const ModSlotParams& slot : mod.slots) {
    settled = settled && !slot.amt.smoother().is_smoothing();
  }
  record.sources = sources;
  record.tempo_bits = tempo_bits;
  record.smoothed_changes = smoothed;
  record.param_changes = param_changes;
  record.valid = settled;
  ++record.rebuilds;
  return record.settings;
}

}  // namespace sigwork

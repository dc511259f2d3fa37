/*
 * Turns a preset sound into a list of normalised parameter writes, which can be compared with the
 * present parameter values or sent to the host. The check for a modified preset builds the list
 * that the selected preset would give and asks whether a write in it would change its parameter.
 * Because both uses share one builder, what applying a preset sets is also what the check looks
 * at. Controls of the model that the sound does not use are left out, so they are neither changed
 * nor compared.
 */
#include "sigwork/presets/preset_writes.hpp"

#include "sigwork/params/fx/fx_enums.hpp"
#include "sigwork/params/matrix/mod_enums.hpp"
#include "sigwork/presets/fx_section.hpp"
#include "sigwork/presets/preset.hpp"
#include "sigwork/presets/preset_gain.hpp"

#include <cmath>
#include <optional>

namespace sigwork {

namespace {

// Only a starting capacity; the list may grow past it.
constexpr std::size_t k_list_capacity = 64;
// In normalised units. Differences up to this size count as rounding, not as an edit.
constexpr float k_difference = 1e-4f;

ParamWrite bool_write(plugkit::BoolParam& param, bool on) {
  return {param, on ? 1.0 : 0.0};
}

ParamWrite enum_write(plugkit::EnumParam& param, int index) {
  return {param, param.preview_normalized(index)};
}

ParamWrite int_write(plugkit::IntParam& param, int value) {
  return {param, param.preview_normalized(value)};
}

// The entry's form must agree with the parameter's kind and with the member pointer that the entry
// fills in, since each case dereferences both directly.
ParamWrite section_write(FxParams& fx, const FxSectionKey& entry, const FxSettings& settings) {
  const plugkit::ParamRef param = entry.param(fx);
  switch (entry.form) {
    case FxValueForm::word:
      return enum_write(*param.as_enum(), settings.*entry.byte);
    case FxValueForm::flag:
      return bool_write(*param.as_bool(), settings.*entry.flag);
    case FxValueForm::voices:
      return int_write(*param.as_int(), settings.*entry.byte);
    case FxValueForm::number:
      break;
  }
  return float_param_write(*param.as_float(), settings.*entry.number);
}

// The effect whose parameter a modulation destination is; nothing for Off, the
// rotary's speed and brake, and values outside 0..25.
std::optional<EffectKind> routed_effect(ModDestination target) {
  // The ranges follow the numbering of ModDestination, so they must change with it. For example,
  // 13 falls in 12..15 and gives Flanger.
  const int value = to_byte(target);
  if (value >= 3 && value <= 5) return EffectKind::Filter;
  if (value >= 6 && value <= 8) return EffectKind::Distortion;
  if (value >= 9 && value <= 11) return EffectKind::Chorus;
  if (value >= 12 && value <= 15) return EffectKind::Flanger;
  if (value >= 16 && value <= 18) return EffectKind::Delay;
  if (value >= 19 && value <= 21) return EffectKind::Reverb;
  if (value >= 22 && value <= 25) return EffectKind::Eq;
  return std::nullopt;
}

// The value the parameter would take from `normalized`, normalised again.
double reached_normalized(const plugkit::ParamRef& param, double normalized) {
  // Going through the plain value applies the parameter's own steps, so a write that falls between
  // two steps is compared as the step it would land on.
  switch (param.kind()) {
    case plugkit::ParamKind::float_param: {
      const plugkit::FloatParam& p = *param.as_float();
      return p.preview_normalized(p.preview_plain(normalized));
    }
    case plugkit::ParamKind::int_param: {
      const plugkit::IntParam& p = *param.as_int();
      return p.preview_normalized(p.preview_plain(normalized));
    }
    case plugkit::ParamKind::enum_param: {
      const plugkit::EnumParam& p = *param.as_enum();
      return p.preview_normalized(p.preview_plain(normalized));
    }
    case plugkit::ParamKind::bool_param:
      break;
  }
  return normalized >= 0.5 ? 1.0 : 0.0;
}

}  // namespace

// Lists the section's values first, then one switch for each effect, then the writes that FxParams
// supplies itself. An effect is switched on if its mix is above 0 or if an active modulation route
// targets it.
std::vector<ParamWrite> fx_snapshot_param_writes(FxParams& fx, const FxSettings& settings,
                                                 const std::array<ModRoute, 2>& routes) {
  // By EffectKind; a NaN mix is not above 0.
  std::array<bool, k_effect_kind_count> on{
      settings.fxfilter_mix > 0.0f, settings.dist_mix > 0.0f,   settings.chorus_mix > 0.0f,
      settings.flanger_mix > 0.0f,  settings.delay_mix > 0.0f,  settings.reverb_mix > 0.0f,
      settings.eq_mix > 0.0f,       settings.rotary_mix > 0.0f,
  };
  // A route can move an effect whose stored mix is 0, so it has to be on: with chorus_mix 0, an
  // amount of 0.5 routed to destination 10 turns Chorus on. A route that is bypassed or has a zero
  // or non-finite amount does not count.
  for (const ModRoute& route : routes) {
    if (route.bypass || route.amount == 0.0f || !std::isfinite(route.amount)) continue;
    if (const auto kind = routed_effect(route.target)) on[to_byte(*kind)] = true;
  }

  std::vector<ParamWrite> writes;
  writes.reserve(fx_section_keys().size() + 2 * k_effect_kind_count + 4);
  for (const FxSectionKey& entry : fx_section_keys()) {
    writes.push_back(section_write(fx, entry, settings));
  }
  // Must list the effects in the same order as `on`, because the loop below pairs the two by
  // index.
  const std::array<plugkit::BoolParam*, k_effect_kind_count> switches{
      &fx.filter.on, &fx.dist.on,   &fx.chorus.on, &fx.flanger.on,
      &fx.delay.on,  &fx.reverb.on, &fx.eq.on,     &fx.rotary.on,
  };
  for (std::size_t kind = 0; kind < switches.size(); ++kind) {
    writes.push_back(bool_write(*switches[kind], on[kind]));
  }
  for (const ParamWrite& write : fx.unstored_default_writes()) writes.push_back(write);
  return writes;
}

// Builds the full list for one sound: the model, that model's own controls, the shared controls,
// the effects and last the preset number. A `preset` of 255 leaves the preset parameter out.
std::vector<ParamWrite> param_writes(const PresetSound& sound, const SoundParams& params,
                                     std::uint8_t preset) {
  std::vector<ParamWrite> writes;
  writes.reserve(k_list_capacity);
  const bool compact = sound.model == OrganModel::Compact;
  writes.push_back(enum_write(*params.model, compact ? 1 : 0));
  if (compact) {
    for (std::size_t i = 0; i < sound.tab.size(); ++i) {
      writes.push_back(bool_write(*params.tab[i], sound.tab[i]));
    }
    for (std::size_t i = 0; i < sound.mtb.size(); ++i) {
      writes.push_back(bool_write(*params.mtb[i], sound.mtb[i]));
    }
    writes.push_back(bool_write(*params.vib_fast, sound.vibrato_fast));
    writes.push_back(bool_write(*params.vib_heavy, sound.vibrato_heavy));
    writes.push_back(enum_write(*params.bass_level, to_byte(sound.bass_level)));
  } else {
    for (std::size_t i = 0; i < sound.slider.size(); ++i) {
      writes.push_back(float_param_write(*params.slider[i], sound.slider[i]));
    }
  }
  writes.push_back(bool_write(*params.vib_on, sound.vibrato));
  writes.push_back(float_param_write(*params.click, sound.click));
  // The sound holds decibels and the parameter a linear gain: -20 dB becomes 0.1, and -100 dB or
  // less becomes 0.
  writes.push_back(float_param_write(*params.gain, gain_from_db(sound.gain_db)));

  // The routes come from the live parameters, not from the sound, so the same sound can give
  // different effect switches under different modulation.
  const std::array<ModRoute, 2> routes{params.mod_matrix->slots[0].route(),
                                       params.mod_matrix->slots[1].route()};
  for (const ParamWrite& write : fx_snapshot_param_writes(*params.fx, sound.effects, routes)) {
    writes.push_back(write);
  }
  if (preset != 255) writes.push_back(enum_write(*params.preset, preset));
  return writes;
}

// Returns at the first write that would move its parameter by more than the tolerance; an empty
// list gives false.
bool param_writes_differ(const std::vector<ParamWrite>& writes) {
  for (const ParamWrite& write : writes) {
    // A NaN write is dropped when applied, so it can never make a difference.
    if (std::isnan(write.value)) continue;
    const double target = reached_normalized(write.parameter, write.value);
    const double current = write.parameter->normalized_value();
    if (std::fabs(current - target) > k_difference) return true;
  }
  return false;
}

bool preset_is_modified(const SoundParams& params) {
  const int current = params.preset->unmodulated_index();
  // An index outside 1..50 is treated as preset 0. The result is never 255, so the preset
  // parameter is always part of the comparison.
  const auto preset = static_cast<std::uint8_t>(current >= 1 && current <= 50 ? current : 0);
  return param_writes_differ(param_writes(Preset(preset).sound(), params, preset));
}

// Sends the writes in list order, each with its own begin and end, so the host sees one complete
// edit per parameter. A non-finite value is skipped before its edit begins, which keeps the calls
// paired.
void apply_param_writes(plugkit::GuiContext& context, std::vector<ParamWrite> writes) {
  for (const ParamWrite& write : writes) {
    if (!std::isfinite(write.value)) continue;
    context.begin_set_parameter(write.parameter);
    context.set_parameter_normalized(write.parameter, write.value);
    context.end_set_parameter(write.parameter);
  }
}

}  // namespace sigwork

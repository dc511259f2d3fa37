/*
 * Holds the table that ties each effect key of a preset to the FxSettings field it stands for and
 * to the matching parameter in FxParams. A row's value form tells which one of its three field
 * pointers, float, byte or bool, is set; the others are null. Rows for words also carry two
 * functions that convert between the stored byte and the word in the preset. The table is a
 * compile-time constant handed out as a span, so callers can loop over the rows instead of naming
 * every field.
 */
#include "sigwork/presets/fx_section.hpp"

#include "sigwork/params/fx/fx_enums.hpp"
#include "sigwork/presets/preset_values.hpp"

#include <array>

namespace sigwork {

namespace {

// Goes from stored byte to enum member to preset word. Every instantiation has the same signature,
// so rows for different enums can hold a plain function pointer to it and sit in one array.
template <WordEnum E>
std::string_view word_of(std::uint8_t index) {
  return enum_word(enum_from_index<E>(index));
}

// The reverse of word_of: looks up the key's word in the map as a member of E and narrows it to
// the byte that FxSettings stores. Its signature is free of E as well, for the same reason.
template <WordEnum E>
TextResult<std::uint8_t> read_word(const PresetKeyMap& map, std::string_view key) {
  const auto member = preset_word<E>(map, key);
  // The error text is kept as it is, but the result has to be rebuilt because preset_word's value
  // type is the enum and not a byte.
  if (!member.ok()) return TextResult<std::uint8_t>::failure(member.error());
  return TextResult<std::uint8_t>::success(to_byte(member.value()));
}

// Makes the row for a float setting. The values are matched to FxSectionKey by position: key,
// form, required flag, the float, byte and bool field pointers, the two word functions, then the
// parameter getter. A change in the order of that struct's members must be repeated here, in
// word() and in the two rows written out in full.
constexpr FxSectionKey number(std::string_view key, float FxSettings::*field, bool required,
                              FxSectionKey::ParamOf param) {
  return {key, FxValueForm::number, required, field, nullptr, nullptr, nullptr, nullptr, param};
}

// Makes the row for an enum setting, which is never required. E has to be the enum of the
// parameter that param returns. The compiler cannot check this, since the field is a bare byte and
// the getter returns a general ParamRef; a wrong E would read and write words of another enum.
template <WordEnum E>
constexpr FxSectionKey word(std::string_view key, std::uint8_t FxSettings::*field,
                            FxSectionKey::ParamOf param) {
  return {key,     FxValueForm::word, false,         nullptr, field,
          nullptr, &word_of<E>,       &read_word<E>, param};
}

// These two names stand in for bare true and false in the calls to number() below.
constexpr bool k_required = true;
// The flanger, filter, EQ and rotary keys are all optional; the required ones belong to
// distortion, chorus, delay and reverb.
constexpr bool k_optional = false;

// The size must follow the number of rows: one row too many does not compile, but one too few
// leaves a blank row at the end. Each key is spelled like its FxSettings field, while the
// parameter names are shorter, as with dist_low_cut and dist.lcut, so check the pairing by eye.
// The getters state their return type because the parameters differ in type and all rows need one
// signature. The on switches, sync choices and reverb pre-delay have no row. The voices and brake
// rows are written out because neither helper covers their form.
constexpr std::array<FxSectionKey, 58> k_keys{
    number("dist_drive", &FxSettings::dist_drive, k_required,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.dist.drive; }),
    number("dist_tone", &FxSettings::dist_tone, k_required,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.dist.tone; }),
    number("dist_mix", &FxSettings::dist_mix, k_required,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.dist.mix; }),
    word<DistortionShape>("dist_shape", &FxSettings::dist_shape,
                          [](FxParams& fx) -> plugkit::ParamRef { return fx.dist.shape; }),
    number("dist_bias", &FxSettings::dist_bias, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.dist.bias; }),
    number("dist_low_cut", &FxSettings::dist_low_cut, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.dist.lcut; }),
    number("dist_presence", &FxSettings::dist_presence, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.dist.pres; }),
    number("dist_xover", &FxSettings::dist_xover, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.dist.xover; }),
    number("dist_keep", &FxSettings::dist_keep, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.dist.keep; }),
    number("chorus_rate", &FxSettings::chorus_rate, k_required,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.chorus.rate; }),
    number("chorus_depth", &FxSettings::chorus_depth, k_required,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.chorus.depth; }),
    number("chorus_delay", &FxSettings::chorus_delay, k_required,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.chorus.delay; }),
    number("chorus_mix", &FxSettings::chorus_mix, k_required,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.chorus.mix; }),
    {"chorus_voices", FxValueForm::voices, k_optional, nullptr, &FxSettings::chorus_voices, nullptr,
     nullptr, nullptr, [](FxParams& fx) -> plugkit::ParamRef { return fx.chorus.voices; }},
    number("chorus_spread", &FxSettings::chorus_spread, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.chorus.spread; }),
    word<LfoShape>("chorus_shape", &FxSettings::chorus_shape,
                   [](FxParams& fx) -> plugkit::ParamRef { return fx.chorus.shape; }),
    number("chorus_phase", &FxSettings::chorus_phase, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.chorus.phase; }),
    number("chorus_tone", &FxSettings::chorus_tone, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.chorus.tone; }),
    number("chorus_drift", &FxSettings::chorus_drift, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.chorus.drift; }),
    number("delay_time", &FxSettings::delay_time, k_required,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.delay.time; }),
    number("delay_feedback", &FxSettings::delay_feedback, k_required,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.delay.fb; }),
    number("delay_mix", &FxSettings::delay_mix, k_required,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.delay.mix; }),
    word<DelayType>("delay_type", &FxSettings::delay_type,
                    [](FxParams& fx) -> plugkit::ParamRef { return fx.delay.type; }),
    number("delay_low_cut", &FxSettings::delay_low_cut, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.delay.lcut; }),
    number("delay_high_cut", &FxSettings::delay_high_cut, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.delay.hcut; }),
    number("reverb_size", &FxSettings::reverb_size, k_required,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.reverb.size; }),
    number("reverb_damp", &FxSettings::reverb_damp, k_required,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.reverb.damp; }),
    number("reverb_width", &FxSettings::reverb_width, k_required,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.reverb.width; }),
    number("reverb_mix", &FxSettings::reverb_mix, k_required,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.reverb.mix; }),
    word<ReverbType>("reverb_type", &FxSettings::reverb_type,
                     [](FxParams& fx) -> plugkit::ParamRef { return fx.reverb.type; }),
    number("flanger_rate", &FxSettings::flanger_rate, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.flanger.rate; }),
    number("flanger_depth", &FxSettings::flanger_depth, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.flanger.depth; }),
    number("flanger_delay", &FxSettings::flanger_delay, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.flanger.delay; }),
    number("flanger_feedback", &FxSettings::flanger_feedback, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.flanger.fb; }),
    number("flanger_mix", &FxSettings::flanger_mix, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.flanger.mix; }),
    word<LfoShape>("flanger_shape", &FxSettings::flanger_shape,
                   [](FxParams& fx) -> plugkit::ParamRef { return fx.flanger.shape; }),
    number("flanger_phase", &FxSettings::flanger_phase, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.flanger.phase; }),
    number("flanger_damp", &FxSettings::flanger_damp, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.flanger.damp; }),
    word<FilterMode>("fxfilter_mode", &FxSettings::fxfilter_mode,
                     [](FxParams& fx) -> plugkit::ParamRef { return fx.filter.mode; }),
    number("fxfilter_cutoff", &FxSettings::fxfilter_cutoff, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.filter.cutoff; }),
    number("fxfilter_res", &FxSettings::fxfilter_res, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.filter.res; }),
    number("fxfilter_mix", &FxSettings::fxfilter_mix, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.filter.mix; }),
    number("eq_low_cut", &FxSettings::eq_low_cut, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.eq.lcut; }),
    number("eq_low_freq", &FxSettings::eq_low_freq, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.eq.lfreq; }),
    number("eq_low_gain", &FxSettings::eq_low_gain, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.eq.lgain; }),
    number("eq_mid_freq", &FxSettings::eq_mid_freq, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.eq.mfreq; }),
    number("eq_mid_gain", &FxSettings::eq_mid_gain, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.eq.mgain; }),
    number("eq_mid_q", &FxSettings::eq_mid_q, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.eq.mq; }),
    number("eq_high_freq", &FxSettings::eq_high_freq, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.eq.hfreq; }),
    number("eq_high_gain", &FxSettings::eq_high_gain, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.eq.hgain; }),
    number("eq_high_cut", &FxSettings::eq_high_cut, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.eq.hcut; }),
    number("eq_mix", &FxSettings::eq_mix, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.eq.mix; }),
    word<RotarySpeed>("rotary_speed", &FxSettings::rotary_speed,
                      [](FxParams& fx) -> plugkit::ParamRef { return fx.rotary.speed; }),
    {"rotary_brake", FxValueForm::flag, k_optional, nullptr, nullptr, &FxSettings::rotary_brake,
     nullptr, nullptr, [](FxParams& fx) -> plugkit::ParamRef { return fx.rotary.brake; }},
    number("rotary_distance", &FxSettings::rotary_distance, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.rotary.dist; }),
    number("rotary_spread", &FxSettings::rotary_spread, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.rotary.spread; }),
    number("rotary_balance", &FxSettings::rotary_balance, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.rotary.bal; }),
    number("rotary_mix", &FxSettings::rotary_mix, k_optional,
           [](FxParams& fx) -> plugkit::ParamRef { return fx.rotary.mix; }),
};

}  // namespace

// The span points at a constant with static storage, so it stays valid for the whole run and its
// rows cannot be changed through it. They come in table order, grouped by unit.
std::span<const FxSectionKey> fx_section_keys() {
  return k_keys;
}

}  // namespace sigwork

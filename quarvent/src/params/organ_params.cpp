/*
 * Builds the organ's whole parameter set and hands out views of it. A PresetSound supplies the
 * defaults for the model, sliders, tabs, bass level, vibrato switches, key click and effects,
 * while the other parameters start from fixed values written in the constructor. Small helpers
 * attach the text conversion for each value, in both directions where a plain number is not
 * enough. Once the members exist, the constructor walks the parameter map to connect them to one
 * shared change counter. After that, param_map and sound_params expose the same live objects, so
 * neither view may outlive the OrganParams it came from.
 */
#include "quarvent/params/organ_params.hpp"

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "plugkit/formatters.hpp"
#include "quarvent/params/param_map.hpp"
#include "quarvent/params/persisted_fields.hpp"
#include "sigwork/params/enum_variants.hpp"
#include "sigwork/params/organ_enums.hpp"
#include "sigwork/presets/preset.hpp"

namespace quarvent {

namespace {

using plugkit::BoolParam;
using plugkit::FloatParam;
using plugkit::FloatRange;
using plugkit::IntParam;
using plugkit::IntRange;
using plugkit::SmoothingStyle;

constexpr float k_gain_floor = 0.001f;         // -60 dB, the bottom of the gain range
constexpr float k_gain_silent_db = -100.0f;    // a default at or below this is silence
constexpr float k_gain_text_floor = 0.00001f;  // below this the text is "-inf"
// Top of the organ's own gain range, a factor of about 3.98; gain_param takes its maximum as an
// argument, so other callers can choose another.
constexpr float k_gain_max_db = 12.0f;

template <sigwork::TextEnum E>
std::vector<plugkit::EnumVariant> variants_of() {
  std::vector<plugkit::EnumVariant> variants;
  for (std::size_t i = 0; i < sigwork::enum_count<E>(); ++i) {
    variants.push_back(
        {std::string(sigwork::EnumTexts<E>::names[i]), std::string(sigwork::EnumTexts<E>::ids[i])});
  }
  return variants;
}

// Turns line breaks in a label into spaces, since the same label tables may hold two-line captions
// while a parameter name has to stay on one line: "A\nB" after "Tab " gives "Tab A B".
std::string joined_label(std::string_view prefix, std::string_view label) {
  std::string name(prefix);
  for (const char c : label) name += c == '\n' ? ' ' : c;
  return name;
}

// The closure copies the digit count, so it stays valid after this call returns and for as long as
// the parameter keeps it.
FloatParam::ValueToString rounded(int decimals) {
  return [decimals](float value) { return plugkit::format_rounded(value, decimals); };
}

FloatParam float_param(std::string name, float default_value, FloatRange range, int decimals) {
  return FloatParam(std::move(name), default_value, range).with_value_to_string(rounded(decimals));
}

std::string edge_text(float value) {
  return plugkit::format_rounded(value, 1) + "x";
}

// Reads back what fmt_off_or_value writes: "Off" (any letter case) is the bottom of the
// range (0 for both users), else the number with an optional trailing value suffix.
FloatParam::StringToValue read_off_or_value(std::string_view value_suffix) {
  // The closure holds a view of the suffix, not a copy, so callers must pass text that lives as
  // long as the parameter; the string literals used below do.
  return [value_suffix](std::string_view text) -> std::optional<float> {
    std::string_view trimmed = plugkit::trim(text);
    if (plugkit::equals_ignore_case(trimmed, "off")) return 0.0f;
    // Trimming has to come first, or a trailing blank would hide the suffix: " 2.7x " becomes
    // "2.7x", then "2.7". The suffix match is case-sensitive, unlike "off", and an empty suffix
    // skips this step.
    if (!value_suffix.empty() && trimmed.ends_with(value_suffix)) {
      trimmed.remove_suffix(value_suffix.size());
    }
    return plugkit::parse_number(trimmed);
  };
}

// Amplitude ratio, hence the divisor 20: 0 dB gives 1, 12 dB gives about 3.98 and -60 dB gives
// 0.001.
float db_to_gain(float db) {
  return std::pow(10.0f, db / 20.0f);
}

// Builds each element in place from its index, so the parameter types need no default constructor.
// The element type is deduced, so N must be at least 1 and make must return one type for every
// index. The braces guarantee that calls run in order from 0 to N - 1.
template <std::size_t N, class Make>
auto make_array(Make make) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::array{make(I)...};
  }
  (std::make_index_sequence<N>{});
}

}  // namespace

// The value is stored as a linear gain but shown and typed in decibels, so the two text functions
// must stay inverses of each other: a gain of 1 is shown as zero decibels, and typing 0 gives 1
// again.
plugkit::FloatParam gain_param(float default_db, float max_db) {
  const float max_gain = db_to_gain(max_db);
  // The midpoint is taken in decibels, halfway between -60 and the maximum. For 12 dB that is -24
  // dB, a gain of about 0.063, and the skew factor is chosen around it; the linear midpoint, near
  // 2, would squeeze the quiet levels into a small part of the travel.
  const float mid_gain = db_to_gain((max_db - 60.0f) / 2.0f);
  const float factor = FloatRange::skew_factor_for_center(k_gain_floor, max_gain, mid_gain);
  // Silence needs its own case because the formula never reaches zero: -100 dB would still give
  // 0.00001.
  const float default_gain = default_db <= k_gain_silent_db ? 0.0f : db_to_gain(default_db);
  return FloatParam("Gain", default_gain, FloatRange::skewed(k_gain_floor, max_gain, factor))
      .with_unit(" dB")
      .with_smoother(SmoothingStyle::logarithmic(50.0f))
      .with_value_to_string([](float gain) {
        // Tested before the logarithm, which is minus infinity at zero gain.
        if (gain < k_gain_text_floor) return std::string("-inf");
        return plugkit::format_rounded(20.0f * std::log10(gain), 2);
      })
      .with_string_to_value([](std::string_view text) -> std::optional<float> {
        const std::string_view trimmed = plugkit::trim(text);
        if (plugkit::equals_ignore_case(trimmed, "-inf")) return 0.0f;
        const std::optional<float> db = plugkit::parse_number(trimmed);
        // Text that is not a number yields no value instead of falling back to some gain.
        if (!db) return std::nullopt;
        return db_to_gain(*db);
      });
}

// The comparison is strict, so the threshold itself is still shown as a number: with 20, a value
// of 19.9 reads "Off" and 20 does not. The value underneath is unchanged; only its text is
// replaced.
plugkit::FloatParam::ValueToString fmt_off_or_value(float threshold,
                                                    std::string (*value_text)(float)) {
  return [threshold, value_text](float value) {
    return value < threshold ? std::string("Off") : value_text(value);
  };
}

// Starts from the sound of preset 0, which matches the default index of the preset parameter, so
// the shown preset and the actual settings agree from the start.
OrganParams::OrganParams() : OrganParams(sigwork::Preset{0}.sound()) {}

// Members are initialised in the order the class declares them, whatever the order written here.
// The array sizes 6, 7 and 5 are repeated as counts in the persisted field code and have to change
// together with it.
OrganParams::OrganParams(const sigwork::PresetSound& init)
    : preset(sigwork::make_enum_param<sigwork::Preset>("Preset", 0).non_automatable()),
      model(sigwork::make_enum_param<sigwork::OrganModel>("Model", static_cast<int>(init.model))
                .non_automatable()),
      slider(make_array<6>([&](std::size_t i) {
        return ContinentalSliderParams{float_param(joined_label("Slider ", k_slider_labels[i]),
                                                   init.slider[i], FloatRange::linear(0, 8), 1)};
      })),
      tab(make_array<7>([&](std::size_t i) {
        return CompactTabParams{BoolParam(joined_label("Tab ", k_tab_labels[i]), init.tab[i])};
      })),
      mtb(make_array<5>([&](std::size_t i) {
        return BoosterTabParams{
            BoolParam(joined_label("Booster ", k_booster_labels[i]), init.mtb[i])};
      })),
      bass_level(sigwork::make_enum_param<sigwork::BassLevel>("Bass Level",
                                                              static_cast<int>(init.bass_level))),
      vib_fast("Vibrato Fast", init.vibrato_fast),
      vib_heavy("Vibrato Heavy", init.vibrato_heavy),
      vib_on("Vibrato", init.vibrato),
      vib_rate(
          float_param("Vibrato Rate", 4.5f, FloatRange::linear(0.5f, 12.0f), 1).with_unit(" Hz")),
      vib_depth(
          float_param("Vibrato Depth", 6.8f, FloatRange::linear(0.0f, 100.0f), 1).with_unit(" ct")),
      flute_hz(float_param("Flute Corner", 150.0f, FloatRange::skewed(40.0f, 8000.0f, 0.5f), 0)
                   .with_unit(" Hz")),
      reed_tilt(float_param("Reed Tilt", 0.66f, FloatRange::linear(0.0f, 1.0f), 2)),
      oct_tone(FloatParam("Edge", 2.7f, FloatRange::skewed(0.0f, 64.0f, 0.25f))
                   .with_value_to_string(fmt_off_or_value(0.05f, edge_text))
                   .with_string_to_value(read_off_or_value("x"))),
      pulse(float_param("Pulse Width", 0.49f, FloatRange::linear(0.05f, 0.95f), 2)),
      low_cut(FloatParam("Low Cut", 105.0f, FloatRange::skewed(0.0f, 400.0f, 0.5f))
                  .with_unit(" Hz")
                  .with_value_to_string(fmt_off_or_value(20.0f, plugkit::format_shortest))
                  .with_string_to_value(read_off_or_value(""))),
      c_round(float_param("Round Filter Scale", 0.52f, FloatRange::skewed(0.25f, 4.0f, 0.5f), 2)
                  .with_unit(" x")),
      c_sharp_shift(float_param("Sharp Voices", 1.0f, FloatRange::skewed(0.5f, 2.0f, 1.0f), 2)
                        .with_unit(" x")),
      c_pulse(float_param("Compact Pulse Width", 0.7f, FloatRange::linear(0.05f, 0.95f), 2)),
      c_mtb_sharp(float_param("Booster Sharpness", 0.0f, FloatRange::linear(0.0f, 1.0f), 2)),
      octave(IntParam("Octave", 0, IntRange::linear(-2, 2)).non_automatable()),
      tuning(float_param("Tuning", 440.0f, FloatRange::linear(415.0f, 466.0f), 1).with_unit(" Hz")),
      click(float_param("Key Click", init.click, FloatRange::linear(0.0f, 1.0f), 2)
                .with_smoother(SmoothingStyle::linear(20.0f))),
      gain(gain_param(0.0f, k_gain_max_db)),
      fx(init.effects, sigwork::k_default_fx_order),
      pedal_hold("Pedal Holds Notes", false) {
  // This must wait for the constructor body, because the map refers to all the members and they
  // have to be built first. A parameter that already counts its changes somewhere keeps that
  // counter.
  for (const plugkit::ParamMapEntry& entry : param_map()) {
    if (!entry.param->counts_changes()) entry.param->count_changes_in(changes);
  }
}

// Assembled anew on each call; the entries refer to this object's parameters, so changes made
// through them are seen here.
plugkit::ParamMap OrganParams::param_map() {
  return build_param_map(*this);
}

// Passes the keys on for trace logging only; no parameter is changed by this path.
void OrganParams::deserialize_fields(const plugkit::FieldMap& fields) {
  deserialize_organ_fields(fields);
}

// Collects pointers to the parameters shared with the sound code, without copying any value. They
// stay valid only while this object stays alive and in place. Parameters outside this view, such
// as the vibrato rate and pulse width, have to be read from OrganParams directly.
sigwork::SoundParams OrganParams::sound_params() {
  sigwork::SoundParams params;
  params.preset = &preset;
  params.model = &model;
  for (std::size_t i = 0; i < slider.size(); ++i) params.slider[i] = &slider[i].slider;
  for (std::size_t i = 0; i < tab.size(); ++i) params.tab[i] = &tab[i].tab;
  for (std::size_t i = 0; i < mtb.size(); ++i) params.mtb[i] = &mtb[i].mtb;
  params.bass_level = &bass_level;
  params.vib_fast = &vib_fast;
  params.vib_heavy = &vib_heavy;
  params.vib_on = &vib_on;
  params.click = &click;
  params.gain = &gain;
  params.fx = &fx;
  params.mod_matrix = &mod;
  return params;
}

}  // namespace quarvent

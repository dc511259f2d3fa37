/*
 * Ties each modulation enumeration to its texts purely by position: a member's numeric value is
 * its index into the arrays, and those same values carry the arithmetic between types. A source
 * becomes a via by adding one, and the via tables are built at compile time from the source tables
 * with one entry put in front, so a source added or moved has to be mirrored in the via members.
 * Destinations keep two sets of readable texts, one for the host and one for the editor. The
 * generic lookups in enum_texts.hpp work on these types through the EnumTexts specialisations,
 * whose order must therefore match the member order exactly.
 */
#pragma once
// The modulation matrix's enumerations: sources, the optional second ("via")
// source and destinations, with host names, saved-state ids and the editor's
// display texts. Any thread.

#include "sigwork/params/enum_texts.hpp"

namespace sigwork {

// Values run from 0 without gaps because enum_from_index and the text lookups cast straight
// between index and member.
enum class ModSource : std::uint8_t {
  Env1 = 0,
  Env2 = 1,
  Lfo1 = 2,
  Lfo2 = 3,
  Velocity = 4,
  KeyTrack = 5,
  ModWheel = 6,
  PitchBend = 7,
  Aftertouch = 8,
  Random = 9,
  Breath = 10,
  Pedal = 11,
  PedalLatch = 12,
};

// Must equal the number of ModSource members, since it sizes the text arrays and is the upper
// bound in via_source. Too small a count stops the arrays from compiling; too large a one leaves
// empty texts at the end.
inline constexpr std::size_t k_mod_source_count = 13;

// A slot's second source: None, or ModSource member (value - 1).
enum class ModVia : std::uint8_t {
  // The members after None repeat the ModSource order one higher: Lfo1 is 2 as a source and 3
  // here.
  None = 0,
  Env1,
  Env2,
  Lfo1,
  Lfo2,
  Velocity,
  KeyTrack,
  ModWheel,
  PitchBend,
  Aftertouch,
  Random,
  Breath,
  Pedal,
  PedalLatch,
};

// A route's target. FxRotarySpeed and FxRotaryBrake act on the rotary unit's
// switches; FxFilterCutoff..FxEqHighGain are the 23 effect parameters whose
// modulation slot is (value - 3).
enum class ModDestination : std::uint8_t {
  None = 0,
  FxRotarySpeed,
  FxRotaryBrake,
  // First destination with a modulation slot: 3 - 3 gives slot 0, and FxEqHighGain at 25 gives
  // slot 22. A member inserted before this one would shift every slot number.
  FxFilterCutoff,
  FxFilterResonance,
  FxFilterMix,
  FxDistDrive,
  FxDistTone,
  FxDistMix,
  FxChorusRate,
  FxChorusDepth,
  FxChorusMix,
  FxFlangerRate,
  FxFlangerDepth,
  FxFlangerFeedback,
  FxFlangerMix,
  FxDelayTime,
  FxDelayFeedback,
  FxDelayMix,
  FxReverbSize,
  FxReverbDamp,
  FxReverbMix,
  FxEqLowGain,
  FxEqMidFreq,
  FxEqMidGain,
  FxEqHighGain,
};

// None, the two rotary switches and the 23 effect parameters.
inline constexpr std::size_t k_mod_destination_count = 26;

template <>
struct EnumTexts<ModSource> {
  static constexpr std::array<std::string_view, k_mod_source_count> names{
      "Env 1",      "Env 2",      "LFO 1",  "LFO 2",  "Velocity", "Key track",  "Mod wheel",
      "Pitch bend", "Aftertouch", "Random", "Breath", "Pedal",    "Pedal latch"};
  // Looked up by exact match in enum_from_id, independently of the names, so rewording a name
  // leaves these ids valid. "ped_l" sits at index 12 and so reads back as PedalLatch.
  static constexpr std::array<std::string_view, k_mod_source_count> ids{
      "env1", "env2", "lfo1", "lfo2",   "vel", "key",  "mw",
      "bend", "at",   "rnd",  "breath", "ped", "ped_l"};
};

namespace detail {

// Puts the text for None at index 0 and moves each source text up by one, giving 14 entries that
// line up with ModVia.
constexpr std::array<std::string_view, k_mod_source_count + 1> with_none(
    std::string_view none, const std::array<std::string_view, k_mod_source_count>& sources) {
  std::array<std::string_view, k_mod_source_count + 1> texts{none};
  for (std::size_t i = 0; i < k_mod_source_count; ++i) texts[i + 1] = sources[i];
  return texts;
}

}  // namespace detail

// Needs the ModSource specialisation above it, because its arrays are the input here.
template <>
struct EnumTexts<ModVia> {
  static constexpr auto names = detail::with_none("\u2014", EnumTexts<ModSource>::names);
  static constexpr auto ids = detail::with_none("none", EnumTexts<ModSource>::ids);
};

template <>
struct EnumTexts<ModDestination> {
  // Spelled like the members, unlike the editor's texts: index 3 is "FxFilterCutoff" here and
  // "Filter Cutoff" there.
  static constexpr std::array<std::string_view, k_mod_destination_count> names{
      "None",          "FxRotarySpeed", "FxRotaryBrake",   "FxFilterCutoff", "FxFilterResonance",
      "FxFilterMix",   "FxDistDrive",   "FxDistTone",      "FxDistMix",      "FxChorusRate",
      "FxChorusDepth", "FxChorusMix",   "FxFlangerRate",   "FxFlangerDepth", "FxFlangerFeedback",
      "FxFlangerMix",  "FxDelayTime",   "FxDelayFeedback", "FxDelayMix",     "FxReverbSize",
      "FxReverbDamp",  "FxReverbMix",   "FxEqLowGain",     "FxEqMidFreq",    "FxEqMidGain",
      "FxEqHighGain"};
  static constexpr std::array<std::string_view, k_mod_destination_count> ids{"none",
                                                                             "fx_rotary_speed",
                                                                             "fx_rotary_brake",
                                                                             "fx_filter_cutoff",
                                                                             "fx_filter_resonance",
                                                                             "fx_filter_mix",
                                                                             "fx_dist_drive",
                                                                             "fx_dist_tone",
                                                                             "fx_dist_mix",
                                                                             "fx_chorus_rate",
                                                                             "fx_chorus_depth",
                                                                             "fx_chorus_mix",
                                                                             "fx_flanger_rate",
                                                                             "fx_flanger_depth",
                                                                             "fx_flanger_feedback",
                                                                             "fx_flanger_mix",
                                                                             "fx_delay_time",
                                                                             "fx_delay_feedback",
                                                                             "fx_delay_mix",
                                                                             "fx_reverb_size",
                                                                             "fx_reverb_damp",
                                                                             "fx_reverb_mix",
                                                                             "fx_eq_low_gain",
                                                                             "fx_eq_mid_freq",
                                                                             "fx_eq_mid_gain",
                                                                             "fx_eq_high_gain"};
};

// The editor's texts for destinations ("Off", "Rotary Speed", ...).
inline constexpr std::array<std::string_view, k_mod_destination_count>
    k_mod_destination_display_names{
        "Off",          "Rotary Speed", "Rotary Brake",   "Filter Cutoff", "Filter Resonance",
        "Filter Mix",   "Dist Drive",   "Dist Tone",      "Dist Mix",      "Chorus Rate",
        "Chorus Depth", "Chorus Mix",   "Flanger Rate",   "Flanger Depth", "Flanger Feedback",
        "Flanger Mix",  "Delay Time",   "Delay Feedback", "Delay Mix",     "Reverb Size",
        "Reverb Damp",  "Reverb Mix",   "EQ Low Gain",    "EQ Mid Freq",   "EQ Mid Gain",
        "EQ High Gain"};

// The editor's texts; a source's display text is its name. A value outside the
// type gives an empty text.
constexpr std::string_view display_name(ModSource source) noexcept {
  return enum_name(source);
}
constexpr std::string_view display_name(ModDestination destination) noexcept {
  // Reads the editor's own array rather than enum_name, so None shows as "Off" and not "None".
  return detail::text_at(k_mod_destination_display_names, to_byte(destination));
}

// The source a via names, or nothing for None (and for a value outside the type).
constexpr std::optional<ModSource> via_source(ModVia via) noexcept {
  const auto value = to_byte(via);
  // 13 is the last valid via (PedalLatch); 14 or more would otherwise turn into a source past the
  // end of the type.
  if (value == 0 || value > k_mod_source_count) return std::nullopt;
  return static_cast<ModSource>(value - 1);
}

// Inverse of via_source for every ModSource member: PedalLatch, 12, becomes 13 and maps back to
// 12. There is no range check, so the argument has to be a real member.
constexpr ModVia via_of(ModSource source) noexcept {
  return static_cast<ModVia>(to_byte(source) + 1);
}

}  // namespace sigwork

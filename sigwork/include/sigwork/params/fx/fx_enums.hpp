#pragma once
// The effect enumerations: the chain's effect kinds and the effect parameters'
// modes, with host names, saved-state ids and preset-text words. Any thread.

#include "sigwork/params/enum_texts.hpp"

namespace sigwork {

// One effect unit of the chain; the chain order holds one kind per slot and the
// "FX Slot" parameters store kind + 1. Not a parameter enumeration itself.
enum class EffectKind : std::uint8_t {
  Filter = 0,
  Distortion = 1,
  Chorus = 2,
  Flanger = 3,
  Delay = 4,
  Reverb = 5,
  Eq = 6,
  Rotary = 7,
};

inline constexpr std::size_t k_effect_kind_count = 8;

inline constexpr std::array<std::string_view, k_effect_kind_count> k_effect_kind_names{
    "Filter", "Distortion", "Chorus", "Flanger", "Delay", "Reverb", "EQ", "Rotary"};

// The editor's name of a kind; a value outside 0..7 gives an empty text.
constexpr std::string_view display_name(EffectKind kind) noexcept {
  return detail::text_at(k_effect_kind_names, to_byte(kind));
}

enum class FilterMode : std::uint8_t { Lowpass = 0, Highpass = 1, Bandpass = 2, Notch = 3 };

enum class DistortionShape : std::uint8_t { Soft = 0, Hard = 1, Fold = 2 };

enum class LfoShape : std::uint8_t { Sine = 0, Triangle = 1 };

enum class DelayType : std::uint8_t { Digital = 0, PingPong = 1, Tape = 2, Bbd = 3 };

enum class ReverbType : std::uint8_t { Room = 0, Hall = 1, Plate = 2 };

enum class RotarySpeed : std::uint8_t { Stop = 0, Slow = 1, Fast = 2 };

// Tempo sync of the chorus and flanger rates and the delay time: Free uses the
// unit's own rate or time, the others a note length at the host tempo.
enum class SyncDivision : std::uint8_t {
  Free = 0,
  Bars4 = 1,
  Bars2 = 2,
  Bar1 = 3,
  Half = 4,
  Quarter = 5,
  QuarterTriplet = 6,
  EighthDotted = 7,
  Eighth = 8,
  EighthTriplet = 9,
  Sixteenth = 10,
  SixteenthTriplet = 11,
  ThirtySecond = 12,
};

template <>
struct EnumTexts<FilterMode> {
  static constexpr std::array<std::string_view, 4> names{"Lowpass", "Highpass", "Bandpass",
                                                         "Notch"};
  static constexpr std::array<std::string_view, 4> ids{"lp", "hp", "bp", "notch"};
  static constexpr std::array<std::string_view, 4> words{"Lowpass", "Highpass", "Bandpass",
                                                         "Notch"};
};

template <>
struct EnumTexts<DistortionShape> {
  static constexpr std::array<std::string_view, 3> names{"Soft", "Hard", "Fold"};
  static constexpr std::array<std::string_view, 3> ids{"soft", "hard", "fold"};
  static constexpr std::array<std::string_view, 3> words{"Soft", "Hard", "Fold"};
};

template <>
struct EnumTexts<LfoShape> {
  static constexpr std::array<std::string_view, 2> names{"Sine", "Triangle"};
  static constexpr std::array<std::string_view, 2> ids{"sine", "tri"};
  static constexpr std::array<std::string_view, 2> words{"Sine", "Triangle"};
};

template <>
struct EnumTexts<DelayType> {
  static constexpr std::array<std::string_view, 4> names{"Digital", "Ping-Pong", "Tape", "BBD"};
  static constexpr std::array<std::string_view, 4> ids{"digital", "pingpong", "tape", "bbd"};
  static constexpr std::array<std::string_view, 4> words{"Digital", "PingPong", "Tape", "Bbd"};
};

template <>
struct EnumTexts<ReverbType> {
  static constexpr std::array<std::string_view, 3> names{"Room", "Hall", "Plate"};
  static constexpr std::array<std::string_view, 3> ids{"room", "hall", "plate"};
  static constexpr std::array<std::string_view, 3> words{"Room", "Hall", "Plate"};
};

template <>
struct EnumTexts<RotarySpeed> {
  static constexpr std::array<std::string_view, 3> names{"Stop", "Slow", "Fast"};
  static constexpr std::array<std::string_view, 3> ids{"stop", "slow", "fast"};
  static constexpr std::array<std::string_view, 3> words{"Stop", "Slow", "Fast"};
};

template <>
struct EnumTexts<SyncDivision> {
  static constexpr std::array<std::string_view, 13> names{"Hz",   "4/1",   "2/1",  "1/1", "1/2",
                                                          "1/4",  "1/4T",  "1/8D", "1/8", "1/8T",
                                                          "1/16", "1/16T", "1/32"};
  static constexpr std::array<std::string_view, 13> ids{
      "off", "4", "2", "1", "1_2", "1_4", "1_4t", "1_8d", "1_8", "1_8t", "1_16", "1_16t", "1_32"};
};

// The preset-text word of each mode (the preset text writer and reader).
constexpr std::string_view display_name(FilterMode mode) noexcept {
  return enum_word(mode);
}
constexpr std::string_view display_name(DistortionShape shape) noexcept {
  return enum_word(shape);
}
constexpr std::string_view display_name(LfoShape shape) noexcept {
  return enum_word(shape);
}
constexpr std::string_view display_name(DelayType type) noexcept {
  return enum_word(type);
}
constexpr std::string_view display_name(ReverbType type) noexcept {
  return enum_word(type);
}
constexpr std::string_view display_name(RotarySpeed speed) noexcept {
  return enum_word(speed);
}

}  // namespace sigwork

#pragma once
// Readers of single values in a preset text's key map; every error names the key
// in the text's own words. Editor thread.

#include "sigwork/params/enum_texts.hpp"
#include "sigwork/params/fx/fx_enums.hpp"
#include "sigwork/params/organ_enums.hpp"
#include "sigwork/presets/preset_lines.hpp"
#include "sigwork/presets/text_result.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace sigwork {

// The stored value text (a view into the map); error "missing key: {key}".
TextResult<std::string_view> preset_key(const PresetKeyMap& map, std::string_view key);

// The value as a float (see parse_preset_float); error "{key}: {reason}".
TextResult<float> preset_float(const PresetKeyMap& map, std::string_view key);

// The value as a 32-bit integer (see parse_preset_int); error "{key}: {reason}".
TextResult<std::int32_t> preset_int(const PresetKeyMap& map, std::string_view key);

// Exactly "true" or "false"; error "{key}: expected true/false, got {value}".
TextResult<bool> preset_bool(const PresetKeyMap& map, std::string_view key);

// One accepted name of an enumeration and the member index it reads as.
struct PresetEnumName {
  std::string_view name;
  std::uint8_t index = 0;
};

// The index of the first entry whose name equals the value exactly (letter case
// counts); error "unknown {key}: {value}".
TextResult<std::uint8_t> preset_enum(const PresetKeyMap& map, std::string_view key,
                                     std::span<const PresetEnumName> names);

// A member of an enumeration by its preset-text word or, equally, by its host name
// (so the delay type also reads "Ping-Pong" and "BBD"); error "unknown {key}: {value}".
template <WordEnum E>
TextResult<E> preset_word(const PresetKeyMap& map, std::string_view key) {
  constexpr std::size_t count = enum_count<E>();
  constexpr auto names = [] {
    std::array<PresetEnumName, 2 * count> accepted{};
    for (std::size_t i = 0; i < count; ++i) {
      const auto index = static_cast<std::uint8_t>(i);
      accepted[i] = {EnumTexts<E>::words[i], index};
      accepted[count + i] = {EnumTexts<E>::names[i], index};
    }
    return accepted;
  }();
  const auto index = preset_enum(map, key, names);
  if (!index.ok()) return TextResult<E>::failure(index.error());
  return TextResult<E>::success(static_cast<E>(index.value()));
}

inline TextResult<OrganModel> parse_model_value(const PresetKeyMap& map, std::string_view key) {
  return preset_word<OrganModel>(map, key);
}
inline TextResult<BassLevel> parse_bass_level_value(const PresetKeyMap& map, std::string_view key) {
  return preset_word<BassLevel>(map, key);
}
inline TextResult<FilterMode> parse_filter_mode(const PresetKeyMap& map, std::string_view key) {
  return preset_word<FilterMode>(map, key);
}
inline TextResult<RotarySpeed> parse_rotary_speed(const PresetKeyMap& map, std::string_view key) {
  return preset_word<RotarySpeed>(map, key);
}
inline TextResult<DelayType> parse_delay_type(const PresetKeyMap& map, std::string_view key) {
  return preset_word<DelayType>(map, key);
}
inline TextResult<ReverbType> parse_reverb_type(const PresetKeyMap& map, std::string_view key) {
  return preset_word<ReverbType>(map, key);
}
inline TextResult<LfoShape> parse_lfo_shape(const PresetKeyMap& map, std::string_view key) {
  return preset_word<LfoShape>(map, key);
}

}  // namespace sigwork

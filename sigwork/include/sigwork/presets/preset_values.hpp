#pragma once
// Readers of single values in a preset text's key map; every error names the key
// in the text's own words. Editor thread.

#include <cstdint>
#include <span>
#include <string_view>

#include "sigwork/presets/preset_lines.hpp"
#include "sigwork/presets/text_result.hpp"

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

}  // namespace sigwork

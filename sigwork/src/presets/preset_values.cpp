/*
 * Looks up a key in a parsed preset map and converts its text to a float, integer, bool or enum
 * index. The typed readers all start with `preset_key` and pass its missing-key error on
 * unchanged; a text that does not convert gives an error naming the key. No default is filled in
 * for an absent key.
 */
#include "sigwork/presets/preset_values.hpp"

#include "sigwork/presets/number_text.hpp"

#include <string>

namespace sigwork {

namespace {

// Puts the key before the reason, as in "tab1: expected true/false, got yes".
std::string keyed(std::string_view key, std::string_view reason) {
  std::string message(key);
  message += ": ";
  message += reason;
  return message;
}

}  // namespace

TextResult<std::string_view> preset_key(const PresetKeyMap& map, std::string_view key) {
  const auto found = map.find(key);
  if (found == map.end()) {
    return TextResult<std::string_view>::failure("missing key: " + std::string(key));
  }
  // The view points into the map's own string, so it must not outlive the map or a change to that
  // entry.
  return TextResult<std::string_view>::success(found->second);
}

TextResult<float> preset_float(const PresetKeyMap& map, std::string_view key) {
  const auto text = preset_key(map, key);
  if (!text.ok()) return TextResult<float>::failure(text.error());
  auto value = parse_preset_float(text.value());
  // The number parser is given only the text, so the key is added to its error here.
  if (!value.ok()) return TextResult<float>::failure(keyed(key, value.error()));
  return value;
}

TextResult<std::int32_t> preset_int(const PresetKeyMap& map, std::string_view key) {
  const auto text = preset_key(map, key);
  if (!text.ok()) return TextResult<std::int32_t>::failure(text.error());
  auto value = parse_preset_int(text.value());
  if (!value.ok()) return TextResult<std::int32_t>::failure(keyed(key, value.error()));
  return value;
}

TextResult<bool> preset_bool(const PresetKeyMap& map, std::string_view key) {
  const auto text = preset_key(map, key);
  if (!text.ok()) return TextResult<bool>::failure(text.error());
  // The match is exact: "True" and "1" both fail.
  if (text.value() == "true") return TextResult<bool>::success(true);
  if (text.value() == "false") return TextResult<bool>::success(false);
  return TextResult<bool>::failure(
      keyed(key, "expected true/false, got " + std::string(text.value())));
}

TextResult<std::uint8_t> preset_enum(const PresetKeyMap& map, std::string_view key,
                                     std::span<const PresetEnumName> names) {
  const auto text = preset_key(map, key);
  if (!text.ok()) return TextResult<std::uint8_t>::failure(text.error());
  // The result is the entry's own index, not its place in `names`, so the table may be in any
  // order. If a name occurs twice, the first entry wins.
  for (const PresetEnumName& entry : names) {
    if (entry.name == text.value()) return TextResult<std::uint8_t>::success(entry.index);
  }
  return TextResult<std::uint8_t>::failure("unknown " + std::string(key) + ": " +
                                           std::string(text.value()));
}

}  // namespace sigwork

/*
 * Moves the effect settings of a sound to and from preset text, driven in both directions by the
 * key table from fx_section_keys(). The form of a table entry decides which member pointer is used
 * and which line writer or value reader goes with it. Reading starts from the effects of preset 0,
 * overwrites them key by key and stops at the first error.
 */
#include "sigwork/presets/fx_settings_text.hpp"

#include "sigwork/presets/fx_section.hpp"
#include "sigwork/presets/preset.hpp"
#include "sigwork/presets/preset_line_writer.hpp"
#include "sigwork/presets/preset_values.hpp"

#include <algorithm>

namespace sigwork {

namespace {

// Reads one key into `settings`; an empty message means success.
std::string read_key(const FxSectionKey& entry, const PresetKeyMap& map, FxSettings& settings) {
  switch (entry.form) {
    case FxValueForm::number: {
      const auto value = preset_float(map, entry.key);
      if (!value.ok()) return value.error();
      settings.*entry.number = value.value();
      return {};
    }
    case FxValueForm::word: {
      const auto value = entry.read_word(map, entry.key);
      if (!value.ok()) return value.error();
      settings.*entry.byte = value.value();
      return {};
    }
    case FxValueForm::flag: {
      const auto value = preset_bool(map, entry.key);
      if (!value.ok()) return value.error();
      settings.*entry.flag = value.value();
      return {};
    }
    case FxValueForm::voices: {
      const auto value = preset_int(map, entry.key);
      if (!value.ok()) return value.error();
      // The number is held to 1..4 instead of being rejected: 0 gives 1 and 9 gives 4. Clamping
      // has to come before the cast, or 257 would wrap to 1 in the byte.
      settings.*entry.byte = static_cast<std::uint8_t>(std::clamp(value.value(), 1, 4));
      return {};
    }
  }
  return {};
}

}  // namespace

void write_fx_settings_text(std::string& text, const FxSettings& settings) {
  for (const FxSectionKey& entry : fx_section_keys()) {
    switch (entry.form) {
      case FxValueForm::number:
        write_float_line(text, entry.key, settings.*entry.number);
        break;
      case FxValueForm::word:
        write_name_line(text, entry.key, entry.word_of(settings.*entry.byte));
        break;
      case FxValueForm::flag:
        write_bool_line(text, entry.key, settings.*entry.flag);
        break;
      case FxValueForm::voices:
        write_int_line(text, entry.key, settings.*entry.byte);
        break;
    }
  }
}

TextResult<FxSettings> read_fx_settings_text(const PresetKeyMap& map) {
  FxSettings settings = Preset(0).sound().effects;
  for (const FxSectionKey& entry : fx_section_keys()) {
    // An absent optional key keeps the value of preset 0. An absent required key still goes to
    // read_key().
    if (!entry.required && !map.contains(entry.key)) continue;
    std::string error = read_key(entry, map, settings);
    // The values gathered so far are dropped here, so no half-read settings get out.
    if (!error.empty()) return TextResult<FxSettings>::failure(std::move(error));
  }
  return TextResult<FxSettings>::success(settings);
}

}  // namespace sigwork

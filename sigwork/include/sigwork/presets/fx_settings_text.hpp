#pragma once
// The effects section of the preset text: its 58 lines written from an FxSettings
// and read back, missing optional keys taking the Init sound's values. Editor thread.

#include "sigwork/effects/fx_settings.hpp"
#include "sigwork/presets/preset_lines.hpp"
#include "sigwork/presets/text_result.hpp"

#include <string>

namespace sigwork {

// Appends one line per effect setting, in the order of fx_section_keys().
void write_fx_settings_text(std::string& text, const FxSettings& settings);

// Reads the keys in their order and stops at the first error: a missing required key
// ("missing key: {}") or a value that does not read. The chorus voice count is clamped
// to 1..4.
TextResult<FxSettings> read_fx_settings_text(const PresetKeyMap& map);

}  // namespace sigwork

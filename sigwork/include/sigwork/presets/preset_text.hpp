#pragma once
// The clipboard text of one sound, "quarvent-preset v1": the header, then one
// "key = value" line per setting. Writer, reader and paste. Editor thread.

#include "sigwork/presets/clipboard.hpp"
#include "sigwork/presets/preset_sound.hpp"
#include "sigwork/presets/sound_params.hpp"
#include "sigwork/presets/text_result.hpp"

#include <string>
#include <string_view>

namespace sigwork {

// The whole text of a sound: header, organ keys, effects section, gain_db last.
// Every field is written whatever the model.
std::string format_preset_text(const PresetSound& sound);

// Reads a text into a sound. Errors, the first met wins: "the clipboard is empty",
// "the clipboard doesn't hold a Quarvent sound", "line {}: expected `key = value`",
// then the key-level messages in the reading order of the keys (sliders, tabs,
// boosters, model, vibrato switches, bass level, vibrato, click, effects, gain_db).
// Numbers are not clamped here: the write list clamps them into the parameters.
TextResult<PresetSound> parse_preset_text(std::string_view text);

// Copy: the text of the current parameter values (current_sound) onto the clipboard;
// success or "clipboard write failed: {}".
TextResult<Done> write_preset_text(const SoundParams& params, Clipboard& clipboard);

// Reads the clipboard and parses its text; a clipboard failure gives
// "clipboard read failed: {}". Nothing is changed by a failed paste.
TextResult<PresetSound> read_preset_from_clipboard(Clipboard& clipboard);

}  // namespace sigwork

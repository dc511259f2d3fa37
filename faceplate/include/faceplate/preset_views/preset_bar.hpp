#pragma once
// The header's preset bar: the preset's name (which opens the browser), the modified
// mark, the type label or the status text, and the two step arrows. Built anew at every
// view build; keeps no state. Editor (UI) thread.

#include <guikit/button.hpp>
#include <guikit/widget.hpp>
#include <sigwork/presets/preset_browser_message.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace faceplate {

// A status the editor shows for a moment in place of the type label.
struct PresetStatus {
  std::string_view text;
  bool is_error = false;
};

// `preset` is the preset shown (0..50); a modified sound marks the name with "*" and
// opens the browser remembering no preset.
guikit::Element<sigwork::PresetBrowserMessage> preset_bar_view(std::uint8_t preset, bool modified,
                                                               std::optional<PresetStatus> status);

// The previous ("‹", next false) or next ("›") step button.
guikit::Button preset_step_button(std::string_view arrow, bool next);

}  // namespace faceplate

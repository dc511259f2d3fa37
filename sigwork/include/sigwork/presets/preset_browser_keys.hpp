#pragma once
// The keyboard while the preset browser is open: Enter keeps, the arrows step,
// Escape goes back. The editor subscribes it only while the browser is open. GUI thread.

#include "sigwork/presets/preset_browser_message.hpp"

#include <cstdint>
#include <optional>

namespace sigwork {

// The named keys the browser looks at; the editor maps its toolkit's keys to these.
enum class BrowserKey : std::uint8_t { Enter, ArrowDown, ArrowUp, Escape, Other };

// One keyboard event: `pressed` is false for a release; `captured` tells whether a
// widget (the focused search field) already took the event. Modifiers and key repeat
// are not examined, so a held arrow steps repeatedly.
std::optional<PresetBrowserMessage> preset_browser_key_handler(BrowserKey key, bool pressed,
                                                               bool captured);

}  // namespace sigwork

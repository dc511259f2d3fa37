// Translation of window-system keys into guikit's logical and physical keys. UI thread.
#pragma once

#include <cstdint>

#include "guikit/event.hpp"

namespace guikit {

// The logical key of a Pugl key code (a Unicode code point or one of Pugl's special keys).
Key logical_key(std::uint32_t pugl_key);
// The physical key of an X11 key code (evdev code + 8).
PhysicalKey physical_key(std::uint32_t x11_keycode);
// The modifier bit a modifier key sets, 0 for other keys.
std::uint32_t modifier_of(const Key& key);

}  // namespace guikit

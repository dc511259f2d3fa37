#pragma once
// The editor's event filters: plain functions from one window event and its capture
// status to at most one shell message. Run inside the toolkit's event dispatch on the
// editor (UI) thread.

#include <faceplate/fx_rack/fx_rack_message.hpp>
#include <faceplate/modulation/mod_page_message.hpp>
#include <faceplate/shell/shell_message.hpp>
#include <guikit/event.hpp>

#include <optional>

namespace quarvent::editor {

// Window focus lost: release all. A key press that no widget captured, not repeated,
// without Ctrl or Alt, at a note or octave key's physical position: press with its
// character. A release at such a position: release, whatever else holds.
std::optional<faceplate::shell::ComputerKey> computer_keyboard_event_filter(
    const guikit::Event& event, guikit::EventStatus status);

// The window layer's refresh: a window move to exactly (0, 0).
bool is_refresh_event(const guikit::Event& event);

// Every window resize.
bool is_resize_event(const guikit::Event& event);

// Any left release in the window, captured or not: the rack's Drop, which ends a drag.
std::optional<faceplate::FxRackMessage> fx_rack_release_filter(const guikit::Event& event,
                                                               guikit::EventStatus status);

// The modulation page's pointer and keys, captured or not: Escape pressed, every cursor
// move, the cursor leaving the window, the left button released.
std::optional<faceplate::ModPageMessage> mod_page_event_filter(const guikit::Event& event);

// The open preset browser's keys (Enter, arrows, Escape).
std::optional<sigwork::PresetBrowserMessage> browser_key_event_filter(const guikit::Event& event,
                                                                      guikit::EventStatus status);

}  // namespace quarvent::editor

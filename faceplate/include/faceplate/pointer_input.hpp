// How the controls read pointer events: touch counts as the left mouse button, and a
// finger event carries its own position. UI thread, inside a widget's update.
#pragma once

#include <guikit/event.hpp>
#include <guikit/shell.hpp>

#include <optional>

namespace faceplate {

// The position an event points at: a finger's own for touch events, else the pointer's
// when it is available.
std::optional<guikit::Point> event_pointer(const guikit::Event& event, guikit::Cursor cursor);

// Left button pressed, or a finger pressed.
bool is_press(const guikit::Event& event);
// Left button released, or a finger lifted or lost.
bool is_release(const guikit::Event& event);
// Whether the event presses over the bounds (a press at a pointer inside them).
bool is_press_over(const guikit::Event& event, guikit::Cursor cursor,
                   const guikit::Rectangle& bounds);

// The hover of a control over its bounds, followed on pointer moves and on the pointer
// leaving the window (no move follows that): sets `hovered` to whether the pointer is over
// the bounds, and requests a redraw when that changed. Returns whether the event was one of
// those two, which a control handles no further.
bool follow_hover(bool& hovered, const guikit::Event& event, guikit::Cursor cursor,
                  const guikit::Rectangle& bounds, guikit::Shell& shell);

}  // namespace faceplate

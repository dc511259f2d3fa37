// How the controls read pointer events: touch counts as the left mouse button, and a
// finger event carries its own position. UI thread, inside a widget's update.
#pragma once

#include <guikit/event.hpp>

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

}  // namespace faceplate

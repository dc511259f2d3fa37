// The handle machinery of the effect graph views: a hit test over a list of handle points,
// the press, drag, release and hover state machine every draggable graph view runs in its
// update, and the parameter gestures its handles publish. UI thread.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "guikit/click.hpp"
#include "guikit/event.hpp"
#include "guikit/geometry.hpp"
#include "guikit/shell.hpp"
#include "plugkit/float_param.hpp"

namespace faceplate {

// The part of a graph view's tree state that drag_handles keeps.
struct HandleDragState {
  std::optional<std::size_t> dragging;      // the handle being dragged
  std::optional<std::size_t> hovered;       // the handle under the pointer, over the widget
  std::optional<guikit::Click> last_click;  // the last press that hit a handle
};

struct HandleEvent {
  enum class Kind {
    Pressed,        // left press on a handle, not a double click: the drag starts
    DoubleClicked,  // left press on a handle that the click tracker counts as double
    Dragged,        // the pointer moved while a handle is dragged (also outside the bounds)
    Released,       // left release while a handle is dragged: the drag ends
    HoverChanged,   // the hovered handle changed (index and position unused)
  };
  Kind kind = Kind::HoverChanged;
  std::size_t index = 0;
  guikit::Point position;  // pointer (or finger) position of Pressed and Dragged
};

// Handles closer to a pointer than this (logical pixels, never scaled) can be hit.
inline constexpr float k_handle_hit_radius = 10.0f;

// The nearest point at most k_handle_hit_radius from `pointer`; the lower index on a tie.
// Points that are not finite are never hit.
std::optional<std::size_t> nearest_handle(std::span<const guikit::Point> points,
                                          guikit::Point pointer);

// Runs one event through the state machine. `points` are the handle centres in window
// coordinates, in index order. A press hits a handle only while the pointer is over
// `bounds`; a left release ends a drag even when the pointer position is unavailable, so
// every Pressed meets its Released. A finger counts as the left button (pressed, moved,
// lifted or lost), at its event's position, and hovers nothing. The hover ends when the
// pointer leaves the window.
std::optional<HandleEvent> drag_handles(HandleDragState& state, const guikit::Event& event,
                                        guikit::Cursor cursor, const guikit::Rectangle& bounds,
                                        std::span<const guikit::Point> points);

// The parameters one handle edits, in gesture order; a null entry edits nothing.
using HandleParams = std::array<plugkit::FloatParam*, 2>;

// The tree state part of a graph view whose handles edit parameters.
struct HandleGestureState {
  HandleDragState drag;
  // What the running drag edits, kept from its press: the handles may change under a drag,
  // and the gesture must end on the parameters it began.
  HandleParams params{};
};

// Runs one event through drag_handles and publishes the gestures of the handle it concerns;
// `params[i]` are the parameters of the handle at `points[i]` (both spans of one length).
// A press begins the handle's parameters and keeps them for the drag; the release ends those
// kept ones; a double click resets the handle's parameters to their defaults. Every event
// that comes back requests a redraw, and all but a hover change are captured. The caller
// sets the parameters on Dragged (from `state.params`) and keeps its own press state.
std::optional<HandleEvent> handle_gestures(HandleGestureState& state, const guikit::Event& event,
                                           guikit::Cursor cursor, const guikit::Rectangle& bounds,
                                           std::span<const guikit::Point> points,
                                           std::span<const HandleParams> params,
                                           guikit::Shell& shell);

// The pointer shape over a draggable graph view: grabbing while a handle is dragged, grab
// while one is hovered, else no preference.
guikit::Interaction handle_interaction(const HandleDragState& state);

}  // namespace faceplate

/*
 * Treats mouse and touch events alike, so that widgets can ask where the pointer is, whether it
 * pressed or let go, and whether it hovers over them.
 */
#include "faceplate/pointer_input.hpp"

namespace faceplate {

std::optional<guikit::Point> event_pointer(const guikit::Event& event, guikit::Cursor cursor) {
  if (event.is_finger()) return event.position;
  if (cursor.is_available()) return cursor.position();
  return std::nullopt;
}

bool is_press(const guikit::Event& event) {
  return event.is_left_press() || event.kind == guikit::EventKind::FingerPressed;
}

// A lost finger counts as a release, so a drag started by touch can still end.
bool is_release(const guikit::Event& event) {
  return event.is_left_release() || event.kind == guikit::EventKind::FingerLifted ||
         event.kind == guikit::EventKind::FingerLost;
}

bool is_press_over(const guikit::Event& event, guikit::Cursor cursor,
                   const guikit::Rectangle& bounds) {
  if (!is_press(event)) return false;
  const std::optional<guikit::Point> p = event_pointer(event, cursor);
  // Without a position the press counts as outside.
  return p && bounds.contains(*p);
}

bool follow_hover(bool& hovered, const guikit::Event& event, guikit::Cursor cursor,
                  const guikit::Rectangle& bounds, guikit::Shell& shell) {
  // Other events leave hovered as it was. The result says that this was a hover event, even if the
  // state did not change.
  if (event.kind != guikit::EventKind::CursorMoved && event.kind != guikit::EventKind::CursorLeft) {
    return false;
  }
  const bool over = cursor.is_over(bounds);
  if (over != hovered) {
    hovered = over;
    shell.request_redraw();
  }
  return true;
}

}  // namespace faceplate

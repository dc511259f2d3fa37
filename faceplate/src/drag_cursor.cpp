/*
 * Turns pointer positions into drag steps, hiding the cursor and warping it back to its start when
 * that is possible, so that a drag is not stopped by the screen edge.
 */
#include "faceplate/drag_cursor.hpp"

#include <optional>

namespace faceplate {

DragCursor DragCursor::start(guikit::CursorControl* control, guikit::Point pointer, bool hide) {
  DragCursor drag(control, pointer);
  if (hide && control != nullptr) {
    if (const std::optional<guikit::ScreenPoint> at = control->screen_point(pointer)) {
      drag.saved_ = *at;
      drag.hide_ = guikit::ScopedCursorHide(*control);
    }
  }
  return drag;
}

guikit::Vector DragCursor::delta(guikit::Point pointer) {
  // control_ is read only while hidden, and start() hides only with a non-null control. An event
  // from before the warp still continues from last_: after 103, a late 105 gives 2.
  const bool measured_from_anchor = hide_.is_hidden() && !control_->event_precedes_warp();
  const guikit::Vector d = pointer - (measured_from_anchor ? anchor_ : last_);
  last_ = pointer;
  // A zero step must not warp, or the move event caused by a warp could trigger the next one.
  if (measured_from_anchor && (d.x != 0.0f || d.y != 0.0f)) control_->warp(saved_);
  return d;
}

}  // namespace faceplate

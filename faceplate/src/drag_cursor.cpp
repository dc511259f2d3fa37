#include "faceplate/drag_cursor.hpp"

#include <optional>

namespace faceplate {

DragCursor DragCursor::start(guikit::CursorControl* control, guikit::Point pointer, bool hide) {
  DragCursor drag(control, pointer);
  if (hide && control != nullptr) {
    if (const std::optional<guikit::ScreenPoint> at = control->position()) {
      drag.saved_ = *at;
      drag.hide_ = guikit::ScopedCursorHide(*control);
    }
  }
  return drag;
}

guikit::Vector DragCursor::delta(guikit::Point pointer) {
  if (hide_.is_hidden()) {
    const guikit::Vector d = pointer - anchor_;
    if (d.x != 0.0f || d.y != 0.0f) control_->warp(saved_);
    return d;
  }
  const guikit::Vector d = pointer - last_;
  last_ = pointer;
  return d;
}

}  // namespace faceplate

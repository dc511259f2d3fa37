// The bookkeeping of one pointer drag: in visible mode it measures movement between
// events; in hidden mode the mouse cursor is hidden and put back at its press position
// after every move, so a drag runs without limit while the cursor stays where it was.
// Ending, replacing or destroying a hidden drag shows the cursor exactly once. Held in a control's
// tree state (usually as an optional); UI thread.
#pragma once

#include <guikit/geometry.hpp>
#include <guikit/platform.hpp>

namespace faceplate {

class DragCursor {
 public:
  enum class Mode { Visible, Hidden };

  // Starts a drag at the pointer position of the press (window logical pixels), which is the
  // anchor. With `hide`, the cursor is hidden when the anchor's screen position can be read
  // and the platform agrees; otherwise, or without a cursor control, the drag is visible.
  static DragCursor start(guikit::CursorControl* control, guikit::Point pointer, bool hide);

  // Movement since the previous event. Hidden: an event measured before the latest warp took
  // effect moved from the previous event's position, any other from the anchor; the latter
  // moves the cursor back to the anchor's screen position when there was any movement.
  guikit::Vector delta(guikit::Point pointer);

  Mode mode() const { return hide_.is_hidden() ? Mode::Hidden : Mode::Visible; }

 private:
  DragCursor(guikit::CursorControl* control, guikit::Point pointer)
      : control_(control), anchor_(pointer), last_(pointer) {}

  guikit::CursorControl* control_ = nullptr;
  guikit::ScopedCursorHide hide_;
  guikit::ScreenPoint saved_;  // the anchor's screen position; hidden mode only
  guikit::Point anchor_;
  guikit::Point last_;
};

}  // namespace faceplate

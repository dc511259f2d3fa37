/*
 * Requests a repaint of just the given bounds on refresh events, ignoring other events.
 */
#include "faceplate/widgets/live_redraw.hpp"

namespace faceplate {

void redraw_on_refresh(const guikit::Event& event, const guikit::Rectangle& bounds,
                       guikit::Shell& shell) {
  if (event.is_refresh()) shell.request_redraw_of(bounds);
}

}  // namespace faceplate

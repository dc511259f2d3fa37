// Redraw of the views that draw data the audio side keeps moving (the oscilloscope ring, the
// animated LFO views): on each refresh of the window their own area is drawn again, and
// nothing else. UI thread, inside a widget's update.
#pragma once

#include <guikit/event.hpp>
#include <guikit/geometry.hpp>
#include <guikit/shell.hpp>

namespace faceplate {

// On the window's refresh event, asks for a frame of `bounds` (the view's layout bounds,
// which hold everything it draws from live data); ignores every other event.
void redraw_on_refresh(const guikit::Event& event, const guikit::Rectangle& bounds,
                       guikit::Shell& shell);

}  // namespace faceplate

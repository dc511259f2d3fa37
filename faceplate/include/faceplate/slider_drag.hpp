// The drag operations of the slider-like controls (footage slider, value bar): a plain
// phase that follows the pointer and a fine phase (Shift) that moves 0.1 per track length,
// handing over to each other without a jump. Messages go to the event's list; UI thread.
#pragma once

#include "faceplate/param_gestures.hpp"
#include "faceplate/slider_state.hpp"

#include <guikit/geometry.hpp>
#include <guikit/platform.hpp>
#include <plugkit/float_param.hpp>

namespace faceplate {

// Where a pointer event of a slider drag stands. `under_pointer` is the normalised value
// at the pointer; `fine` whether the fine modifier is held; `hide` whether a fine phase
// hides the mouse cursor.
struct SliderPointer {
  guikit::Point position;
  float under_pointer = 0.0f;
  bool fine = false;
  bool hide = false;
};

// Ends the fine phase, if one runs: the plain phase that follows continues from the fine
// value, and a hidden cursor is shown again.
void end_slider_drag(SliderState& state, float under_pointer);
// The form the sliders call when the modifiers change: does nothing while `skip` is set
// (the fine modifier is still held).
void end_slider_drag(SliderState& state, float under_pointer, bool skip);

// Begin; then a fine press keeps the value, a plain press sets the value under the pointer.
void press_slider(SliderState& state, MessageList& list, plugkit::FloatParam& param,
                  guikit::CursorControl* cursor, const SliderPointer& pointer);

// Moves a running drag (nothing unless one runs). Vertical tracks: `direction` +1 or -1
// turns pointer travel into value travel; a track length that is not positive gives no
// fine movement.
void drag_slider_value(SliderState& state, MessageList& list, plugkit::FloatParam& param,
                       guikit::CursorControl* cursor, const SliderPointer& pointer,
                       float track_length, float direction);
// Horizontal tracks: rightwards raises the value.
void drag_slider_value(SliderState& state, MessageList& list, plugkit::FloatParam& param,
                       guikit::CursorControl* cursor, const SliderPointer& pointer,
                       float track_length);

}  // namespace faceplate

// The tree state of the footage slider and the value bar: the drag in progress and the
// fine phase that Shift runs inside it. UI thread.
#pragma once

#include "faceplate/drag_cursor.hpp"
#include "faceplate/gesture_guard.hpp"

#include <guikit/click.hpp>
#include <guikit/event.hpp>

#include <optional>

namespace faceplate {

struct SliderState {
  std::optional<DragCursor> cursor;  // present only during a fine phase
  float value = 0.0f;                // normalised value carried by the fine phase
  float offset = 0.0f;               // added to the value under the pointer by the plain phase
  bool dragging = false;             // a drag started by a press is in progress
  std::optional<guikit::Click> last_click;  // for double clicks
  guikit::Modifiers modifiers;              // the last ones seen
  bool hovered = false;
  // The drag's open gesture: ended by the editor if the state goes while it runs.
  GestureGuard gesture;
};

}  // namespace faceplate

// The geometry of a vertical scroll bar: a scroller on a rail whose length tells how much of the
// content is in view and whose place tells where. Shared by the scrollable and the pick list's
// menu. UI thread.
#pragma once

#include "guikit/geometry.hpp"

namespace guikit {

// The scroller on `rail`, `width` wide and centred on it, for a view `view_height` high over
// content scrolled by `offset` of at most `max_offset` (which must be above 0). It is never
// shorter than 16 logical pixels unless the rail is.
Rectangle scroller_on(const Rectangle& rail, float width, float view_height, float offset,
                      float max_offset);

// Where a press at `pointer_y` takes hold of the scroller: where it was pressed when on it, else
// at its middle (a press beside it on the rail brings the scroller under the pointer).
float scroller_grab(const Rectangle& scroller, float pointer_y);

// The offset that puts the scroller's held point (`grab` below its top) at `pointer_y`, within
// 0 to `max_offset`; `offset` as it is when the scroller fills its rail.
float offset_for_drag(const Rectangle& rail, const Rectangle& scroller, float grab, float pointer_y,
                      float offset, float max_offset);

}  // namespace guikit

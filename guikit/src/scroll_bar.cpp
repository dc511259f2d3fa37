/*
 * Turns a scroll position into a scroller rectangle and a pointer position back into an offset,
 * keeping no state of its own.
 */
#include "scroll_bar.hpp"

#include <algorithm>

namespace guikit {

namespace {

constexpr float k_min_scroller = 16.0f;

}  // namespace

Rectangle scroller_on(const Rectangle& rail, float width, float view_height, float offset,
                      float max_offset) {
  const float shown = view_height / (view_height + max_offset);
  // With a view 100 high, max_offset 300 and a rail 100 high, a quarter is in view and the
  // scroller is 25 high. Capping the minimum at the rail's height keeps clamp's bounds in order on
  // a very short rail.
  const float h =
      std::clamp(rail.height * shown, std::min(k_min_scroller, rail.height), rail.height);
  const float y = rail.y + (rail.height - h) * (offset / max_offset);
  return {rail.x + (rail.width - width) * 0.5f, y, width, h};
}

float scroller_grab(const Rectangle& scroller, float pointer_y) {
  return pointer_y >= scroller.y && pointer_y < scroller.bottom() ? pointer_y - scroller.y
                                                                  : scroller.height * 0.5f;
}

float offset_for_drag(const Rectangle& rail, const Rectangle& scroller, float grab, float pointer_y,
                      float offset, float max_offset) {
  const float travel = rail.height - scroller.height;
  // With no travel the division below would be by zero.
  if (travel <= 0) return offset;
  return std::clamp((pointer_y - grab - rail.y) / travel * max_offset, 0.0f, max_offset);
}

}  // namespace guikit

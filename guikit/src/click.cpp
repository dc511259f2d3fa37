/*
 * Classifies a press as single, double or triple by comparing its button, time and position with
 * the previous click.
 */
#include "guikit/click.hpp"

namespace guikit {

Click Click::make(Point position, MouseButton button, Instant time,
                  const std::optional<Click>& previous) {
  Kind kind = Kind::Single;
  if (previous && previous->button_ == button && time >= previous->time_ &&
      time - previous->time_ <= k_max_interval &&
      previous->position_.distance(position) < k_max_distance) {
    // A press following a triple counts as a double, so a quick series runs single, double,
    // triple, double.
    kind = previous->kind_ == Kind::Double ? Kind::Triple : Kind::Double;
  }
  return Click(position, button, time, kind);
}

}  // namespace guikit

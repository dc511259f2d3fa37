/*
 * Builds a gradient's stops in a fixed-size array, in the order they are added; nothing here sorts
 * them.
 */
#include "guikit/color.hpp"

#include <algorithm>
#include <cmath>

namespace guikit {

Gradient::Gradient(float angle, std::initializer_list<GradientStop> stops) : angle_(angle) {
  for (const GradientStop& s : stops) add_stop(s.offset, s.color);
}

Gradient& Gradient::add_stop(float offset, Color color) {
  // NaN must be refused first because clamping would pass it through. A stop beyond the capacity
  // is silently dropped.
  if (std::isnan(offset) || count_ == k_max_stops) return *this;
  stops_[count_++] = {std::clamp(offset, 0.0f, 1.0f), color};
  return *this;
}

}  // namespace guikit

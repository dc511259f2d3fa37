/*
 * Keeps one layout scale per thread and rounds sizes multiplied by it to whole numbers. A
 * ScopedUiScale sets the scale for its lifetime and then restores the former one, so nested scopes
 * must end in reverse order of creation.
 */
#include "faceplate/ui_scale.hpp"

#include <algorithm>
#include <cmath>

namespace faceplate {

UiScale& ui_scale_cell() {
  thread_local UiScale cell;
  return cell;
}

ScopedUiScale::ScopedUiScale(float scale) : previous_(ui_scale_cell().value) {
  ui_scale_cell().value = scale;
}

ScopedUiScale::~ScopedUiScale() {
  ui_scale_cell().value = previous_;
}

float ui_scale_for_size(float width, float height, float base_width, float base_height) {
  // Written as negations so that a NaN base also gives 1.0.
  if (!(base_width > 0.0f) || !(base_height > 0.0f)) return 1.0f;
  const float rx = width / base_width;
  const float ry = height / base_height;
  // A NaN ratio leaves the choice to the other. With a 600 x 400 base, 900 x 500 gives ratios 1.5
  // and 1.25, so the scale is 1.25.
  const float m = std::isnan(rx) ? ry : std::isnan(ry) ? rx : std::min(rx, ry);
  if (!std::isfinite(m)) return 1.0f;
  return std::clamp(m, 1.0f, 1.75f);
}

float scaled(float x) {
  return std::round(x * ui_scale_cell().value);
}

float scaled_12() {
  return scaled(12.0f);
}
float scaled_10() {
  return scaled(10.0f);
}
float scaled_8() {
  return scaled(8.0f);
}
float scaled_6() {
  return scaled(6.0f);
}
float scaled_4() {
  return scaled(4.0f);
}

}  // namespace faceplate

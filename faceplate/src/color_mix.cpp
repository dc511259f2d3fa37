/*
 * Blends two colours and builds gradients that run down or across a box. Both directions share
 * gradient() and differ just in the angle, pi for vertical and pi/2 for horizontal; the
 * initializer-list overloads view their list as a span and forward it.
 */
#include "faceplate/color_mix.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace faceplate {

namespace {

guikit::Gradient gradient(float angle, std::span<const guikit::GradientStop> stops) {
  guikit::Gradient g(angle);
  for (const guikit::GradientStop& s : stops) g.add_stop(s.offset, s.color);
  return g;
}

}  // namespace

guikit::Color mix_color(guikit::Color a, guikit::Color b, float t) {
  // A t that is not a number counts as 0: the mix stays at a.
  t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
  // Alpha is blended like the other channels. From 0.2 to 1.0 at t = 0.25 a channel becomes 0.2 +
  // 0.8 * 0.25 = 0.4.
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

guikit::Gradient vertical_gradient(std::span<const guikit::GradientStop> stops) {
  return gradient(std::numbers::pi_v<float>, stops);
}

guikit::Gradient vertical_gradient(std::initializer_list<guikit::GradientStop> stops) {
  return vertical_gradient(std::span(stops.begin(), stops.size()));
}

guikit::Gradient horizontal_gradient(std::span<const guikit::GradientStop> stops) {
  return gradient(std::numbers::pi_v<float> / 2, stops);
}

guikit::Gradient horizontal_gradient(std::initializer_list<guikit::GradientStop> stops) {
  return horizontal_gradient(std::span(stops.begin(), stops.size()));
}

}  // namespace faceplate

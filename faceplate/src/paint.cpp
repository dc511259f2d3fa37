/*
 * Draws basic shapes and shaded surfaces through the renderer's quad fill. Straight rectangles and
 * lines are snapped to device pixels, while rounded shapes and dots keep their fractional bounds.
 * The surface functions stack quads in a fixed order: the base fill first, then translucent
 * shading over it, and for troughs and wells a faint light line below the lower edge.
 */
#include "faceplate/paint.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "faceplate/color_mix.hpp"
#include "faceplate/face_gradients.hpp"
#include "faceplate/theme.hpp"

namespace faceplate {

namespace {

using guikit::Color;
using guikit::Quad;
using guikit::Rectangle;

Quad rounded_quad(const Rectangle& bounds, float radius, guikit::Shadow shadow = {}) {
  return {bounds, {guikit::k_transparent, 0.0f, guikit::Radius::all(radius)}, shadow, false};
}

// Black at 0.55 x alpha fading out over about the top 3 px of a shape `height` high.
guikit::Gradient inner_shade(float height, float alpha) {
  // The fade length is a fraction of the height: 3 / 20 = 0.15 for a height of 20. Low shapes stop
  // at 0.5, and the floor of 1 prevents a division by zero.
  const float end = std::min(3.0f / std::max(height, 1.0f), 0.5f);
  return vertical_gradient(
      {{0.0f, guikit::k_black.with_alpha(0.55f * alpha)}, {end, guikit::k_transparent}});
}

Color times_alpha(Color c, float alpha) {
  return c.with_alpha(c.a * alpha);
}

// One axis of a rectangle (start, length in logical pixels at `offset` from the device
// origin) with both edges on the nearest device pixel boundary, at least one device pixel
// long; an empty or not finite axis stays as it is.
std::pair<float, float> snapped_axis(float start, float length, float offset, float scale) {
  // The negated test makes a NaN length return here too.
  if (!(length > 0) || !std::isfinite(start + length)) return {start, length};
  // The offset is added before rounding and removed after it, so rounding happens on the device
  // grid. Start 10.4 and length 1 at offset 0 and scale 2 give edges 20.8 and 22.8, rounded to 21
  // and 23, hence start 10.5 and length 1.
  const float first = std::round((start + offset) * scale);
  const float last = std::max(std::round((start + length + offset) * scale), first + 1.0f);
  return {first / scale - offset, (last - first) / scale};
}

// The rectangle on whole device pixels: at any device scale a line keeps one weight along
// its length and rectangles side by side meet without a seam.
Rectangle device_snapped(const guikit::Renderer& renderer, const Rectangle& bounds) {
  const guikit::Vector at = renderer.translation();
  const auto [x, width] = snapped_axis(bounds.x, bounds.width, at.x, renderer.scale());
  const auto [y, height] = snapped_axis(bounds.y, bounds.height, at.y, renderer.scale());
  return {x, y, width, height};
}

}  // namespace

void fill_rect(guikit::Renderer& renderer, const Rectangle& bounds, Color color) {
  renderer.fill_quad(rounded_quad(device_snapped(renderer, bounds), 0.0f), color);
}

void fill_rounded(guikit::Renderer& renderer, const Rectangle& bounds, float radius, Color color) {
  renderer.fill_quad(rounded_quad(bounds, radius), color);
}

void fill_dot(guikit::Renderer& renderer, float cx, float cy, float r, Color color) {
  fill_rounded(renderer, {cx - r, cy - r, 2 * r, 2 * r}, r, color);
}

void hline(guikit::Renderer& renderer, float x, float y, float width, Color color) {
  // y is the centre of the line. At scale 1 without offset, y = 20 gives edges 19.5 and 20.5,
  // which round to 20 and 21, so the line fills one pixel row.
  fill_rect(renderer, {x, y - 0.5f, width, 1.0f}, color);
}

void vline(guikit::Renderer& renderer, float x, float y, float height, Color color) {
  fill_rect(renderer, {x - 0.5f, y, 1.0f, height}, color);
}

void draw_trough(guikit::Renderer& renderer, const Rectangle& bounds, float radius, float alpha) {
  const Quad quad = rounded_quad(bounds, radius);
  renderer.fill_quad(quad, theme::TROUGH.with_alpha(alpha));
  renderer.fill_quad(quad, inner_shade(bounds.height, alpha));
  const float half = bounds.width / 2;
  // The inset keeps the light line clear of the rounded corners. Width 10 with radius 8 caps it at
  // 5, leaving a zero width that snapping does not widen.
  const float inset = std::isnan(half) ? radius : std::min(radius, half);
  fill_rect(renderer,
            {bounds.x + inset, bounds.bottom(), std::max(bounds.width - 2 * inset, 0.0f), 1.0f},
            guikit::k_white.with_alpha(0.07f * alpha));
}

void draw_raised_face(guikit::Renderer& renderer, const Rectangle& bounds, float radius, Color top,
                      Color bottom, float alpha) {
  guikit::Shadow shadow = drop_shadow();
  shadow.color = times_alpha(shadow.color, alpha);
  renderer.fill_quad(
      rounded_quad(bounds, radius, shadow),
      vertical_gradient({{0.0f, times_alpha(top, alpha)}, {1.0f, times_alpha(bottom, alpha)}}));
  // One pixel as a fraction of the height; for height 20 the middle stops are 0.05 and 0.95.
  // Treating heights below 2 as 2 keeps u at most 0.5, so those stops never cross.
  const float u = 1.0f / std::max(bounds.height, 2.0f);
  renderer.fill_quad(
      rounded_quad(bounds, radius),
      vertical_gradient({{0.0f, guikit::k_white.with_alpha(0.07f * alpha)},
                         {std::min(1.0f, u), guikit::k_transparent},
                         {std::min(1.0f, std::max(0.0f, 1.0f - u)), guikit::k_transparent},
                         {1.0f, guikit::k_black.with_alpha(0.28f * alpha)}}));
}

// Takes bottom before top, the reverse of draw_raised_face; both are colours, so swapped arguments
// still compile.
void draw_gradient_face(guikit::Renderer& renderer, const Rectangle& bounds, float radius,
                        Color bottom, Color top, float alpha) {
  const Quad quad = rounded_quad(bounds, radius);
  renderer.fill_quad(quad, vertical_gradient({{0.0f, times_alpha(top, alpha)},
                                              {1.0f, times_alpha(bottom, alpha)}}));
  renderer.fill_quad(quad, inner_shade(bounds.height, alpha));
}

void draw_graph_well(guikit::Renderer& renderer, const Rectangle& bounds) {
  renderer.fill_quad({bounds, {theme::WELL_BG, 1.0f, guikit::Radius::all(4.0f)}, {}, false},
                     theme::PANEL_BG);
  // The inner radius 3 is the outer 4 less the 1 pixel border, so the shade follows the border's
  // inside edge.
  const Rectangle inner{bounds.x + 1, bounds.y + 1, std::max(bounds.width - 2, 0.0f),
                        std::max(bounds.height - 2, 0.0f)};
  renderer.fill_quad(rounded_quad(inner, 3.0f), inner_shade(bounds.height - 2, 1.0f));
  fill_rect(renderer, {bounds.x + 4, bounds.bottom(), std::max(bounds.width - 8, 0.0f), 1.0f},
            guikit::k_white.with_alpha(0.07f));
}

}  // namespace faceplate

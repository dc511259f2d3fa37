/*
 * Draws lines, circles, arcs and curves by turning them into paths and stroking each in a frame
 * fitted to its bounds. Lines, circles and the sampled curves become points and pass through
 * stroke_polyline, which finds their bounds. Arcs stay true arcs and go straight to stroke_path
 * with the bounds of the full circle.
 */
#include "faceplate/strokes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sigwork/dsp/one_pole.hpp"

namespace faceplate {

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr int k_circle_segments = 48;
constexpr int k_preview_segments = 48;
// Sample rate of the curves the editor shows.
constexpr float k_display_rate = 48000.0f;

// points must not be empty, since front() is read first; stroke_polyline checks this before
// calling.
guikit::Path polyline_path(const std::vector<guikit::Point>& points) {
  guikit::Path path;
  path.move_to(points.front());
  for (std::size_t i = 1; i < points.size(); ++i) path.line_to(points[i]);
  return path;
}

}  // namespace

void stroke_path(guikit::Renderer& renderer, const guikit::Path& path, PathBox box, float width,
                 guikit::Color color) {
  // Grown by width on each side so that edges and round caps are not cut: x from 10 to 20 at width
  // 2 gives a frame that starts at 8 and is 14 wide.
  const guikit::Rectangle area{box.min_x - width, box.min_y - width,
                               (box.max_x - box.min_x) + 2 * width,
                               (box.max_y - box.min_y) + 2 * width};
  guikit::Frame frame(renderer, area);
  // The frame's origin is the area's corner, so the path's coordinates are shifted back by it.
  frame.translate({-area.x, -area.y});
  frame.stroke(
      path, guikit::Stroke::solid(color, width, guikit::LineCap::Round, guikit::LineJoin::Round));
}

void stroke_polyline(guikit::Renderer& renderer, std::vector<guikit::Point> points, float width,
                     guikit::Color color) {
  if (points.empty()) return;
  // std::min and std::max keep their first argument when the second is NaN.
  PathBox box{points.front().x, points.front().y, points.front().x, points.front().y};
  for (const guikit::Point& p : points) {
    // A NaN start is replaced by the next point's value and later NaNs are ignored, so they do not
    // spoil the bounds.
    box.min_x = std::isnan(box.min_x) ? p.x : std::min(box.min_x, p.x);
    box.min_y = std::isnan(box.min_y) ? p.y : std::min(box.min_y, p.y);
    box.max_x = std::isnan(box.max_x) ? p.x : std::max(box.max_x, p.x);
    box.max_y = std::isnan(box.max_y) ? p.y : std::max(box.max_y, p.y);
  }
  stroke_path(renderer, polyline_path(points), box, width, color);
}

void stroke_line(guikit::Renderer& renderer, float x1, float y1, float x2, float y2, float width,
                 guikit::Color color) {
  stroke_polyline(renderer, {{x1, y1}, {x2, y2}}, width, color);
}

void stroke_circle(guikit::Renderer& renderer, float cx, float cy, float r, float width,
                   guikit::Color color) {
  std::vector<guikit::Point> points;
  points.reserve(k_circle_segments + 1);
  // The <= adds a 49th point at the full turn, which closes the outline.
  for (int i = 0; i <= k_circle_segments; ++i) {
    const float theta = 2 * k_pi * static_cast<float>(i) / k_circle_segments;
    points.push_back({cx + r * std::cos(theta), cy + r * std::sin(theta)});
  }
  stroke_polyline(renderer, std::move(points), width, color);
}

guikit::Path arc_path(float cx, float cy, float r, float a, float b) {
  // A failed comparison (an angle that is not a number) takes b as the smaller.
  const bool ordered = a < b;
  const float lo = ordered ? a : b;
  const float hi = ordered ? b : a;
  // Clockwise from 12 o'clock becomes the toolkit's clockwise from 3 o'clock.
  return guikit::Path().arc({cx, cy}, r, lo - k_pi / 2, hi - k_pi / 2);
}

void stroke_arc(guikit::Renderer& renderer, float cx, float cy, float r, float a, float b,
                float width, guikit::Color color) {
  // The full circle's bounds cover the arc whatever the angles are.
  stroke_path(renderer, arc_path(cx, cy, r, a, b), {cx - r, cy - r, cx + r, cy + r}, width, color);
}

void stroke_tone_curve(guikit::Renderer& renderer, int first, int end, int n, float cutoff_hz,
                       float x0, float y0, float height, float width, guikit::Color color) {
  std::vector<guikit::Point> points;
  const float columns = static_cast<float>(std::max(n, 1));
  for (int i = first; i < end; ++i) {
    // A logarithmic frequency axis: i = 0 gives 100 Hz, half of n about 1414 Hz, and n would give
    // 20000 Hz.
    const float f = 100.0f * std::pow(200.0f, static_cast<float>(i) / columns);
    const float g = sigwork::one_pole_response(cutoff_hz, f, k_display_rate);
    // Gain maps to depth over 24 dB: 1 gives 0, 0.5 gives about 0.25, and 1/16 or less gives 1.
    // The floor keeps the logarithm finite for a gain of 0.
    const float depth = std::clamp(-20.0f * std::log10(std::max(g, 0.000001f)) / 24.0f, 0.0f, 1.0f);
    points.push_back({x0 + 6 + static_cast<float>(i), y0 + 8 + depth * (height - 22)});
  }
  stroke_polyline(renderer, std::move(points), width, color);
}

void stroke_function_preview(guikit::Renderer& renderer, float cx, float cy, float w, float h,
                             const std::function<float(float)>& f, guikit::Color color) {
  const auto point = [&](int i) {
    const float u = static_cast<float>(i) / k_preview_segments;
    // At the right edge f is sampled just short of 1, so a cyclic function does not jump back to
    // its start value there.
    return guikit::Point{cx - w / 2 + u * w,
                         cy - (h / 2) * std::clamp(f(std::min(u, 0.9999f)), -1.0f, 1.0f)};
  };
  guikit::Point previous = point(0);
  for (int i = 1; i <= k_preview_segments; ++i) {
    const guikit::Point next = point(i);
    stroke_line(renderer, previous.x, previous.y, next.x, next.y, 1.5f, color);
    previous = next;
  }
}

}  // namespace faceplate

// Stroke helpers of the widgets: paths, polylines, lines, circles and arcs stroked solid
// with round caps and joins, and the two curve previews (tone curve, function shape).
// UI thread, inside a draw pass; they keep no state.
#pragma once

#include <functional>
#include <vector>

#include "guikit/canvas.hpp"
#include "guikit/renderer.hpp"

namespace faceplate {

// The box a path lies in (window logical pixels).
struct PathBox {
  float min_x = 0.0f;
  float min_y = 0.0f;
  float max_x = 0.0f;
  float max_y = 0.0f;
};

// Strokes the path inside the box grown by `width` on every side.
void stroke_path(guikit::Renderer& renderer, const guikit::Path& path, PathBox box, float width,
                 guikit::Color color);
// Straight lines through the points in order; no points draw nothing. A coordinate that
// is not a number does not widen the box.
void stroke_polyline(guikit::Renderer& renderer, std::vector<guikit::Point> points, float width,
                     guikit::Color color);
void stroke_line(guikit::Renderer& renderer, float x1, float y1, float x2, float y2, float width,
                 guikit::Color color);
// A closed circle of 48 segments.
void stroke_circle(guikit::Renderer& renderer, float cx, float cy, float r, float width,
                   guikit::Color color);
// The arc between angles a and b (radians clockwise from 12 o'clock, either order).
void stroke_arc(guikit::Renderer& renderer, float cx, float cy, float r, float a, float b,
                float width, guikit::Color color);
guikit::Path arc_path(float cx, float cy, float r, float a, float b);

// The attenuation of a one-pole low-pass at `cutoff_hz` (48 kHz) over columns first to
// end - 1 of n spread over 100 Hz..20 kHz: column i at x0 + 6 + i, 0 dB at y0 + 8 and
// 24 dB down at y0 + height - 14.
void stroke_tone_curve(guikit::Renderer& renderer, int first, int end, int n, float cutoff_hz,
                       float x0, float y0, float height, float width, guikit::Color color);
// A small plot of f over 0..1 (values clamped to -1..1) in a w x h box centred on
// (cx, cy), as 48 segments of width 1.5.
void stroke_function_preview(guikit::Renderer& renderer, float cx, float cy, float w, float h,
                             const std::function<float(float)>& f, guikit::Color color);

}  // namespace faceplate

// Colours, gradients, borders and shadows: the looks that quads and strokes are drawn with.
// Plain values, built by styles on the UI thread.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <variant>

#include "guikit/geometry.hpp"

namespace guikit {

// Straight (not premultiplied) RGBA, each component 0..1.
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  static constexpr Color rgb8(int red, int green, int blue, float alpha = 1.0f) {
    return {red / 255.0f, green / 255.0f, blue / 255.0f, alpha};
  }
  constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
  friend constexpr bool operator==(Color, Color) = default;
};

inline constexpr Color k_black{0, 0, 0, 1};
inline constexpr Color k_white{1, 1, 1, 1};
inline constexpr Color k_transparent{0, 0, 0, 0};

struct GradientStop {
  float offset = 0.0f;  // 0..1 along the gradient's line
  Color color;
};

// A linear gradient of up to eight stops. The angle (radians) gives the direction:
// pi runs from the top edge (offset 0) to the bottom edge (offset 1), pi/2 from the
// left edge to the right edge; the line spans the filled rectangle in that direction.
class Gradient {
 public:
  static constexpr std::size_t k_max_stops = 8;

  Gradient() = default;
  explicit Gradient(float angle) : angle_(angle) {}
  Gradient(float angle, std::initializer_list<GradientStop> stops);

  // Adds a stop with its offset clamped to 0..1; NaN offsets and stops past the
  // eighth are dropped.
  Gradient& add_stop(float offset, Color color);

  float angle() const { return angle_; }
  std::size_t stop_count() const { return count_; }
  const GradientStop& stop(std::size_t i) const { return stops_[i]; }

 private:
  float angle_ = 3.14159265f;
  std::array<GradientStop, k_max_stops> stops_{};
  std::size_t count_ = 0;
};

// What fills a quad or a path: nothing, a solid colour or a linear gradient.
using Background = std::variant<std::monostate, Color, Gradient>;

// Corner radii: top-left, top-right, bottom-right, bottom-left.
struct Radius {
  float top_left = 0.0f;
  float top_right = 0.0f;
  float bottom_right = 0.0f;
  float bottom_left = 0.0f;
  static Radius all(float r) { return {r, r, r, r}; }
};

struct Border {
  Color color = k_transparent;
  float width = 0.0f;
  Radius radius;
};

// A blurred copy of the quad's shape drawn outside it; blur is the radius in logical pixels.
struct Shadow {
  Color color = k_transparent;
  Vector offset;
  float blur_radius = 0.0f;
};

}  // namespace guikit

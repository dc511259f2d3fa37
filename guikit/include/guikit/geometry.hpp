// Points, vectors, sizes, rectangles and paddings in logical pixels (y grows downwards).
// Plain values used on the UI thread by layout, drawing and event handling.
#pragma once

#include <algorithm>
#include <cmath>

namespace guikit {

// Small value types for plane geometry, where operators return new values and leave their operands
// unchanged. Points and vectors are kept apart by type: a point moves by a vector, and two points
// subtract to a vector. Rectangles are stored as corner and size, with right and bottom edges
// derived on each call. Equality compares floats exactly, so a NaN member makes a value unequal
// even to itself.
struct Vector {
  float x = 0.0f;
  float y = 0.0f;
  friend Vector operator+(Vector a, Vector b) { return {a.x + b.x, a.y + b.y}; }
  friend Vector operator-(Vector a, Vector b) { return {a.x - b.x, a.y - b.y}; }
  friend bool operator==(Vector, Vector) = default;
};

struct Point {
  float x = 0.0f;
  float y = 0.0f;
  friend Point operator+(Point p, Vector v) { return {p.x + v.x, p.y + v.y}; }
  friend Point operator-(Point p, Vector v) { return {p.x - v.x, p.y - v.y}; }
  friend Vector operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
  friend bool operator==(Point, Point) = default;
  float distance(Point other) const { return std::hypot(x - other.x, y - other.y); }
};

struct Size {
  float width = 0.0f;
  float height = 0.0f;
  friend bool operator==(Size, Size) = default;
  Size min(Size o) const { return {std::min(width, o.width), std::min(height, o.height)}; }
  Size max(Size o) const { return {std::max(width, o.width), std::max(height, o.height)}; }
};

struct Padding {
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  float left = 0.0f;
  static Padding all(float p) { return {p, p, p, p}; }
  // Vertical padding first, then horizontal, as in CSS shorthand.
  static Padding symmetric(float vertical, float horizontal) {
    // The members run clockwise from the top, so symmetric(5, 10) gives top 5, right 10, bottom 5,
    // left 10.
    return {vertical, horizontal, vertical, horizontal};
  }
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
  friend bool operator==(Padding, Padding) = default;
};

struct Rectangle {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  static Rectangle from(Point p, Size s) { return {p.x, p.y, s.width, s.height}; }
  Point position() const { return {x, y}; }
  Size size() const { return {width, height}; }
  Point center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  float right() const { return x + width; }
  float bottom() const { return y + height; }
  // Half-open on the right and bottom edges, so neighbouring rectangles never share a point.
  bool contains(Point p) const {
    // A rectangle of zero width or height contains no point, and a NaN coordinate fails the
    // comparisons.
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  bool intersects(const Rectangle& o) const {
    // Strict comparisons: rectangles that merely share an edge do not intersect.
    return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
  }
  Rectangle intersection(const Rectangle& o) const {
    const float l = std::max(x, o.x), t = std::max(y, o.y);
    const float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    // Clamping keeps disjoint inputs from giving a negative size: {0, 0, 10, 10} with {20, 0, 5,
    // 5} gives {20, 0, 0, 5}, so one side may stay non-zero.
    return {l, t, std::max(r - l, 0.0f), std::max(b - t, 0.0f)};
  }
  Rectangle shrink(const Padding& p) const {
    // The size stops at zero but the corner still moves by the full left and top padding, so
    // padding 8 on width 10 puts x 8 further right with width 0.
    return {x + p.left, y + p.top, std::max(width - p.horizontal(), 0.0f),
            std::max(height - p.vertical(), 0.0f)};
  }
  // Unlike shrink, nothing is clamped: d = -3 on width 4 gives width -2.
  Rectangle expand(float d) const { return {x - d, y - d, width + 2 * d, height + 2 * d}; }
  Rectangle translate(Vector v) const { return {x + v.x, y + v.y, width, height}; }
  friend bool operator==(const Rectangle&, const Rectangle&) = default;
};

}  // namespace guikit

// Offscreen drawing and pixel probes for the painting tests: pixels at logical
// positions, summed ink of an area and colour comparison within a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "guikit/renderer.hpp"

namespace faceplate::testing {

// The device pixel covering a logical position.
inline guikit::Color pixel_at(const guikit::Image& image, float scale, float x, float y) {
  return image.pixel(static_cast<int>(std::floor(x * scale)),
                     static_cast<int>(std::floor(y * scale)));
}

// Summed alpha over a logical rectangle, in logical pixels.
inline float ink(const guikit::Image& image, float scale, guikit::Rectangle r) {
  float sum = 0;
  for (int y = static_cast<int>(r.y * scale); y < static_cast<int>(r.bottom() * scale); ++y)
    for (int x = static_cast<int>(r.x * scale); x < static_cast<int>(r.right() * scale); ++x)
      sum += image.pixel(x, y).a;
  return sum / (scale * scale);
}

// Device pixels inside a logical rectangle whose colours differ between two images of one
// size by more than `tolerance` in some channel (8-bit pixels round to 1/255).
inline int differing_pixels(const guikit::Image& a, const guikit::Image& b, float scale,
                            guikit::Rectangle r, float tolerance = 1.5f / 255) {
  int n = 0;
  for (int y = static_cast<int>(r.y * scale); y < static_cast<int>(r.bottom() * scale); ++y) {
    for (int x = static_cast<int>(r.x * scale); x < static_cast<int>(r.right() * scale); ++x) {
      const guikit::Color p = a.pixel(x, y), q = b.pixel(x, y);
      n += std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance ||
           std::abs(p.b - q.b) > tolerance || std::abs(p.a - q.a) > tolerance;
    }
  }
  return n;
}

// Compares colours component by component; 8-bit pixels round to 1/255.
inline void expect_color(guikit::Color actual, guikit::Color expected,
                         float tolerance = 1.5f / 255) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
  EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// How far `pixel` lies on the way from `from` to `toward`, over red, green and blue: 0 at
// `from`, 1 at `toward` (what a colour laid over `from` at that alpha gives); 0 when the
// two ends are the same colour.
inline float share_toward(guikit::Color pixel, guikit::Color from, guikit::Color toward) {
  const float d[] = {toward.r - from.r, toward.g - from.g, toward.b - from.b};
  const float m[] = {pixel.r - from.r, pixel.g - from.g, pixel.b - from.b};
  const float length = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  return length > 0 ? (d[0] * m[0] + d[1] * m[1] + d[2] * m[2]) / length : 0.0f;
}

}  // namespace faceplate::testing

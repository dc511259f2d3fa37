/*
 * Paints each stroke function into a small offscreen image and checks how much paint landed and
 * where, not exact pixels. The paint found in a rectangle is compared with the stroke's area,
 * length times width, with a tolerance for smoothed edges. Rectangles beside the expected shape
 * must stay empty or nearly so.
 */
#include "faceplate/strokes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "paint_probe.hpp"

namespace faceplate {
namespace {

using guikit::Image;
using guikit::Renderer;
using testing::ink;
using testing::pixel_at;

constexpr float k_stroke_nan = std::numeric_limits<float>::quiet_NaN();
constexpr float k_pi = std::numbers::pi_v<float>;
constexpr guikit::Color k_white = guikit::k_white;

// Takes a plain function pointer, so only a lambda without captures can be passed.
Image draw(void (*paint)(Renderer&)) {
  return guikit::render_offscreen({60, 60}, 1.0f, paint);
}

TEST(Strokes, PolylineStrokesAroundPointsThatAreNotNumbers) {
  struct Case {
    const char* name;
    std::vector<guikit::Point> points;
    float length;  // of the drawn segments, at width 2
  };
  // A point with either coordinate NaN breaks the line, and the points on each side of it are not
  // joined. In the last row that leaves two pieces of 20, again 40 in all, but with four round
  // ends instead of two.
  const Case cases[] = {
      {"none", {}, 0},
      {"plain", {{10, 10}, {50, 10}}, 40},
      {"first point NaN", {{k_stroke_nan, k_stroke_nan}, {10, 10}, {50, 10}}, 40},
      {"first x NaN", {{k_stroke_nan, 40}, {10, 10}, {50, 10}}, 40},
      {"NaN in between", {{10, 10}, {30, 10}, {k_stroke_nan, 50}, {30, 30}, {50, 30}}, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image image = guikit::render_offscreen(
        {60, 60}, 1.0f, [&](Renderer& r) { stroke_polyline(r, c.points, 2, k_white); });
    // Round caps add a half disc of radius 1 at both ends of each piece.
    const float caps = c.length > 0 ? (c.points.size() > 3 ? 2 : 1) * k_pi : 0;
    // The plain line gives 40 * 2 + pi, about 83.1; the broken one 80 + 2 * pi, about 86.3. Only
    // the broken row has more than three points, which is how the caps are counted.
    EXPECT_NEAR(ink(image, 1.0f, {0, 0, 60, 60}), c.length * 2 + caps, 1.0f);
  }
}

TEST(Strokes, ArcGoesClockwiseFromTwelveWhicheverOrderItsAnglesCome) {
  const auto arc = [](float a, float b) {
    return guikit::render_offscreen(
        {60, 60}, 1.0f, [&](Renderer& r) { stroke_arc(r, 30, 30, 20, a, b, 2, k_white); });
  };
  const Image forward = arc(0, k_pi / 2);
  const Image backward = arc(k_pi / 2, 0);
  // ASSERT stops at the first differing pixel instead of reporting up to 3600 of them.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(forward.pixel(x, y), backward.pixel(x, y));
  // 12 o'clock to 3 o'clock: the top-right quarter only.
  EXPECT_GT(pixel_at(forward, 1.0f, 30 + 20 * std::sin(k_pi / 4), 30 - 20 * std::cos(k_pi / 4)).a,
            0.5f);
  // A quarter of the circumference is 2 * pi * 20 / 4 = 31.4, and at width 2 covers about 62.8
  // pixels.
  EXPECT_NEAR(ink(forward, 1.0f, {30, 0, 30, 30}), 2 * k_pi * 20 / 4 * 2, 2.0f);
  // The left half and the lower right quarter, each kept a pixel away from the arc's ends so that
  // their edges don't count.
  EXPECT_LT(ink(forward, 1.0f, {0, 0, 29, 60}) + ink(forward, 1.0f, {29, 31, 31, 29}), 2.0f);
}

TEST(Strokes, CircleClosesAllRound) {
  const Image image = draw([](Renderer& r) { stroke_circle(r, 30, 30, 20, 2, k_white); });
  const struct { float x, y; } points[] = {{50, 30}, {30, 50}, {10, 30}, {30, 10}, {44.1f, 44.1f}};
  for (const auto& p : points) EXPECT_GT(pixel_at(image, 1.0f, p.x, p.y).a, 0.5f);
  EXPECT_NEAR(ink(image, 1.0f, {0, 0, 60, 60}), 2 * k_pi * 20 * 2, 3.0f);
  // An empty centre tells a stroked ring from a filled disc.
  EXPECT_EQ(pixel_at(image, 1.0f, 30, 30).a, 0.0f);
}

TEST(Strokes, ToneCurveDropsWithTheLowPassOverItsColumns) {
  // Columns 0..199 of 200 from 100 Hz to 20 kHz, a 1 kHz low-pass, in a 60-high area at
  // (0, 0): 0 dB sits at y = 8, 24 dB down at y = 46.
  const Image image = guikit::render_offscreen({220, 60}, 1.0f, [](Renderer& r) {
    stroke_tone_curve(r, 0, 200, 200, 1000, 0, 0, 60, 1, k_white);
  });
  EXPECT_GT(ink(image, 1.0f, {6, 7, 3, 2}), 1.0f);  // flat at 100 Hz
  EXPECT_EQ(ink(image, 1.0f, {6, 12, 3, 48}), 0.0f);
  EXPECT_EQ(ink(image, 1.0f, {200, 0, 6, 30}), 0.0f);  // well down at 20 kHz
  // Paint must be found lower down as well, or a curve that simply ended early would pass the
  // check above.
  EXPECT_GT(ink(image, 1.0f, {200, 30, 6, 30}), 1.0f);
  // Equal first and last columns make an empty range, which must paint nothing.
  const Image empty = guikit::render_offscreen({220, 60}, 1.0f, [](Renderer& r) {
    stroke_tone_curve(r, 50, 50, 200, 1000, 0, 0, 60, 1, k_white);
  });
  EXPECT_EQ(ink(empty, 1.0f, {0, 0, 220, 60}), 0.0f);
}

TEST(Strokes, FunctionPreviewClampsItsValuesToTheBox) {
  const Image image = guikit::render_offscreen({60, 60}, 1.0f, [](Renderer& r) {
    stroke_function_preview(
        r, 30, 30, 40, 20, [](float) { return 5.0f; }, k_white);
  });
  // f = 5 is drawn as 1: a line along the top of the 40 x 20 box.
  EXPECT_GT(ink(image, 1.0f, {10, 18, 40, 4}), 40 * 1.5f * 0.95f);
  // The box spans x 10 to 50 and y 20 to 40, so the line sits at y = 20. Unclamped, 5 times the
  // half height of 10 would put it at y = -20, outside the image.
  EXPECT_EQ(ink(image, 1.0f, {0, 22, 60, 38}), 0.0f);
  EXPECT_EQ(ink(image, 1.0f, {0, 0, 60, 18}), 0.0f);
  EXPECT_EQ(ink(image, 1.0f, {0, 0, 9, 60}) + ink(image, 1.0f, {51, 0, 9, 60}), 0.0f);
}

}  // namespace
}  // namespace faceplate

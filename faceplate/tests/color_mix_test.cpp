/*
 * Checks how colour mixing and gradients treat values out of range: mix factors are held to 0 and
 * 1, and gradient stops are clamped, dropped or cut to eight.
 */
#include "faceplate/color_mix.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

namespace faceplate {
namespace {

constexpr float k_nan = std::numeric_limits<float>::quiet_NaN();

TEST(ColorMix, ClampsTheFactorToTheTwoEnds) {
  const guikit::Color a{0.2f, 0.4f, 0.6f, 1.0f};
  const guikit::Color b{1.0f, 0.0f, 0.5f, 0.0f};
  struct Case {
    float t;
    guikit::Color mixed;
  };
  // At 0.25 red is 0.2 + 0.25 * 0.8 = 0.4. A NaN factor must give the first colour.
  const Case cases[] = {
      {-1.0f, a}, {0.0f, a}, {0.25f, {0.4f, 0.3f, 0.575f, 0.75f}}, {1.0f, b}, {2.0f, b}, {k_nan, a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const guikit::Color m = mix_color(a, b, c.t);
    EXPECT_FLOAT_EQ(m.r, c.mixed.r);
    EXPECT_FLOAT_EQ(m.g, c.mixed.g);
    EXPECT_FLOAT_EQ(m.b, c.mixed.b);
    EXPECT_FLOAT_EQ(m.a, c.mixed.a);
  }
}

TEST(ColorMix, GradientsClampOffsetsDropNaNAndKeepEightStops) {
  const guikit::Color c{0.5f, 0.5f, 0.5f, 1.0f};
  // The stops keep their given order and are not sorted by offset.
  const guikit::Gradient v = vertical_gradient({{1.4f, c}, {-0.2f, c}, {k_nan, c}, {0.3f, c}});
  EXPECT_FLOAT_EQ(v.angle(), std::numbers::pi_v<float>);
  ASSERT_EQ(v.stop_count(), 3u);
  EXPECT_EQ(v.stop(0).offset, 1.0f);
  EXPECT_EQ(v.stop(1).offset, 0.0f);
  EXPECT_FLOAT_EQ(v.stop(2).offset, 0.3f);

  std::vector<guikit::GradientStop> ten;
  for (int i = 0; i < 10; ++i) ten.push_back({i / 9.0f, c});
  const guikit::Gradient h = horizontal_gradient(ten);
  EXPECT_FLOAT_EQ(h.angle(), std::numbers::pi_v<float> / 2);
  ASSERT_EQ(h.stop_count(), 8u);
  // The first eight of ten stay, so the last offset is 7/9, not 1.
  EXPECT_FLOAT_EQ(h.stop(7).offset, 7 / 9.0f);
}

}  // namespace
}  // namespace faceplate

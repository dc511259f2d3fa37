/*
 * Checks how a window size becomes a UI scale and how that scale reaches the sizes views ask for.
 * A ScopedUiScale sets the calling thread's cell, the scaled functions read it and round, and
 * leaving the scope puts the former value back. Tests therefore start from a scale of 1 as long as
 * each scope before them has ended.
 */
#include "faceplate/ui_scale.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>

namespace faceplate {
namespace {

constexpr float k_scale_nan = std::numeric_limits<float>::quiet_NaN();
constexpr float k_inf = std::numeric_limits<float>::infinity();

TEST(UiScale, FollowsTheSmallerRatioClampedToItsRange) {
  struct Case {
    float width, height, base_width, base_height;
    float scale;
  };
  // A bad base gives 1 even if the other side's ratio is 2, whereas a NaN or infinite window side
  // merely drops out: NaN x 870 over 900 x 580 leaves 870 / 580 = 1.5. Doubling both sides gives
  // 2, cut to 1.75.
  const Case cases[] = {
      {900, 580, 900, 580, 1.0f},
      {1800, 580, 900, 580, 1.0f},
      {600, 400, 900, 580, 1.0f},
      {1800, 1160, 900, 580, 1.75f},
      {1350, 1160, 900, 580, 1.5f},
      {1800, 1160, 0, 580, 1.0f},
      {1800, 1160, 900, -1, 1.0f},
      {1800, 1160, k_scale_nan, 580, 1.0f},
      {k_scale_nan, 870, 900, 580, 1.5f},
      {1170, k_scale_nan, 900, 580, 1.3f},
      {k_inf, 870, 900, 580, 1.5f},
      {k_inf, k_inf, 900, 580, 1.0f},
      {k_scale_nan, k_scale_nan, 900, 580, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " over " << c.base_width
                                      << " x " << c.base_height);
    EXPECT_FLOAT_EQ(ui_scale_for_size(c.width, c.height, c.base_width, c.base_height), c.scale);
  }
}

TEST(UiScale, ScaledSizesRoundHalvesAwayFromZero) {
  // 1.125 is exact in binary, so 12 and 4 give true halves. The 4.5 tells this rounding from
  // round-half-to-even, which would give 4.
  const ScopedUiScale scale(1.125f);
  EXPECT_EQ(scaled(12), 14);  // 13.5
  EXPECT_EQ(scaled(-12), -14);
  EXPECT_EQ(scaled(2), 2);  // 2.25
  EXPECT_EQ(scaled_12(), 14);
  EXPECT_EQ(scaled_10(), 11);  // 11.25
  EXPECT_EQ(scaled_8(), 9);
  EXPECT_EQ(scaled_6(), 7);  // 6.75
  EXPECT_EQ(scaled_4(), 5);  // 4.5
}

TEST(UiScale, ScopedScaleRestoresTheOldValueAlsoWhenBuildingThrows) {
  EXPECT_EQ(scaled_8(), 8);
  {
    const ScopedUiScale outer(1.5f);
    EXPECT_THROW(
        {
          const ScopedUiScale inner(1.75f);
          EXPECT_EQ(scaled_8(), 14);
          throw std::runtime_error("view failed");
        },
        std::runtime_error);
    // Unwinding has destroyed the inner scope, so 8 * 1.5 = 12 is back; a leaked inner scale would
    // still give 14.
    EXPECT_EQ(scaled_8(), 12);
  }
  EXPECT_EQ(scaled_8(), 8);
  EXPECT_EQ(ui_scale_cell().value, 1.0f);
}

TEST(UiScale, EachThreadHasItsOwnCell) {
  const ScopedUiScale scale(1.75f);
  float seen = 0;
  std::thread other([&] { seen = scaled_8(); });
  // The join must come before `seen` is read, as it orders the other thread's write before the
  // check.
  other.join();
  EXPECT_EQ(seen, 8);
  EXPECT_EQ(scaled_8(), 14);
}

}  // namespace
}  // namespace faceplate

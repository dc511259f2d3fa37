/*
 * Pins how the numeric helpers treat awkward input: NaN, infinities, values outside an integer's
 * range and values too small to keep. The scalar helpers are checked against fixed results, and
 * the four-lane flush_below is then held to the scalar one, bit for bit.
 */
#include "sigwork/dsp/numeric.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace sigwork {
namespace {

const float k_nan = std::numeric_limits<float>::quiet_NaN();
const float k_inf = std::numeric_limits<float>::infinity();

TEST(Numeric, NanCountsAsTheFloorOrCeiling) {
  // NaN compares false with everything, so which operand a comparison names first decides whether
  // it is replaced or passed on. These lines fix the outcome: NaN becomes the bound, while an
  // infinity is still ordered like any other number.
  EXPECT_EQ(max_or_floor(k_nan, 1.0f), 1.0f);
  EXPECT_EQ(max_or_floor(0.5f, 1.0f), 1.0f);
  EXPECT_EQ(max_or_floor(3.0f, 1.0f), 3.0f);
  EXPECT_EQ(max_or_floor(k_inf, 1.0f), k_inf);
  EXPECT_EQ(min_or_ceiling(k_nan, 2.0f), 2.0f);
  EXPECT_EQ(min_or_ceiling(-k_inf, 2.0f), -k_inf);
  EXPECT_EQ(clamp_or_low(k_nan, -1.0f, 1.0f), -1.0f);
  EXPECT_EQ(clamp_or_low(k_inf, -1.0f, 1.0f), 1.0f);
  EXPECT_EQ(clamp_or_low(-k_inf, -1.0f, 1.0f), -1.0f);
  EXPECT_EQ(clamp_or_low(std::nan(""), 10.0, 20.0), 10.0);
  EXPECT_EQ(finite_or(k_inf, 7.0f), 7.0f);
  EXPECT_EQ(finite_or(2.0f, 7.0f), 2.0f);
}

TEST(Numeric, SaturatingTruncation) {
  struct Case {
    double x;
    std::int32_t i32;
    std::uint32_t u32;
    std::uint64_t u64;
  };
  // 3e9 is above the int32 maximum of 2147483647 but fits uint32, so only the signed column
  // saturates. Negative values give 0 in the unsigned columns, and NaN gives 0 in all of them.
  const Case cases[] = {
      {std::nan(""), 0, 0, 0},
      {1.9, 1, 1, 1},
      {-1.9, -1, 0, 0},
      {3e9, std::numeric_limits<std::int32_t>::max(), 3000000000u, 3000000000ull},
      {-3e9, std::numeric_limits<std::int32_t>::min(), 0, 0},
      {1e30, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::uint32_t>::max(),
       std::numeric_limits<std::uint64_t>::max()},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<std::int32_t>::max(),
       std::numeric_limits<std::uint32_t>::max(), std::numeric_limits<std::uint64_t>::max()},
      {4294967295.5, std::numeric_limits<std::int32_t>::max(), 4294967295u, 4294967295ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(saturating_trunc<std::int32_t>(c.x), c.i32);
    EXPECT_EQ(saturating_trunc<std::uint32_t>(c.x), c.u32);
    EXPECT_EQ(saturating_trunc<std::uint64_t>(c.x), c.u64);
    // Narrowing to float can change the value (4294967295.5 becomes 4294967296), so the double
    // side is given the narrowed value too. Widening it back is exact, and the two overloads must
    // agree.
    EXPECT_EQ(saturating_trunc<std::int32_t>(static_cast<float>(c.x)),
              saturating_trunc<std::int32_t>(static_cast<double>(static_cast<float>(c.x))));
  }
  // 2147483520 is 2^31 - 128, the largest float below 2^31, and must come through unsaturated. The
  // next check uses 2^64, one past the uint64 maximum, where a plain cast would be undefined.
  EXPECT_EQ(saturating_trunc<std::int32_t>(2147483520.0f), 2147483520);
  EXPECT_EQ(saturating_trunc<std::uint64_t>(18446744073709551616.0f),
            std::numeric_limits<std::uint64_t>::max());
}

TEST(Numeric, FlushBelowClearsTinyAndPoisonedValues) {
  EXPECT_EQ(flush_below(1e-25f, 1e-20f), 0.0f);
  // The magnitude decides, not the sign: 3e-20 is above the threshold, so the negative value is
  // kept.
  EXPECT_EQ(flush_below(-3e-20f, 1e-20f), -3e-20f);
  EXPECT_EQ(flush_below(k_nan, 1e-20f), 0.0f);
  EXPECT_EQ(flush_below(-k_inf, 1e-20f), 0.0f);
}

TEST(Numeric, LaneFlushMatchesTheScalarBitForBit) {
  const float min = std::numeric_limits<float>::min();
  const float max = std::numeric_limits<float>::max();
  // Covers both zeros, subnormals, the smallest normal value and its lower neighbour, and 1e-20f,
  // which equals one of the thresholds.
  const float values[] = {0.0f,   -0.0f,   1e-40f, -min,  min, std::nextafter(min, 0.0f),
                          1e-20f, -1e-20f, 0.5f,   -max,  max, k_inf,
                          -k_inf, k_nan,   -k_nan, 3e-21f};
  for (float threshold : {min, 1e-24f, 1e-20f}) {
    for (float v : values) {
      SCOPED_TRACE(testing::Message() << v << " below " << threshold);
      const FloatLanes lanes = flush_below(FloatLanes{v, -v, v, 1.0f}, threshold);
      // Bits are compared because == would accept -0 for +0 and would reject two equal NaNs.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(lanes[0]),
                std::bit_cast<std::uint32_t>(flush_below(v, threshold)));
      EXPECT_EQ(std::bit_cast<std::uint32_t>(lanes[1]),
                std::bit_cast<std::uint32_t>(flush_below(-v, threshold)));
    }
  }
}

}  // namespace
}  // namespace sigwork

/*
 * Pins two integer generators to exact outputs and checks how raw 32-bit draws map to floats. The
 * generators advance the state they are given, so the expected values hold only in this order of
 * calls.
 */
#include "sigwork/dsp/random.hpp"

#include <gtest/gtest.h>

namespace sigwork {
namespace {

TEST(SplitMix64, MatchesThePublishedSequence) {
  std::uint64_t state = 1234567;
  EXPECT_EQ(splitmix64_next(state), 6457827717110365317ull);
  EXPECT_EQ(splitmix64_next(state), 3203168211198807973ull);
  EXPECT_EQ(splitmix64_next(state), 9817491932198370423ull);
  EXPECT_EQ(splitmix64_first(1234567), 6457827717110365317ull);
}

TEST(Xorshift32, MatchesThePublishedSequence) {
  std::uint32_t state = 2463534242u;
  EXPECT_EQ(xorshift32_next(state), 723471715u);
  EXPECT_EQ(state, 723471715u);
  EXPECT_EQ(xorshift32_next(state), 2497366906u);
  EXPECT_EQ(xorshift32_next(state), 2064144800u);
}

TEST(RandomUnits, ScaleDrawsToTheirRanges) {
  EXPECT_EQ(unit_from_u32(0), 0.0f);
  EXPECT_EQ(unit_from_u32(0x80000000u), 0.5f);
  EXPECT_EQ(unit_from_u32(0xFFFFFFFFu), 1.0f);  // rounds up in single precision
  // The bits count as two's complement: 0x80000000 is -2^31, giving -1, and 0x40000000 is 2^30,
  // giving 0.5.
  EXPECT_EQ(signed_unit_from_u32(0x80000000u), -1.0f);
  EXPECT_EQ(signed_unit_from_u32(0x40000000u), 0.5f);
  // The bound rounds to the float just above 1, so exactly 1.0 passes.
  EXPECT_LT(signed_unit_from_u32(0x7FFFFFFFu), 1.0f + 1e-7f);
}

}  // namespace
}  // namespace sigwork

/*
 * Checks the conversion of a note division and a tempo into an LFO rate in Hz, bpm / 60 / beats
 * per cycle, including how odd tempos and divisions outside 1 to 12 are handled.
 */
#include "sigwork/dsp/tempo_sync.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sigwork {
namespace {

TEST(TempoSync, DivisionsAtOneHundredTwentyBpm) {
  // Beats per LFO cycle: 4/1, 2/1, 1/1, 1/2, 1/4, 1/4T, 1/8D, 1/8, 1/8T, 1/16, 1/16T, 1/32.
  const double beats[] = {16, 8, 4, 2, 1, 2.0 / 3.0, 0.75, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125};
  for (int d = 1; d <= 12; ++d) {
    SCOPED_TRACE(d);
    const auto rate = synced_rate_hz(static_cast<std::uint8_t>(d), 120.0f);
    // Stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(rate.has_value());
    // 120 bpm is 2 beats per second, so division 1 with 16 beats runs at 2 / 16 = 0.125 Hz.
    EXPECT_NEAR(*rate, 2.0 / beats[d - 1], 1e-5);
  }
  EXPECT_FLOAT_EQ(*synced_rate_hz(5, 120.0f), 2.0f);
  EXPECT_FLOAT_EQ(*synced_rate_hz(1, 120.0f), 0.125f);
}

TEST(TempoSync, TempoIsSanitised) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float bpm;
    float effective_bpm;
  };
  // Finite tempos are clamped to 1 to 999 bpm; NaN and both infinities become 120.
  const Case cases[] = {{0.0f, 1.0f},  {-30.0f, 1.0f}, {5000.0f, 999.0f}, {std::nanf(""), 120.0f},
                        {inf, 120.0f}, {-inf, 120.0f}, {90.0f, 90.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpm);
    // Division 5 lasts one beat, so 90 bpm gives 1.5 Hz.
    EXPECT_FLOAT_EQ(*synced_rate_hz(5, c.bpm), c.effective_bpm / 60.0f);
  }
}

TEST(TempoSync, FreeRateAndUnknownDivisionsAreNotSynced) {
  EXPECT_FALSE(synced_rate_hz(0, 120.0f).has_value());
  EXPECT_FALSE(synced_rate_hz(13, 120.0f).has_value());
  EXPECT_FALSE(synced_rate_hz(255, 120.0f).has_value());
}

}  // namespace
}  // namespace sigwork

/*
 * Checks gain_from_db and gain_to_db against each other and against the logarithm, with a floor of
 * -100 dB for silence and NaN.
 */
#include "sigwork/presets/preset_gain.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sigwork {
namespace {

TEST(PresetGain, DecibelsOfAGainSetFromDecibelsReadBackAsTheSame) {
  const float cases[] = {-6.4f,  -7.8f, -10.9f, -7.6f, 2.5f,  2.2f,    -2.9f,  0.0f,
                         -60.0f, 12.0f, -24.0f, -0.1f, 0.05f, -33.33f, 7.125f, -99.9f};
  for (const float db : cases) {
    SCOPED_TRACE(db);
    EXPECT_EQ(gain_to_db(gain_from_db(db)), db);
  }
}

TEST(PresetGain, AnyGainKeepsItsDecibelsWithinTheLastBits) {
  for (float gain = 0.00002f; gain < 4.0f; gain *= 1.0137f) {
    SCOPED_TRACE(gain);
    const float db = gain_to_db(gain);
    // The tolerance grows with the size of the result: at -60 dB it is 2e-6 * 61, about 0.00012
    // dB.
    EXPECT_NEAR(db, 20.0 * std::log10(static_cast<double>(gain)), 2e-6 * (1.0 + std::fabs(db)));
  }
}

TEST(PresetGain, SilenceAndNanAreMinus100Decibels) {
  // The formula alone would put 0.000001 at -120 dB, so this gain shows that the floor also covers
  // small positive values.
  const float cases[] = {0.0f, -1.0f, 0.000001f, std::numeric_limits<float>::quiet_NaN()};
  for (const float gain : cases) {
    SCOPED_TRACE(gain);
    EXPECT_EQ(gain_to_db(gain), -100.0f);
  }
  EXPECT_EQ(gain_from_db(-100.0f), 0.0f);
  EXPECT_EQ(gain_from_db(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

}  // namespace
}  // namespace sigwork

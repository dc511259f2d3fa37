/*
 * Pins how frequencies and levels map to plot fractions from 0 to 1, including values beyond the
 * ends and non-finite ones, which must still land on the axis.
 */
#include "faceplate/widgets/graph_axes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace faceplate {
namespace {

constexpr float k_nan = std::numeric_limits<float>::quiet_NaN();
constexpr float k_inf = std::numeric_limits<float>::infinity();

TEST(GraphAxes, FrequencyAxisSpansTwentyHertzToTwentyKilohertz) {
  struct Case {
    float hz;
    float axis;
  };
  // The scale is logarithmic over three decades: log10(100 / 20) / 3 = 0.233. NaN goes to 0, like
  // everything below 20 Hz.
  const Case cases[] = {
      {20.0f, 0.0f},           {20000.0f, 1.0f}, {100.0f, 0.23299f}, {1000.0f, 0.56632334f},
      {10000.0f, 0.89965665f}, {5.0f, 0.0f},     {0.0f, 0.0f},       {-300.0f, 0.0f},
      {96000.0f, 1.0f},        {k_inf, 1.0f},    {k_nan, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    EXPECT_NEAR(freq_to_axis(c.hz), c.axis, 1e-5f);
  }
}

TEST(GraphAxes, AxisFractionGivesBackItsFrequency) {
  for (float hz : {20.0f, 55.0f, 440.0f, 3150.0f, 20000.0f}) {
    SCOPED_TRACE(hz);
    // Only values within the range come back, as clamping loses the rest. Dividing by hz makes the
    // tolerance relative.
    EXPECT_NEAR(axis_to_freq(freq_to_axis(hz)) / hz, 1.0f, 1e-4f);
  }
}

TEST(GraphAxes, ToneLevelAxisRunsFromPlusSixToMinusFortyEight) {
  struct Case {
    float db;
    float axis;
  };
  // The axis runs downwards over 54 dB: 0 dB gives (6 - 0) / 54 = 1/9. NaN goes to the quiet end.
  const Case cases[] = {
      {6.0f, 0.0f},   {-48.0f, 1.0f}, {0.0f, 1.0f / 9.0f}, {-21.0f, 0.5f}, {30.0f, 0.0f},
      {-90.0f, 1.0f}, {k_inf, 0.0f},  {-k_inf, 1.0f},      {k_nan, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.db);
    EXPECT_NEAR(tone_db_to_axis(c.db), c.axis, 1e-6f);
  }
}

}  // namespace
}  // namespace faceplate

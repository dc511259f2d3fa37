/*
 * Checks a one-pole smoothing coefficient, 1 - exp(-1 / (0.005 * rate)), and the smoother state
 * built from it.
 */
#include "sigwork/dsp/smoothing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sigwork {
namespace {

TEST(Smoothing, FiveMillisecondCoefficient) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float rate;
    double expected;
  };
  // 44100 Hz gives 1 - exp(-1 / 220.5) = 0.0045249. Zero, negative, infinite and NaN rates yield
  // the 48000 Hz value. At 0.5 Hz the exponential vanishes, so the expected coefficient is 1.
  const Case cases[] = {
      {44100.0f, 0.0045249},
      {48000.0f, 0.0041580},
      {96000.0f, 1.0 - std::exp(-1.0 / 480.0)},
      {0.0f, 0.0041580},
      {-44100.0f, 0.0041580},
      {inf, 0.0041580},
      {std::nanf(""), 0.0041580},
      {0.5f, 1.0 - std::exp(-200.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    EXPECT_NEAR(smoothing_coefficient(c.rate), c.expected, 5e-8);
  }
}

TEST(Smoothing, StepResponseReachesOneMinusInverseEAfterFiveMilliseconds) {
  const float k = smoothing_coefficient(48000.0f);
  float y = 0.0f;
  // 240 samples are 5 ms at 48 kHz; the remaining distance shrinks by 1 - k each step, to about
  // 1/e.
  for (int n = 0; n < 240; ++n) y += k * (1.0f - y);
  EXPECT_NEAR(y, 1.0 - std::exp(-1.0), 2e-3);
}

TEST(Smoothing, PairSmootherStartsAtZero) {
  const PairSmoother s = pair_smoother(44100.0f);
  EXPECT_EQ(s.coefficient, smoothing_coefficient(44100.0f));
  EXPECT_EQ(s.first, 0.0f);
  EXPECT_EQ(s.second, 0.0f);
}

}  // namespace
}  // namespace sigwork

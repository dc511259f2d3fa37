/*
 * Checks the one-pole low pass, the coefficients of the delay's low and high cuts, and the state
 * step of the low cut. The filter's computed response is compared with a rendered sine, limits are
 * checked by exact equality of coefficients, and the low cut is switched on, off and on again to
 * see what its state keeps.
 */
#include "sigwork/dsp/one_pole.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "sigwork/dsp/numeric.hpp"
#include "support/tone_measure.hpp"

namespace sigwork {
namespace {

TEST(OnePole, ResponseMatchesTheRenderedFilter) {
  struct Case {
    float cutoff;
    float freq;
    float fs;
  };
  // The cutoffs 5 and 30000 Hz lie outside the limits and become 10 and 19845 Hz at 44100, so the
  // computed response has to apply the same limits as the coefficient.
  const Case cases[] = {
      {1000.0f, 100.0f, 48000.0f}, {1000.0f, 1000.0f, 48000.0f},  {1000.0f, 9000.0f, 48000.0f},
      {5.0f, 200.0f, 44100.0f},    {30000.0f, 5000.0f, 44100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cutoff << " Hz at " << c.freq);
    const float k = one_pole_coefficient(c.cutoff, c.fs);
    std::vector<double> out;
    double y = 0.0;
    for (int n = 0; n < 40000; ++n) {
      const double x = std::sin(2.0 * std::numbers::pi * c.freq * n / c.fs);
      y += k * (x - y);
      // The first half is left out so that the start-up transient has died away. At the slowest
      // cutoff, 10 Hz, the time constant is about 44100 / (2 * pi * 10) = 702 samples, so 20000
      // samples are some 28 of them.
      if (n >= 20000) out.push_back(y);
    }
    const double measured = test::tone_amplitude(std::span<const double>(out), c.freq, c.fs);
    EXPECT_NEAR(test::to_db(measured), test::to_db(one_pole_response(c.cutoff, c.freq, c.fs)),
                0.01);
  }
}

TEST(OnePole, CutoffIsClampedToTenHzAndPointFourFiveFs) {
  EXPECT_EQ(one_pole_coefficient(1.0f, 44100.0f), one_pole_coefficient(10.0f, 44100.0f));
  EXPECT_EQ(one_pole_coefficient(std::nanf(""), 44100.0f), one_pole_coefficient(10.0f, 44100.0f));
  // 0.45 * 44100 = 19845.
  EXPECT_EQ(one_pole_coefficient(40000.0f, 44100.0f), one_pole_coefficient(19845.0f, 44100.0f));
}

TEST(DelayCut, ExtremesLeaveBothFiltersTransparent) {
  struct Case {
    float low;
    float high;
    DelayCutCoefficients expected;
  };
  // The first coefficient belongs to the high cut, where 1 makes the low pass copy its input. The
  // second belongs to the low cut, where 0 leaves nothing to subtract.
  const Case cases[] = {
      {20.0f, 20000.0f, {1.0f, 0.0f}},
      {5.0f, 25000.0f, {1.0f, 0.0f}},
      {200.0f, 20000.0f, {1.0f, one_pole_coefficient(200.0f, 48000.0f)}},
      {20.0f, 3000.0f, {one_pole_coefficient(3000.0f, 48000.0f), 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << " / " << c.high);
    EXPECT_EQ(delay_cut_coefficients(c.low, c.high, 48000.0f), c.expected);
  }
  // The exponent is -0.3927, giving a coefficient of about 0.325.
  EXPECT_NEAR(one_pole_coefficient(3000.0f, 48000.0f),
              1.0 - std::exp(-2.0 * std::numbers::pi * 3000.0 / 48000.0), 1e-6);
}

TEST(LowCutState, AnOffStagePassesTheSignalStraightOnAndRestartsFromRest) {
  // A cut runs on a pulse with DC, so its low pass holds a large value when the cut goes
  // off (coefficient 0); in both lanes of a vector and as a single value alike.
  const float sr = 48000.0f;
  const float cuts[] = {2000.0f, 25.0f};
  // The mean is (50 * 0.6 - 150 * 0.1) / 200 = 0.075, the DC that a slow low pass settles around.
  const auto input = [](int n) { return n % 200 < 50 ? 0.6f : -0.1f; };
  for (const float cut : cuts) {
    SCOPED_TRACE(testing::Message() << cut << " Hz before");
    const float k = one_pole_coefficient(cut, sr);
    float state = 0.0f;
    FloatLanes lanes{};
    for (int n = 0; n < 4800; ++n) {
      const float x = input(n);
      state = low_cut_state_step(state, x, k);
      lanes = low_cut_state_step(lanes, FloatLanes{x, -x, x, 0.0f}, k);
    }
    // The magnitude is taken because the loop ends in the low part of the pulse, where the 2000 Hz
    // state has settled near -0.1.
    ASSERT_GT(std::fabs(state), 0.02f);
    for (int n = 0; n < 480; ++n) {
      const float x = input(n);
      // With the plain update y += k * (x - y), a coefficient of 0 would freeze the old state and
      // subtract it from the signal for good. The step must return zero instead, from the first
      // sample on.
      state = low_cut_state_step(state, x, 0.0f);
      lanes = low_cut_state_step(lanes, FloatLanes{x, -x, x, 0.0f}, 0.0f);
      ASSERT_EQ(x - state, x) << n;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(state), 0u) << n;
      for (int lane = 0; lane < 4; ++lane) ASSERT_EQ(lanes[lane], 0.0f) << n;
    }
    // Back on, the cut starts from rest: its first output steps away from the straight
    // signal by no more than the coefficient's share of it.
    const float k_back = one_pole_coefficient(30.0f, sr);
    // From rest the state becomes about 0.0039 * 0.6 = 0.0024; the factor 1.0001 leaves room for
    // rounding.
    state = low_cut_state_step(state, 0.6f, k_back);
    EXPECT_LE(std::fabs(state), k_back * 0.6f * 1.0001f);
  }
}

}  // namespace
}  // namespace sigwork

/*
 * Checks the filter against gains known from theory and against settings and input that could
 * upset its state. The gain tests run a sine through it, drop the settling part and divide output
 * by input amplitude; at the cutoff this must be 1 / k, where k is the damping derived from the
 * resonance. Cutoff, resonance and rate go in with every sample, while the mode is set beforehand
 * and stays.
 */
#include "sigwork/effects/filter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "signal_probe.hpp"
#include "support/allocation_counter.hpp"
#include "support/tone_measure.hpp"

namespace sigwork {
namespace {

// Renders `input` through a fresh filter with fixed settings.
std::vector<float> render(std::uint8_t mode, const std::vector<float>& input, float cutoff,
                          float res, float rate) {
  StateVariableFilter filter;
  filter.set_mode(mode);
  std::vector<float> out;
  out.reserve(input.size());
  for (float x : input) out.push_back(filter.process(x, cutoff, res, rate));
  return out;
}

// Gain of the filter for a sine at `freq`, measured after the filter has settled.
double measured_gain(std::uint8_t mode, double freq, float cutoff, float res, float rate) {
  // Two seconds in all, of which the second is measured. The slowest cases, such as k 0.02 at 1000
  // Hz, ring with a time constant of roughly 16 ms, so a second is ample for settling.
  const std::size_t total = static_cast<std::size_t>(rate) * 2;
  const auto in = test::sine(freq, rate, total);
  const auto out = render(mode, in, cutoff, res, rate);
  const std::span<const float> tail_in(in.begin() + total / 2, in.end());
  const std::span<const float> tail_out(out.begin() + total / 2, out.end());
  return test::tone_amplitude(tail_out, freq, rate) / test::tone_amplitude(tail_in, freq, rate);
}

TEST(StateVariableFilter, GainAtCutoffIsOneOverDamping) {
  struct Case {
    std::uint8_t mode;
    float res;
    float cutoff;
    float rate;
    double measure_at;  // where the cutoff lands after clamping
    double expected;
  };
  // The expected gains follow from k = 2 - 2 * res: resonance 0.2 gives k 1.6 and a gain of 0.625,
  // and 0.9 gives k 0.2 and a gain of 5.
  const Case cases[] = {
      {StateVariableFilter::k_low_pass, 0.2f, 1000.0f, 44100.0f, 1000.0, 1.0 / 1.6},
      {StateVariableFilter::k_low_pass, 0.5f, 3000.0f, 48000.0f, 3000.0, 1.0},
      {StateVariableFilter::k_high_pass, 0.5f, 2000.0f, 48000.0f, 2000.0, 1.0},
      {StateVariableFilter::k_band_pass, 0.9f, 500.0f, 44100.0f, 500.0, 5.0},
      // resonance beyond the range acts as its ends: 1.5 as 0.99 (k 0.02), -1 as 0 (k 2)
      {StateVariableFilter::k_low_pass, 1.5f, 1000.0f, 44100.0f, 1000.0, 50.0},
      {StateVariableFilter::k_low_pass, -1.0f, 1000.0f, 44100.0f, 1000.0, 0.5},
      // cutoff clamped to 20 Hz .. 0.45 * rate
      {StateVariableFilter::k_low_pass, 0.5f, 5.0f, 44100.0f, 20.0, 1.0},
      {StateVariableFilter::k_low_pass, 0.5f, 30000.0f, 44100.0f, 19845.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "mode " << int(c.mode) << " res " << c.res << " cutoff " << c.cutoff);
    // Dividing by the expected gain makes the tolerance relative: 1 % is 0.5 at a gain of 50 but
    // 0.005 at 0.5.
    EXPECT_NEAR(measured_gain(c.mode, c.measure_at, c.cutoff, c.res, c.rate) / c.expected, 1.0,
                0.01);
  }
}

TEST(StateVariableFilter, SettingsMovedWhileRunningRetuneIt) {
  // The filter keeps its coefficients between samples: a move of any one setting must
  // still reach them. Low-pass gain at the new cutoff is 1 / k of the new resonance.
  struct Case {
    float cutoff_before;
    float res_before;
    float rate_before;
    float cutoff_after;
    float res_after;
    float rate_after;
    double expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each case moves one setting and holds the other two. A NaN resonance must act as 0, which
  // means k 2 and a gain of 0.5.
  const Case cases[] = {
      {1000.0f, 0.2f, 48000.0f, 1000.0f, 0.9f, 48000.0f, 5.0},
      {1000.0f, 0.9f, 48000.0f, 1000.0f, 0.2f, 48000.0f, 1.0 / 1.6},
      {1000.0f, 0.9f, 48000.0f, 1000.0f, nan, 48000.0f, 0.5},
      {1000.0f, 0.5f, 48000.0f, 3000.0f, 0.5f, 48000.0f, 1.0},
      {1000.0f, 0.5f, 44100.0f, 1000.0f, 0.5f, 48000.0f, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "to cutoff " << c.cutoff_after << " res " << c.res_after
                                    << " rate " << c.rate_after);
    const std::size_t before = 24000;
    const std::size_t after = 96000;
    // The sine has the later cutoff and rate from its first sample, so only the filter's settings
    // change midway. If the last case kept its 44100 Hz coefficients, the cutoff would sit near
    // 1088 Hz and the gain would be about 1.07, outside the 1 % allowed.
    const auto in = test::sine(c.cutoff_after, c.rate_after, before + after);
    // No mode is set, so the low-pass gains expected here also depend on that being the default.
    StateVariableFilter filter;
    std::vector<float> out;
    for (std::size_t n = 0; n < in.size(); ++n) {
      out.push_back(n < before ? filter.process(in[n], c.cutoff_before, c.res_before, c.rate_before)
                               : filter.process(in[n], c.cutoff_after, c.res_after, c.rate_after));
    }
    const std::span<const float> tail_in = std::span<const float>(in).last(after / 2);
    const std::span<const float> tail_out = std::span<const float>(out).last(after / 2);
    const double gain = test::tone_amplitude(tail_out, c.cutoff_after, c.rate_after) /
                        test::tone_amplitude(tail_in, c.cutoff_after, c.rate_after);
    EXPECT_NEAR(gain / c.expected, 1.0, 0.01);
  }
}

TEST(StateVariableFilter, NotchNullsTheCutoffAndPassesFarAway) {
  // Resonance 0.3 gives k 1.4. An analogue notch with that damping still passes only about 0.990
  // at ten times or a tenth of its cutoff, which is why the two far checks allow 0.02.
  EXPECT_LT(measured_gain(StateVariableFilter::k_notch, 1500.0, 1500.0f, 0.3f, 44100.0f), 1e-3);
  EXPECT_NEAR(measured_gain(StateVariableFilter::k_notch, 15000.0, 1500.0f, 0.3f, 44100.0f), 1.0,
              0.02);
  EXPECT_NEAR(measured_gain(StateVariableFilter::k_notch, 150.0, 1500.0f, 0.3f, 44100.0f), 1.0,
              0.02);
}

TEST(StateVariableFilter, NotchIsInputMinusDampedBand) {
  const auto in = test::noise(2000);
  const float res = 0.4f;
  const auto notch = render(StateVariableFilter::k_notch, in, 800.0f, res, 44100.0f);
  const auto band = render(StateVariableFilter::k_band_pass, in, 800.0f, res, 44100.0f);
  // Here k is 1.2. The relation holds sample by sample only if both modes run the same filter
  // state and differ just in how they form the output.
  const float k = StateVariableFilter::damping(res);
  for (std::size_t n = 0; n < in.size(); ++n) {
    ASSERT_NEAR(notch[n], in[n] - k * band[n], 1e-5f) << n;
  }
}

TEST(StateVariableFilter, NanStateClearsOnTheNextSample) {
  const auto in = test::sine(440.0, 44100.0, 1000);
  StateVariableFilter poisoned;
  for (int n = 0; n < 100; ++n) poisoned.process(in[n], 1000.0f, 0.5f, 44100.0f);
  poisoned.process(std::numeric_limits<float>::quiet_NaN(), 1000.0f, 0.5f, 44100.0f);
  StateVariableFilter fresh;
  // The fresh filter starts at sample 100 without any history, so exact equality means the NaN
  // left the other one in its initial state, not merely finite. What the NaN sample itself
  // returned is not checked.
  for (std::size_t n = 100; n < in.size(); ++n) {
    ASSERT_EQ(poisoned.process(in[n], 1000.0f, 0.5f, 44100.0f),
              fresh.process(in[n], 1000.0f, 0.5f, 44100.0f))
        << n;
  }
}

TEST(StateVariableFilter, SweptAndNonFiniteSettingsStayClean) {
  const auto in = test::noise(30000);
  StateVariableFilter filter;
  const test_support::AllocationCounter allocations;
  std::size_t v = 0;
  for (std::size_t n = 0; n < in.size(); ++n) {
    if (n % 200 == 0) {
      // Modes 0 to 5 take turns in blocks of 200 samples, on one filter whose state carries over
      // from mode to mode.
      filter.set_mode(static_cast<std::uint8_t>(n / 200 % 6));
      filter.set_blend(test::k_sweep_values[(v + 5) % std::size(test::k_sweep_values)]);
      ++v;
    }
    const float cutoff = test::k_sweep_values[v % std::size(test::k_sweep_values)];
    const float res = test::k_sweep_values[(v * 7) % std::size(test::k_sweep_values)];
    // the last third is silence: decaying states must flush instead of going subnormal
    const float x = n < 20000 ? in[n] : 0.0f;
    const float y = filter.process(x, cutoff, res, 44100.0f);
    ASSERT_TRUE(test::all_clean(std::span(&y, 1))) << n << " " << y;
  }
  EXPECT_EQ(allocations.count(), 0u);
}

TEST(StateVariableFilter, VeryLowRateStaysFinite) {
  // The upper cutoff limit of 0.45 * rate is 450 Hz at the first rate, but 9, 0.45 and 0 Hz at the
  // others, below the lower limit of 20 Hz. At rate 0 the ratio of cutoff to rate isn't finite
  // either.
  for (float rate : {1000.0f, 20.0f, 1.0f, 0.0f}) {
    SCOPED_TRACE(rate);
    const auto out = render(StateVariableFilter::k_low_pass, test::noise(500), 1000.0f, 0.5f, rate);
    EXPECT_TRUE(test::all_clean(out));
  }
}

}  // namespace
}  // namespace sigwork

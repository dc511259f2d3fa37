/*
 * Drives a vibrato modulator one sample at a time and checks its pitch deviation, both through a
 * tone generator and on its own. The deviation is a signed fraction of the frequency, handed to
 * the generator before its output is read. The modulator carries a phase and an on/off fade from
 * call to call, so the results depend on warm-up runs and on the order of on and off calls.
 */
#include "sigwork/synthesis/busbar/vibrato.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sigwork/synthesis/busbar/tone_generator.hpp"
#include "support/tone_measure.hpp"

namespace sigwork {
namespace {

TEST(Vibrato, RenderedPitchSwingsByTheDepthAtTheRate) {
  struct Case {
    float rate;
    float depth;
  };
  const Case cases[] = {{6.0f, 50.0f}, {4.9f, 8.8f}, {5.9f, 17.6f}, {11.0f, 100.0f}};
  const float fs = 48000.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz " << c.depth << " cents");
    ToneGenerator gen(fs, k_organ_tone_config, k_organ_tone_seed);
    Vibrato vib(fs);
    // Period lengths of output 70 (A6, 1760 Hz) from its rising zero crossings.
    const std::size_t index = 70;
    const double nominal = 1760.0;
    std::vector<double> crossing_times;
    std::vector<double> deviations;
    float prev = 0.0f;
    const auto total = static_cast<std::size_t>(2.0 * fs);
    for (std::size_t n = 0; n < total; ++n) {
      const float dev = vib.next_deviation(c.rate, c.depth, true, 0.1f);
      gen.tick(dev);
      deviations.push_back(dev);
      const float x = gen.output(index);
      // Crossings count only after half a second, when the fade-in has settled. Linear
      // interpolation places each one between samples: prev = -1 and x = 3 put it 0.25 of a sample
      // after n - 1.
      if (n > fs / 2 && prev < 0.0f && x >= 0.0f) {
        crossing_times.push_back(static_cast<double>(n - 1) + prev / (prev - x));
      }
      prev = x;
    }
    double highest = -1e9;
    double lowest = 1e9;
    // Averaged over 8 periods (4.5 ms, short against the vibrato period) to tame the
    // sub-sample jitter of the crossing estimates.
    const std::size_t span = 8;
    for (std::size_t k = span; k < crossing_times.size(); ++k) {
      const double hz = fs * span / (crossing_times[k] - crossing_times[k - span]);
      highest = std::max(highest, test::cents(hz, nominal));
      lowest = std::min(lowest, test::cents(hz, nominal));
    }
    // The swing is symmetric in frequency, not in cents, so the low side lies deeper than the
    // depth: 100 cents give a swing of 0.0595, and 1 - 0.0595 is about -106 cents.
    const double swing = std::exp2(c.depth / 1200.0) - 1.0;
    EXPECT_NEAR(highest, c.depth, 0.02 * c.depth + 0.3);
    EXPECT_NEAR(lowest, test::cents(1.0 - swing, 1.0), 0.02 * c.depth + 0.3);

    // The deviation's rising zero crossings are one vibrato period apart.
    test::ZeroCrossingFrequency meter;
    for (std::size_t n = static_cast<std::size_t>(fs / 2); n < deviations.size(); ++n) {
      meter.push(deviations[n]);
    }
    EXPECT_NEAR(meter.cycles_per_sample() * fs, c.rate, 1e-3);
  }
}

TEST(Vibrato, OffFadesToExactZeroAndTheNextOnStartsAtPhaseZero) {
  const float fs = 44100.0f;
  Vibrato vib(fs);
  for (int n = 0; n < 20000; ++n) vib.next_deviation(6.0f, 40.0f, true, 0.1f);
  // In single precision the fade settles a few 1e-6 short of 1.
  ASSERT_NEAR(vib.fade(), 1.0f, 1e-5f);

  // 10 ms fade that snaps below 1e-6: ln(1e6) * 10 ms, about 0.14 s.
  const int expected =
      static_cast<int>(std::ceil(std::log(1e-6) / std::log1p(-(-std::expm1(-1.0 / 441.0)))));
  // log1p undoes expm1, so the quotient above is 13.8155 * 441 = 6092.6, rounded up to 6093 calls.
  // The start value -1 fails the check below if the fade never reaches zero.
  int zero_at = -1;
  for (int n = 0; n < 20000; ++n) {
    const float dev = vib.next_deviation(6.0f, 40.0f, false, 0.1f);
    // The oscillation passes through zero while the fade still runs, so a zero deviation alone
    // does not show that the fade has ended.
    if (dev == 0.0f && vib.fade() == 0.0f) {
      zero_at = n;
      break;
    }
  }
  EXPECT_NEAR(zero_at, expected, 2);
  EXPECT_LT(zero_at, static_cast<int>(0.14 * fs));
  EXPECT_EQ(vib.phase(), 0.0);
  for (int n = 0; n < 1000; ++n) EXPECT_EQ(vib.next_deviation(6.0f, 40.0f, false, 0.1f), 0.0f);

  const float first = vib.next_deviation(6.0f, 40.0f, true, 0.1f);
  EXPECT_DOUBLE_EQ(vib.phase(), 6.0 / 44100.0);
  EXPECT_GT(first, 0.0f);
  float prev = first;
  // After 101 calls the phase is only 101 * 6 / 44100 = 0.014 cycles, far from the peak at 0.25,
  // so each deviation must exceed the last.
  for (int n = 0; n < 100; ++n) {
    const float dev = vib.next_deviation(6.0f, 40.0f, true, 0.1f);
    EXPECT_GT(dev, prev);  // rising from phase 0
    prev = dev;
  }
}

TEST(Vibrato, TurnedOnBeforeTheFadeEndsItKeepsItsPhase) {
  Vibrato vib(48000.0f);
  for (int n = 0; n < 5000; ++n) vib.next_deviation(5.0f, 30.0f, true, 0.1f);
  // 480 samples are 10 ms, one time constant, which leaves the fade near 0.37. The phase is then
  // 5480 * 5 / 48000 = 0.571 cycles, so the next step does not wrap and a plain sum can be
  // compared; a restart would give about 0.0001.
  for (int n = 0; n < 480; ++n) vib.next_deviation(5.0f, 30.0f, false, 0.1f);
  const double phase = vib.phase();
  ASSERT_GT(vib.fade(), 0.0f);
  vib.next_deviation(5.0f, 30.0f, true, 0.1f);
  EXPECT_NEAR(vib.phase(), phase + 5.0 / 48000.0, 1e-12);
}

TEST(Vibrato, SettingsAreSanitisedAndBounded) {
  struct Case {
    float rate;
    float depth;
    float max_deviation;
    double expected_rate;
    double expected_peak;
  };
  const double swing50 = std::exp2(50.0 / 1200.0) - 1.0;
  const double swing100 = std::exp2(100.0 / 1200.0) - 1.0;
  // A rate of 0.1 Hz is raised to 0.5, 40 Hz is lowered to 12 and NaN becomes 4.5. Depth is capped
  // at 100 cents, and a NaN depth or limit gives no deviation. In the sixth case the limit of 0.02
  // wins over the 0.0595 swing of 100 cents.
  const Case cases[] = {
      {std::nanf(""), 50.0f, 0.1f, 4.5, swing50}, {0.1f, 50.0f, 0.1f, 0.5, swing50},
      {40.0f, 50.0f, 0.1f, 12.0, swing50},        {6.0f, 300.0f, 0.1f, 6.0, swing100},
      {6.0f, std::nanf(""), 0.1f, 6.0, 0.0},      {6.0f, 100.0f, 0.02f, 6.0, 0.02},
      {6.0f, 100.0f, std::nanf(""), 6.0, 0.0},
  };
  const float fs = 8000.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " / " << c.depth << " / " << c.max_deviation);
    Vibrato vib(fs);
    double peak = 0.0;
    test::ZeroCrossingFrequency meter;
    for (int n = 0; n < 8 * 8000; ++n) {
      const float dev = vib.next_deviation(c.rate, c.depth, true, c.max_deviation);
      // The first 0.1 s is left out because the fade-in is still growing. The slowest case, 0.5
      // Hz, has four periods in the 8 s run.
      if (n > 800) {
        peak = std::max(peak, static_cast<double>(std::fabs(dev)));
        meter.push(dev);
      }
    }
    EXPECT_NEAR(peak, c.expected_peak, 1e-6);
    // A deviation that stays at zero has no crossings, so there is no rate to measure.
    if (c.expected_peak > 0.0) {
      EXPECT_NEAR(meter.cycles_per_sample() * fs, c.expected_rate, 2e-3);
    }
  }
}

}  // namespace
}  // namespace sigwork

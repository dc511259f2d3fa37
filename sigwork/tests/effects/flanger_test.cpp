/*
 * Renders test signals through FlangerUnit and checks the output against arithmetic or against a
 * second unit. render_flanger() starts a new unit for each signal, so no state passes between
 * renderings. Sines and ramps reveal the delay and its sweep through cancellation, level over time
 * or the value read. Other tests change settings while a unit runs, or compare process_run() with
 * process() bit for bit.
 */
#include "sigwork/effects/flanger.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "moved_settings.hpp"
#include "signal_probe.hpp"
#include "support/allocation_counter.hpp"
#include "support/tone_measure.hpp"

namespace sigwork {
namespace {

FxSettings flanger(float rate_hz, float depth_ms, float delay_ms, float feedback, float mix) {
  FxSettings s;
  s.flanger_rate = rate_hz;
  s.flanger_depth = depth_ms;
  s.flanger_delay = delay_ms;
  s.flanger_feedback = feedback;
  s.flanger_mix = mix;
  s.flanger_damp = 20000.0f;
  return s;
}

std::vector<StereoSample> render_flanger(const std::vector<float>& in, const FxSettings& s,
                                         float rate) {
  FlangerUnit unit(rate);
  std::vector<StereoSample> out;
  out.reserve(in.size());
  for (float x : in) out.push_back(unit.process({x, x}, s));
  return out;
}

TEST(FlangerUnit, StaticCombHasItsNotchAtHalfTheInverseDelay) {
  const float rate = 48000.0f;
  // The line is read before the new sample goes in: 2 ms (96 samples) delays by 97.
  const FxSettings s = flanger(0.0f, 0.0f, 2.0f, 0.0f, 0.5f);
  // 48000 / 194 is about 247.4 Hz: 97 samples are half its period, so at mix 0.5 the dry and
  // delayed halves cancel. At twice that, 97 samples are a whole period and the halves add up to
  // 1.
  const double notch_hz = rate / (2.0 * 97.0);
  const auto notch_in = test::sine(notch_hz, rate, 9600);
  const auto notch = render_flanger(notch_in, s, rate);
  const auto peak_in = test::sine(2.0 * notch_hz, rate, 9600);
  const auto peak = render_flanger(peak_in, s, rate);
  std::vector<float> notch_left;
  std::vector<float> peak_left;
  for (std::size_t n = 4800; n < notch.size(); ++n) {
    notch_left.push_back(notch[n].left);
    peak_left.push_back(peak[n].left);
  }
  EXPECT_LT(test::peak(notch_left), 1e-5f);
  EXPECT_NEAR(test::tone_amplitude(std::span<const float>(peak_left), 2.0 * notch_hz, rate), 1.0,
              1e-3);
}

// Level of the output in blocks of 64 samples.
std::vector<double> envelope(const std::vector<StereoSample>& out, std::size_t from, bool right) {
  std::vector<double> env;
  for (std::size_t start = from; start + 64 <= out.size(); start += 64) {
    double sum = 0.0;
    for (std::size_t n = start; n < start + 64; ++n) {
      const double v = right ? out[n].right : out[n].left;
      sum += v * v;
    }
    env.push_back(std::sqrt(sum / 64.0));
  }
  return env;
}

// Normalised correlation of a with b shifted by `lag` blocks.
double correlation(const std::vector<double>& a, const std::vector<double>& b, std::size_t lag,
                   std::size_t count) {
  double ma = 0.0;
  double mb = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    ma += a[i];
    mb += b[i + lag];
  }
  ma /= count;
  mb /= count;
  double ab = 0.0, aa = 0.0, bb = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    ab += (a[i] - ma) * (b[i + lag] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i + lag] - mb) * (b[i + lag] - mb);
  }
  return ab / std::sqrt(aa * bb);
}

TEST(FlangerUnit, CombNotchesMoveAtTheRate) {
  // A probe tone passes the notches as they sweep: its level repeats once per LFO cycle.
  const float rate = 44100.0f;
  for (float lfo : {0.5f, 1.5f, 4.0f}) {
    SCOPED_TRACE(lfo);
    const double period_blocks = rate / lfo / 64.0;
    // Comparing two cycles at up to 1.4 cycles of lag takes 3.4 cycles of envelope. The 4.5
    // rendered cycles leave enough after the 2048 skipped samples: at 4 Hz a cycle is about 172
    // blocks and the skip 32.
    const auto count = static_cast<std::size_t>(period_blocks * 2.0);
    const auto in = test::sine(2500.0, rate, static_cast<std::size_t>(period_blocks * 64 * 4.5));
    const auto env =
        envelope(render_flanger(in, flanger(lfo, 2.0f, 3.0f, 0.0f, 0.5f), rate), 2048, false);
    std::size_t best = 0;
    double best_value = -2.0;
    // The search stays around one cycle: near lag zero the envelope trivially matches itself, and
    // two cycles would fit as well as one.
    for (auto lag = static_cast<std::size_t>(period_blocks * 0.6);
         lag < static_cast<std::size_t>(period_blocks * 1.4); ++lag) {
      const double c = correlation(env, env, lag, count);
      if (c > best_value) {
        best_value = c;
        best = lag;
      }
    }
    EXPECT_GT(best_value, 0.95);
    EXPECT_NEAR(static_cast<double>(best) / period_blocks, 1.0, 0.02);
  }
}

TEST(FlangerUnit, LfoSweepsTheDelayWithTheRightChannelOffset) {
  // A ramp input makes the wet output tell the read delay exactly: the 4-point read
  // reproduces a straight line without error.
  struct Case {
    std::uint8_t shape;
    float phase;
    double right_sign;  // right swing = sign * left swing
  };
  const Case cases[] = {{0, 180.0f, -1.0}, {1, 180.0f, -1.0}, {0, 0.0f, 1.0}, {1, 0.0f, 1.0}};
  const float rate = 48000.0f;
  const double slope = 0.0005;
  const double centre = 0.004 * rate;
  const double swing = 0.002 * rate;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shape " << int(c.shape) << " phase " << c.phase);
    FxSettings s = flanger(1.25f, 2.0f, 4.0f, 0.0f, 1.0f);
    s.flanger_shape = c.shape;
    s.flanger_phase = c.phase;
    std::vector<float> in(40000);
    for (std::size_t n = 0; n < in.size(); ++n) in[n] = static_cast<float>(n * slope);
    const auto out = render_flanger(in, s, rate);
    // The delay swings between 96 and 288 samples, so from sample 1000 on each read falls inside
    // the ramp. The 40000 samples cover a full LFO cycle of 48000 / 1.25 = 38400.
    for (std::size_t n = 1000; n < in.size(); n += 7) {
      // the line is read before the new sample goes in: one sample more
      const double left = static_cast<double>(n) - 1.0 - out[n].left / slope - centre;
      const double right = static_cast<double>(n) - 1.0 - out[n].right / slope - centre;
      // n + 1 because the LFO has already advanced one step when sample n is read.
      const double phase = 1.25 * static_cast<double>(n + 1) / rate;
      const double f = phase - std::floor(phase);
      const double lfo = c.shape == 1 ? (f < 0.25   ? 4 * f
                                         : f < 0.75 ? 2 - 4 * f
                                                    : 4 * f - 4)
                                      : std::sin(2.0 * std::numbers::pi * phase);
      ASSERT_NEAR(left, swing * lfo, 0.05) << n;
      ASSERT_NEAR(right, c.right_sign * left, 0.05) << n;
    }
  }
}

TEST(FlangerUnit, FeedbackOfOneAndAboveStaysBounded) {
  const auto in = test::noise(44100, 10.0f);
  for (float feedback : {1.0f, 1.5f, -3.0f, 50.0f}) {
    SCOPED_TRACE(feedback);
    FxSettings s = flanger(0.3f, 1.0f, 2.0f, feedback, 1.0f);
    s.flanger_damp = feedback > 10.0f ? 3000.0f : 20000.0f;
    const auto out = render_flanger(in, s, 44100.0f);
    for (const StereoSample& y : out) {
      ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right));
      ASSERT_LE(std::fabs(y.left), 32.0f * 1.34f);  // the Lagrange read can overshoot a little
      ASSERT_LE(std::fabs(y.right), 32.0f * 1.34f);
    }
  }
}

TEST(FlangerUnit, SweptAndNonFiniteSettingsStayClean) {
  const auto in = test::noise(40000, 1.0f);
  FlangerUnit unit(44100.0f);
  FxSettings s = flanger(1.0f, 2.0f, 3.0f, 0.5f, 0.5f);
  float* fields[] = {&s.flanger_rate, &s.flanger_depth, &s.flanger_delay, &s.flanger_feedback,
                     &s.flanger_mix,  &s.flanger_phase, &s.flanger_damp};
  // Counting starts once the input, unit and settings exist, so only the processing loop is held
  // to zero allocations.
  const test_support::AllocationCounter allocations;
  std::size_t v = 0;
  for (std::size_t n = 0; n < in.size(); ++n) {
    if (n % 83 == 0) {
      for (float* f : fields) *f = test::k_sweep_values[v++ % std::size(test::k_sweep_values)];
      // v grows by 7 a round, so the shape runs 1, 2, 0, and 2 is a value no other test here sets.
      s.flanger_shape = static_cast<std::uint8_t>(v % 3);
    }
    const float x = n < 30000 ? in[n] : 0.0f;
    const StereoSample y = unit.process({x, x}, s);
    ASSERT_TRUE(test::all_clean(std::span(&y.left, 1))) << n << " " << y.left;
    ASSERT_TRUE(test::all_clean(std::span(&y.right, 1))) << n << " " << y.right;
  }
  EXPECT_EQ(allocations.count(), 0u);
}

TEST(FlangerUnit, TapSettingsMovedMidwayActAsIfSetFromTheStart) {
  // Without feedback the lines hold the input only, so once depth, delay or phase has moved
  // the unit sounds exactly like one that had the new value all along.
  const test::SettingMove moves[] = {
      {"depth", &FxSettings::flanger_depth, 2.0f, 5.0f},
      {"delay", &FxSettings::flanger_delay, 3.0f, 9.0f},
      {"phase", &FxSettings::flanger_phase, 180.0f, 45.0f},
  };
  std::vector<StereoSample> in;
  for (float x : test::noise(9600)) in.push_back({x, -x});
  const std::size_t moved_at = 4800;
  FxSettings base = flanger(1.5f, 2.0f, 3.0f, 0.0f, 1.0f);
  base.flanger_phase = 180.0f;
  for (const test::SettingMove& move : moves) {
    SCOPED_TRACE(move.name);
    // The comparison starts on the very sample of the move and allows no difference, so a gliding
    // setting or a derived value refreshed late would fail.
    EXPECT_EQ(
        test::difference_after_move<FlangerUnit>(48000.0f, base, move, in, moved_at, moved_at),
        0.0);
  }
}

TEST(FlangerUnit, RateMovedToZeroHoldsTheTaps) {
  // With the LFO halted the taps stay put, so a periodic input comes out periodic.
  // The taps reach back at most delay + depth = 8 ms (384 samples) into the line.
  const test::PeriodicOutput out = test::periodic_output_around_stop<FlangerUnit>(
      48000.0f, flanger(2.0f, 3.0f, 5.0f, 0.0f, 1.0f), &FxSettings::flanger_rate, 1.0f, 1000,
      4800 + 400);
  EXPECT_EQ(out.held, 0.0);
  // Shows that the LFO did move the taps before the stop; without this, a unit with no modulation
  // would pass the check above.
  EXPECT_GT(out.running, 1e-3);
}

TEST(FlangerUnit, RunsMatchSingleSteps) {
  // Every sample's settings move (rate, shape, phase, depth, delay, feedback, damping, mix,
  // some not finite), at a rate of their own; runs of the lengths in the pattern, repeated.
  struct Case {
    const char* name;
    float rate;
    std::vector<std::size_t> runs;
  };
  // At 2000 Hz even the longest delay plus depth used here, 8.5 + 4 ms, is 25 samples. That is
  // less than a run of 32, so late samples in a run depend on early ones of the same run.
  const Case cases[] = {
      {"full runs", 48000.0f, {32}},
      {"runs of 1, 5, 31, 32", 44100.0f, {1, 5, 31, 32}},
      {"short line", 2000.0f, {32, 7}},
  };
  const float nan = std::nanf("");
  const auto noise = test::noise(24000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<StereoSample> in;
    std::vector<FxSettings> settings;
    for (std::size_t n = 0; n < noise.size(); ++n) {
      in.push_back({noise[n], n % 3000 < 1500 ? -noise[n] : 0.0f});
      // The block lengths differ, so settings change in many combinations and also inside runs:
      // depth steps at sample 700, 28 samples into the run of 32 that began at 672. Mix reaches
      // 1.2, past fully wet.
      FxSettings s = flanger(0.3f + static_cast<float>(n / 2000 % 4), 2.0f + (n / 700 % 3),
                             0.5f + (n / 1100 % 5) * 2.0f, (n / 1700 % 5) * 0.45f - 0.9f,
                             (n / 900 % 4) * 0.4f);
      s.flanger_shape = static_cast<std::uint8_t>(n / 2500 % 2);
      s.flanger_phase = (n / 1300 % 3) * 90.0f;
      s.flanger_damp = n / 3100 % 2 == 0 ? 20000.0f : 300.0f + (n / 500 % 7) * 900.0f;
      // Feedback is NaN for samples 16000 to 19999 and rate for 15000 to 19999; the finite values
      // from 20000 on then check that both units carry on alike.
      if (n / 4000 % 5 == 4) s.flanger_feedback = nan;
      if (n / 5000 % 4 == 3) s.flanger_rate = nan;
      settings.push_back(s);
    }
    FlangerUnit steps(c.rate);
    FlangerUnit runs(c.rate);
    std::vector<StereoSample> got(in.size());
    std::vector<const FxSettings*> refs;
    // Filled only once settings is complete, as a growing vector would move its elements and leave
    // these pointers dangling.
    for (const FxSettings& s : settings) refs.push_back(&s);
    // piece moves on only after the body, so step and count use the same entry: runs of 1, 5, 31
    // and 32 start at 0, 1, 6 and 37. The last run is cut to what is left.
    for (std::size_t n = 0, piece = 0; n < in.size(); n += c.runs[piece++ % c.runs.size()]) {
      const std::size_t count = std::min(c.runs[piece % c.runs.size()], in.size() - n);
      runs.process_run(std::span(in).subspan(n, count), std::span(refs).subspan(n, count),
                       std::span(got).subspan(n, count));
    }
    for (std::size_t n = 0; n < in.size(); ++n) {
      const StereoSample want = steps.process(in[n], settings[n]);
      ASSERT_EQ(std::bit_cast<std::uint32_t>(got[n].left), std::bit_cast<std::uint32_t>(want.left))
          << n;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(got[n].right),
                std::bit_cast<std::uint32_t>(want.right))
          << n;
    }
  }
}

}  // namespace
}  // namespace sigwork

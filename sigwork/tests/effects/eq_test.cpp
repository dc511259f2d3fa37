/*
 * Pins down how the equaliser treats noise and sines, from exact pass-through to gain, fade-in and
 * processing in runs. Tests start from settings with the bands off, change the fields under test
 * and hand the settings to a new unit along with the samples. Gain is the ratio of output to input
 * tone amplitude once the unit has settled. Filter state stays in the unit between calls, so tests
 * that switch or move a band keep one unit running through the change.
 */
#include "sigwork/effects/eq.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <span>
#include <vector>

#include "signal_probe.hpp"
#include "sigwork/params/fx/fx_params.hpp"
#include "sigwork/presets/preset.hpp"
#include "support/allocation_counter.hpp"
#include "support/tone_measure.hpp"

namespace sigwork {
namespace {

// Every band neutral (switched off) at mix 1.
FxSettings neutral_eq() {
  FxSettings s;
  const EqValues v;
  s.eq_low_cut = v.low_cut;
  s.eq_low_freq = v.low_freq;
  s.eq_low_gain = v.low_gain;
  s.eq_mid_freq = v.mid_freq;
  s.eq_mid_gain = v.mid_gain;
  s.eq_mid_q = v.mid_q;
  s.eq_high_freq = v.high_freq;
  s.eq_high_gain = v.high_gain;
  s.eq_high_cut = v.high_cut;
  s.eq_mix = 1.0f;
  return s;
}

std::vector<float> render_left(const std::vector<float>& in, const FxSettings& s, float rate) {
  // A new unit per call keeps state from leaking between renders. Both channels get the same
  // sample, and out[n] belongs to in[n].
  EqUnit eq(rate);
  std::vector<float> out;
  out.reserve(in.size());
  for (float x : in) out.push_back(eq.process({x, x}, s).left);
  return out;
}

double measured_gain_db(const FxSettings& s, double freq, float rate) {
  // Only the second half of the 32768 samples is measured. At 48000 Hz the skipped half lasts
  // about 341 ms, many times the 10 ms a band takes to fade in, so the start-up doesn't colour the
  // result.
  const std::size_t settle = 16384;
  const std::size_t length = 16384;
  const auto in = test::sine(freq, rate, settle + length);
  const auto out = render_left(in, s, rate);
  const std::span<const float> o = std::span<const float>(out).last(length);
  const std::span<const float> i = std::span<const float>(in).last(length);
  return test::to_db(test::tone_amplitude(o, freq, rate) / test::tone_amplitude(i, freq, rate));
}

TEST(EqUnit, NeutralSettingsPassTheInputBitExactly) {
  struct Case {
    const char* name;
    float low_gain;
    float input_scale;
    float limit;  // the EQ limits its input, dry path included
  };
  // A gain of 0.005 dB is a factor of about 1.0006, which would fail the exact comparison if the
  // band still ran. In the loud case a sample of 640 must come out as 100 and one of -640 as -100.
  const Case cases[] = {
      {"all off", 0.0f, 1.0f, 100.0f},
      {"gain below 0.01 dB is off", 0.005f, 1.0f, 100.0f},
      {"loud input limited to 100", 0.0f, 1000.0f, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FxSettings s = neutral_eq();
    s.eq_low_gain = c.low_gain;
    EqUnit eq(44100.0f);
    const auto left = test::noise(3000, c.input_scale, 3);
    const auto right = test::noise(3000, c.input_scale, 4);
    for (std::size_t n = 0; n < left.size(); ++n) {
      const StereoSample out = eq.process({left[n], right[n]}, s);
      ASSERT_EQ(out.left, std::clamp(left[n], -c.limit, c.limit)) << n;
      ASSERT_EQ(out.right, std::clamp(right[n], -c.limit, c.limit)) << n;
    }
  }
}

// Takes typed text to the parameter's normalized value and back to the plain value the EQ reads. A
// round trip that missed the off point by enough to switch a cut on would alter samples and fail
// the exact comparison.
TEST(EqUnit, CutsTypedAtTheirOffPointsPassTheInputBitExactly) {
  const struct Case {
    const char* low_cut;
    const char* high_cut;
  } cases[] = {{"20", "20000"}, {"20 Hz", "20 kHz"}, {"off", "20.0 kHz"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low_cut << " / " << c.high_cut);
    FxParams fx(Preset{0}.sound().effects, k_default_fx_order);
    for (auto [param, text] : {std::pair{&fx.eq.lcut, c.low_cut}, {&fx.eq.hcut, c.high_cut}}) {
      const std::optional<double> typed = param->string_to_normalized_value(text);
      // Text that can't be parsed gives an empty optional. ASSERT leaves the test here, before the
      // dereference, which would be undefined.
      ASSERT_TRUE(typed.has_value());
      param->set_normalized_value(*typed);
    }
    FxSettings s = neutral_eq();
    s.eq_low_cut = fx.eq.lcut.value();
    s.eq_high_cut = fx.eq.hcut.value();
    EqUnit eq(48000.0f);
    const auto left = test::noise(3000, 1.0f, 5);
    const auto right = test::noise(3000, 1.0f, 6);
    for (std::size_t n = 0; n < left.size(); ++n) {
      const StereoSample out = eq.process({left[n], right[n]}, s);
      ASSERT_EQ(out.left, left[n]) << n;
      ASSERT_EQ(out.right, right[n]) << n;
    }
  }
}

TEST(EqUnit, PeakReachesItsGainAtItsFrequency) {
  struct Case {
    float freq;
    float gain;
    float q;
    float rate;
  };
  // A peaking band has its full gain at its centre whatever its q, so q can run from 0.3 to 20
  // under one expectation. The tolerance of 0.05 dB is about 0.6 % in amplitude.
  const Case cases[] = {
      {1000.0f, 12.0f, 1.0f, 48000.0f}, {250.0f, -9.0f, 3.0f, 44100.0f},
      {8000.0f, 6.0f, 0.5f, 44100.0f},  {15000.0f, -18.0f, 8.0f, 48000.0f},
      {100.0f, 18.0f, 0.3f, 96000.0f},  {3000.0f, 30.0f, 20.0f, 48000.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.freq << " Hz " << c.gain << " dB q " << c.q);
    FxSettings s = neutral_eq();
    s.eq_mid_freq = c.freq;
    s.eq_mid_gain = c.gain;
    s.eq_mid_q = c.q;
    EXPECT_NEAR(measured_gain_db(s, c.freq, c.rate), c.gain, 0.05);
  }
}

TEST(EqUnit, ShelvesReachHalfTheirGainAtTheCorner) {
  struct Case {
    bool high;
    float freq;
    float gain;
  };
  const Case cases[] = {
      {false, 200.0f, 12.0f}, {false, 80.0f, -9.0f}, {true, 5000.0f, -9.0f}, {true, 3000.0f, 6.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.high ? "high " : "low ") << c.freq << " Hz");
    FxSettings s = neutral_eq();
    (c.high ? s.eq_high_freq : s.eq_low_freq) = c.freq;
    (c.high ? s.eq_high_gain : s.eq_low_gain) = c.gain;
    // The low shelf of 12 dB at 200 Hz must give 6 dB there and 12 dB at 20 Hz. The second check
    // is looser because a shelf only approaches its full gain: for the 80 Hz case, 20 Hz is just
    // two octaves below the corner.
    EXPECT_NEAR(measured_gain_db(s, c.freq, 48000.0f), c.gain / 2.0f, 0.1);
    // and the full gain far out on the shelf
    EXPECT_NEAR(measured_gain_db(s, c.high ? 22000.0 : 20.0, 48000.0f), c.gain, 0.3);
  }
}

TEST(EqUnit, ResponseMatchesAMeasuredSweep) {
  struct Case {
    const char* name;
    EqValues values;
  };
  // The same values feed the computed curve and the rendered settings, so a change to only one of
  // the two shows up. The extreme case has its cuts at 20 and 20000, their off points, leaving the
  // shelves and the peak.
  const Case cases[] = {
      {"every band", {80.0f, 150.0f, 6.0f, 1200.0f, -8.0f, 2.0f, 7000.0f, 4.0f, 14000.0f}},
      {"cuts only", {300.0f, 120.0f, 0.0f, 1000.0f, 0.0f, 1.0f, 6000.0f, 0.0f, 3000.0f}},
      {"extreme gains", {20.0f, 40.0f, -30.0f, 500.0f, 30.0f, 20.0f, 16000.0f, 18.0f, 20000.0f}},
  };
  const float rate = 48000.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FxSettings s = neutral_eq();
    s.eq_low_cut = c.values.low_cut;
    s.eq_low_freq = c.values.low_freq;
    s.eq_low_gain = c.values.low_gain;
    s.eq_mid_freq = c.values.mid_freq;
    s.eq_mid_gain = c.values.mid_gain;
    s.eq_mid_q = c.values.mid_q;
    s.eq_high_freq = c.values.high_freq;
    s.eq_high_gain = c.values.high_gain;
    s.eq_high_cut = c.values.high_cut;
    for (double f = 40.0; f < 20000.0; f *= 1.6) {
      SCOPED_TRACE(f);
      const double expected = eq_response_db(c.values, static_cast<float>(f), rate);
      if (expected < -60.0) continue;  // too deep in a cut to measure at this length
      EXPECT_NEAR(measured_gain_db(s, f, rate), expected, 0.05);
    }
  }
  // Negative zero equals 0.0f in this comparison, so the sign needs its own check: with all bands
  // off the result is -0.
  EXPECT_EQ(eq_response_db(EqValues{}, 1000.0f, rate), 0.0f);
  EXPECT_TRUE(std::signbit(eq_response_db(EqValues{}, 1000.0f, rate)));
}

// Share of the band's effect in the output over one window: projection of (out - in) on
// (steady - in), where steady is the band's settled output.
double effect_share(const std::vector<float>& out, const std::vector<float>& steady,
                    const std::vector<float>& in, std::size_t centre, std::size_t half) {
  // If out is in + 0.25 * (steady - in), each term of num is a quarter of its term in den and the
  // result is 0.25. The window must lie inside the vectors, and centre - half would wrap if half
  // were larger. A band that changes nothing gives 0 / 0, a NaN, which fails EXPECT_NEAR.
  double num = 0.0;
  double den = 0.0;
  for (std::size_t n = centre - half; n < centre + half; ++n) {
    const double full = steady[n] - in[n];
    num += (out[n] - in[n]) * full;
    den += full * full;
  }
  return num / den;
}

TEST(EqUnit, ABandBecomingActiveFadesInOverTenMilliseconds) {
  for (float rate : {44100.0f, 48000.0f}) {
    SCOPED_TRACE(rate);
    const std::size_t fade = static_cast<std::size_t>(rate / 100.0f);
    const std::size_t change = 4000;
    const auto in = test::sine(9000.0, rate, 8000);
    FxSettings on = neutral_eq();
    on.eq_high_gain = 6.0f;
    const auto steady = render_left(in, on, rate);
    EqUnit eq(rate);
    std::vector<float> out;
    for (std::size_t n = 0; n < in.size(); ++n) {
      out.push_back(eq.process({in[n], in[n]}, n < change ? neutral_eq() : on).left);
    }
    for (std::size_t n = 0; n < change; ++n) ASSERT_EQ(out[n], in[n]);
    for (double fraction : {0.25, 0.5, 0.75}) {
      SCOPED_TRACE(fraction);
      // At 48000 Hz a quarter of the 480-sample fade is sample 4120, read over 4110 to 4129. The
      // share grows by about 0.04 across that window but averages out near the value at its
      // centre.
      const auto centre = change + static_cast<std::size_t>(fraction * fade);
      EXPECT_NEAR(effect_share(out, steady, in, centre, 10), fraction, 0.04);
    }
    EXPECT_NEAR(effect_share(out, steady, in, change + fade + 200, 100), 1.0, 0.01);
  }
}

TEST(EqUnit, AMovedBandTakesItsNewResponseAtOnce) {
  // Moving the active mid band onto the tone neither fades nor restarts it: right after
  // the move the output carries the full new gain, without a jump at the move.
  const float rate = 48000.0f;
  const auto in = test::sine(3000.0, rate, 16000);
  FxSettings s = neutral_eq();
  s.eq_mid_gain = 12.0f;
  s.eq_mid_q = 0.7f;
  EqUnit eq(rate);
  std::vector<float> out;
  for (std::size_t n = 0; n < in.size(); ++n) {
    s.eq_mid_freq = n < 8000 ? 300.0f : 3000.0f;
    out.push_back(eq.process({in[n], in[n]}, s).left);
  }
  // the section's own transient is short at q 0.7: 2 ms after the move the gain is there
  const std::span<const float> after = std::span<const float>(out).subspan(8096, 2048);
  EXPECT_NEAR(test::to_db(test::tone_amplitude(after, 3000.0, rate)), 12.0, 0.3);
  float largest_step = 0.0f;
  for (std::size_t n = 7000; n < 9000; ++n) {
    largest_step = std::max(largest_step, std::fabs(out[n] - out[n - 1]));
  }
  // A sine of amplitude A moves by at most about A * 2 pi f / rate per sample. With A near 4 for
  // 12 dB that is 1.57, and the factor 1.2 raises the limit to 1.88.
  EXPECT_LT(largest_step, 4.0f * 2.0f * std::numbers::pi_v<float> * 3000.0f / rate * 1.2f);
}

TEST(EqUnit, SweptAndNonFiniteSettingsStayClean) {
  const auto in = test::noise(40000, 1.0f);
  EqUnit eq(44100.0f);
  FxSettings s = neutral_eq();
  float* fields[] = {&s.eq_low_cut,  &s.eq_low_freq, &s.eq_low_gain,  &s.eq_mid_freq,
                     &s.eq_mid_gain, &s.eq_mid_q,    &s.eq_high_freq, &s.eq_high_gain,
                     &s.eq_high_cut, &s.eq_mix};
  const test_support::AllocationCounter allocations;
  std::size_t v = 0;
  for (std::size_t n = 0; n < in.size(); ++n) {
    if (n % 89 == 0) {
      for (float* f : fields) *f = test::k_sweep_values[v++ % std::size(test::k_sweep_values)];
    }
    // The last 10000 samples are silent, so the filter states decay towards zero under settings
    // that keep changing.
    const float x = n < 30000 ? in[n] : 0.0f;
    const StereoSample y = eq.process({x, -x}, s);
    ASSERT_TRUE(test::all_clean(std::span(&y.left, 1))) << n << " " << y.left;
    ASSERT_TRUE(test::all_clean(std::span(&y.right, 1))) << n << " " << y.right;
  }
  EXPECT_EQ(allocations.count(), 0u);
}

TEST(EqUnit, RunGivesWhatSingleSamplesGive) {
  // A run must give every sample bit for bit as process() does and leave the same state. The
  // input is mono at first (the right sections follow the left ones), then stereo, with a
  // stretch of alike channels later (the right sections still run on their own); bands are
  // switched on and off inside runs (fading in, fading out and clearing) and the mix moves;
  // runs whose samples share their settings are told so by the pointers.
  struct Case {
    const char* name;
    std::vector<std::size_t> pattern;  // run lengths (1: a process() call), repeated
    bool share;  // a sample whose settings equal the one's before gets that one's pointer
  };
  const Case cases[] = {
      {"runs of 1, 5, 31, 32", {1, 5, 31, 32}, false},
      {"full runs", {32}, false},
      {"runs of 7, 32 and 3", {7, 32, 3}, false},
      {"full runs sharing settings", {32}, true},
  };
  const auto left = test::noise(7000, 1.5f, 5);
  const auto right = test::noise(7000, 1.5f, 8);
  std::vector<StereoSample> in;
  std::vector<FxSettings> settings;
  for (std::size_t n = 0; n < left.size(); ++n) {
    const bool alike = n < 700 || (n >= 2000 && n < 2600);
    in.push_back({left[n], alike ? left[n] : right[n]});
    FxSettings s = neutral_eq();
    // With runs of 32, several changes fall inside a run. The run starting at 2976 switches the
    // mid band off at its index 24 and the high band on at 25; the one starting at 4992 turns the
    // low cut on at 8 and the mid band back on at 11.
    s.eq_mid_gain = n < 3000 || n >= 5003 ? 6.0f : 0.0f;
    s.eq_low_gain = n < 4000 ? 3.0f : 0.0f;
    s.eq_high_gain = n >= 3001 ? -4.0f : 0.0f;
    s.eq_low_cut = n >= 5000 ? 80.0f : 20.0f;
    // Integer division holds the mix for 50 samples at a time, stepping from 0 to 1 in sevenths
    // and starting again after 400.
    s.eq_mix = static_cast<float>(n / 50 % 8) / 7.0f;
    settings.push_back(s);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both units live through the whole input, so state left different by one run can still show
    // in later samples even if that run's own output matched.
    EqUnit single(48000.0f);
    EqUnit runs(48000.0f);
    std::size_t n = 0;
    std::size_t shared = 0;
    for (std::size_t piece = 0; n < in.size(); ++piece) {
      // The last run is cut short: after 218 runs of 32, only 24 of the 7000 samples remain.
      // Pattern lengths must not exceed EqUnit::k_max_run, the size of refs and got.
      const std::size_t length = std::min(c.pattern[piece % c.pattern.size()], in.size() - n);
      std::array<const FxSettings*, EqUnit::k_max_run> refs{};
      for (std::size_t i = 0; i < length; ++i) {
        const bool same =
            i > 0 && std::memcmp(&settings[n + i], &settings[n + i - 1], sizeof(FxSettings)) == 0;
        // Copying refs[i - 1] carries one pointer through a whole stretch of equal settings. The
        // first sample of a run has no predecessor here and points to its own settings.
        refs[i] = c.share && same ? refs[i - 1] : &settings[n + i];
        shared += refs[i] != &settings[n + i] ? 1 : 0;
      }
      std::array<StereoSample, EqUnit::k_max_run> got{};
      runs.process_run(std::span(in).subspan(n, length), std::span(refs).first(length),
                       std::span(got).first(length));
      for (std::size_t i = 0; i < length; ++i, ++n) {
        const StereoSample want = single.process(in[n], settings[n]);
        // Compared as one 64-bit integer, -0 differs from 0 and NaNs with equal bits match; float
        // comparison does neither.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(got[i]), std::bit_cast<std::uint64_t>(want))
            << "sample " << n;
      }
    }
    // Guards the test itself: the sharing case must really have passed repeated pointers, and the
    // others none.
    EXPECT_EQ(shared > 0, c.share);
  }
}

}  // namespace
}  // namespace sigwork

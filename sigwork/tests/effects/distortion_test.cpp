#include "sigwork/effects/distortion.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "signal_probe.hpp"
#include "support/allocation_counter.hpp"
#include "support/tone_measure.hpp"

namespace sigwork {
namespace {

constexpr std::uint8_t k_soft = 0;
constexpr std::uint8_t k_hard = 1;
constexpr std::uint8_t k_fold = 2;

FxSettings distortion(std::uint8_t shape, float drive, float mix = 1.0f) {
  FxSettings s;
  s.dist_shape = shape;
  s.dist_drive = drive;
  s.dist_mix = mix;
  s.dist_tone = 1.0f;
  s.dist_low_cut = 20.0f;
  s.dist_xover = 150.0f;
  return s;
}

std::vector<float> render(const std::vector<float>& in, const FxSettings& s, float rate) {
  DistortionUnit unit;
  std::vector<float> out;
  out.reserve(in.size());
  for (float x : in) out.push_back(unit.process(x, s, rate));
  return out;
}

std::span<const float> tail(const std::vector<float>& v, std::size_t count) {
  return std::span<const float>(v).last(count);
}

TEST(DistortionUnit, SilenceInGivesExactSilenceOut) {
  for (std::uint8_t shape : {k_soft, k_hard, k_fold}) {
    for (float bias : {0.0f, 0.8f, -1.0f}) {
      SCOPED_TRACE(testing::Message() << "shape " << int(shape) << " bias " << bias);
      FxSettings s = distortion(shape, 20.0f);
      s.dist_bias = bias;
      s.dist_presence = 6.0f;
      s.dist_keep = 0.5f;
      s.dist_tone = 0.3f;
      const auto out = render(std::vector<float>(4000, 0.0f), s, 48000.0f);
      for (float y : out) ASSERT_EQ(y, 0.0f);
    }
  }
}

TEST(DistortionUnit, ShapeOrBiasMovedOnSilenceLeavesNoOffset) {
  // On silence the shaper rests at its value at the bias, which the unit subtracts (and
  // keeps between samples). A shape move at a fixed bias stays exact silence; a bias move
  // leaves only its own click, which the DC blocker then takes away.
  struct Case {
    std::uint8_t shape_before;
    float bias_before;
    std::uint8_t shape_after;
    float bias_after;
  };
  const Case cases[] = {
      {k_soft, 0.5f, k_fold, 0.5f}, {k_fold, -0.6f, k_hard, -0.6f}, {k_hard, 0.3f, k_soft, 0.3f},
      {k_soft, 0.0f, k_soft, 0.8f}, {k_fold, 0.2f, k_fold, -0.7f},  {k_hard, -0.4f, k_fold, 0.9f},
  };
  const float rate = 48000.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "shape " << int(c.shape_before) << " bias " << c.bias_before << " to shape "
                 << int(c.shape_after) << " bias " << c.bias_after);
    DistortionUnit unit;
    FxSettings s = distortion(c.shape_before, 8.0f);
    s.dist_bias = c.bias_before;
    for (int n = 0; n < 4800; ++n) ASSERT_EQ(unit.process(0.0f, s, rate), 0.0f) << n;
    s.dist_shape = c.shape_after;
    s.dist_bias = c.bias_after;
    const bool same_bias = c.bias_before == c.bias_after;
    float late = 0.0f;
    for (int n = 0; n < 16800; ++n) {
      const float y = unit.process(0.0f, s, rate);
      if (same_bias) {
        ASSERT_EQ(y, 0.0f) << n;
      }
      if (n >= 14400) late = std::max(late, std::fabs(y));
    }
    EXPECT_LT(late, 1e-10f);
  }
}

TEST(DistortionUnit, ZeroMixIsLowCutAndAllPassDelayedBy31Samples) {
  FxSettings s = distortion(k_hard, 10.0f, 0.0f);
  s.dist_low_cut = 120.0f;
  s.dist_xover = 300.0f;
  const float rate = 44100.0f;
  const auto in = test::noise(3000);
  const auto out = render(in, s, rate);

  // The same low cut and first crossover stage built from the public filter.
  const float res = 0.29289322f;
  const float k = StateVariableFilter::damping(res);
  StateVariableFilter low_cut;
  StateVariableFilter stage;
  std::vector<float> expected;
  for (float x : in) {
    const float h = low_cut.step(x, 120.0f, res, rate).high;
    expected.push_back(h - 2.0f * k * stage.step(h, 300.0f, res, rate).band);
  }
  for (std::size_t n = 0; n < in.size(); ++n) {
    const float want = n < 31 ? 0.0f : expected[n - 31];
    ASSERT_NEAR(out[n], want, 1e-6f) << n;
  }
  double diff_from_input = 0.0;
  for (std::size_t n = 0; n < in.size(); ++n) diff_from_input += std::fabs(out[n] - in[n]);
  EXPECT_GT(diff_from_input, 100.0);
}

TEST(DistortionUnit, WetLevelTracksInputLevel) {
  struct Case {
    std::uint8_t shape;
    float drive;
    float amplitude;
  };
  const Case cases[] = {
      {k_soft, 10.0f, 0.5f}, {k_soft, 1.0f, 0.01f}, {k_hard, 20.0f, 0.3f},
      {k_hard, 3.0f, 2.0f},  {k_fold, 8.0f, 0.8f},  {k_fold, 20.0f, 0.05f},
  };
  const float rate = 48000.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shape " << int(c.shape) << " drive " << c.drive
                                    << " amplitude " << c.amplitude);
    const auto in = test::sine(997.0, rate, 48000, c.amplitude);
    const auto out = render(in, distortion(c.shape, c.drive), rate);
    EXPECT_NEAR(test::to_db(test::rms(tail(out, 12000)) / test::rms(tail(in, 12000))), 0.0, 1.0);
  }
}

TEST(DistortionUnit, LevelMatchLiftsAtMostSixteenTimes) {
  // A clipped input of amplitude 100 would need a lift of about 70 to match.
  const auto in = test::sine(997.0, 48000.0, 48000, 100.0f);
  const auto out = render(in, distortion(k_hard, 1.0f), 48000.0f);
  const double level = test::rms(tail(out, 12000));
  EXPECT_GT(level, 14.0);
  EXPECT_LT(level, 16.05);
}

// Power of the fold-back products (harmonics above Nyquist mirrored below it) that land
// below 16 kHz, relative to the fundamental. (Near Nyquist the half-band filters' transition
// band lets some through; that region is outside this measure.)
double alias_power(std::span<const float> y, double f0, double rate) {
  const double fundamental = test::tone_amplitude(y, f0, rate);
  double power = 0.0;
  for (int h = 3; h < 60; h += 2) {
    double f = std::fmod(h * f0, rate);
    if (h * f0 < rate / 2) continue;
    if (f > rate / 2) f = rate - f;
    if (f > 16000.0) continue;
    const double a = test::tone_amplitude(y, f, rate) / fundamental;
    power += a * a;
  }
  return power;
}

TEST(DistortionUnit, AliasProductsStayWellBelowANaiveShaper) {
  struct Case {
    std::uint8_t shape;
    float drive;
  };
  const Case cases[] = {{k_hard, 6.0f}, {k_soft, 12.0f}, {k_fold, 12.0f}};
  const double rate = 44100.0;
  const double f0 = 2489.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shape " << int(c.shape));
    const auto in = test::sine(f0, rate, 24576, 0.8f);
    const auto out = render(in, distortion(c.shape, c.drive), static_cast<float>(rate));
    std::vector<float> naive;
    for (float x : in) naive.push_back(distortion_transfer(c.shape, c.drive, 0.0f, x));
    const double unit_db = 10.0 * std::log10(alias_power(tail(out, 16384), f0, rate));
    const double naive_db = 10.0 * std::log10(alias_power(tail(naive, 16384), f0, rate));
    EXPECT_LT(unit_db, naive_db - 25.0) << unit_db << " vs " << naive_db;
  }
}

// Third-harmonic to fundamental ratio over one period (exact DFT bins) starting at `start`.
double third_harmonic_ratio(const std::vector<float>& y, std::size_t start, std::size_t period) {
  std::complex<double> h1 = 0.0;
  std::complex<double> h3 = 0.0;
  for (std::size_t n = 0; n < period; ++n) {
    const double phase = 2.0 * std::numbers::pi * static_cast<double>(n) / period;
    h1 += static_cast<double>(y[start + n]) * std::polar(1.0, -phase);
    h3 += static_cast<double>(y[start + n]) * std::polar(1.0, -3.0 * phase);
  }
  return std::abs(h3) / std::abs(h1);
}

TEST(DistortionUnit, ShapeChangeCrossfadesOverTenMillisecondsWithoutAStep) {
  // At drive 1.9 and amplitude 0.5 the hard clip stays linear while the soft shape bends:
  // the third harmonic shows where the crossfade stands.
  const float rate = 48000.0f;
  const std::size_t period = 48;
  const std::size_t change = 24000;
  const auto in = test::sine(1000.0, rate, 36000, 0.5f);
  FxSettings s = distortion(k_soft, 1.9f);
  DistortionUnit unit;
  std::vector<float> out;
  for (std::size_t n = 0; n < in.size(); ++n) {
    s.dist_shape = n < change ? k_soft : k_hard;
    out.push_back(unit.process(in[n], s, rate));
  }
  const std::vector<float> soft_only = render(in, distortion(k_soft, 1.9f), rate);

  const double before = third_harmonic_ratio(out, change - 2 * period, period);
  ASSERT_GT(before, 0.01);
  // The shaper's output reaches the output 16 samples later; a window shows its middle.
  const std::size_t shaper_to_output = 16;
  const auto at = [&](double fraction) {
    const auto centre = change + shaper_to_output + static_cast<std::size_t>(fraction * 480.0);
    return third_harmonic_ratio(out, centre - period / 2, period) / before;
  };
  EXPECT_NEAR(at(0.25), 0.75, 0.08);
  EXPECT_NEAR(at(0.5), 0.5, 0.08);
  EXPECT_NEAR(at(0.75), 0.25, 0.08);
  EXPECT_LT(at(1.0) + at(1.2), 0.05);

  // No step: the largest sample-to-sample move across the change is no larger than in
  // the steady soft output.
  float steady = 0.0f;
  float across = 0.0f;
  for (std::size_t n = 1; n < out.size(); ++n) {
    const float step = std::fabs(out[n] - out[n - 1]);
    if (n > 12000 && n < change) steady = std::max(steady, step);
    if (n >= change && n < change + 1000) across = std::max(across, step);
  }
  EXPECT_LT(across, steady * 1.05f);
  EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + change),
            std::vector<float>(soft_only.begin(), soft_only.begin() + change));
}

TEST(DistortionUnit, KeptLowsBypassTheShaper) {
  // A 50 Hz tone lies below the 300 Hz crossover: kept, it leaves almost clean.
  const float rate = 48000.0f;
  const auto third_db = [&](float keep) {
    FxSettings s = distortion(k_hard, 20.0f);
    s.dist_xover = 300.0f;
    s.dist_keep = keep;
    const auto out = render(test::sine(50.0, rate, 96000, 0.5f), s, rate);
    return test::to_db(test::tone_amplitude(tail(out, 48000), 150.0, rate) /
                       test::tone_amplitude(tail(out, 48000), 50.0, rate));
  };
  const double shaped = third_db(0.0f);
  const double kept = third_db(1.0f);
  EXPECT_GT(shaped, -20.0);
  EXPECT_LT(kept, shaped - 20.0);
}

TEST(DistortionUnit, LowCutFollowsFilterResponse) {
  const float rate = 48000.0f;
  FxSettings s = distortion(k_soft, 5.0f, 0.0f);
  s.dist_low_cut = 200.0f;
  for (double f : {60.0, 150.0, 200.0, 400.0, 3000.0}) {
    SCOPED_TRACE(f);
    const auto in = test::sine(f, rate, 48000);
    const auto out = render(in, s, rate);
    const double gain = test::tone_amplitude(tail(out, 24000), f, rate) /
                        test::tone_amplitude(tail(in, 24000), f, rate);
    EXPECT_NEAR(test::to_db(gain), test::to_db(filter_response(200.0f, f, rate)), 0.05);
  }
}

TEST(DistortionUnit, ToneAndPresenceFollowToneResponse) {
  // At a tiny level the soft shaper is linear, so the wet path shows the tone stage and
  // the presence shelf (relative to a 300 Hz reference tone; the level match scales both).
  struct Case {
    float tone;
    float presence;
  };
  const Case cases[] = {{0.0f, 0.0f}, {0.5f, 12.0f}, {1.0f, 6.0f}, {0.2f, 3.5f}};
  const float rate = 48000.0f;
  const double reference = 300.0;
  for (const Case& c : cases) {
    for (double f : {1000.0, 2500.0, 4000.0}) {
      SCOPED_TRACE(testing::Message()
                   << "tone " << c.tone << " presence " << c.presence << " at " << f);
      auto in = test::sine(reference, rate, 48000, 1e-3f);
      const auto probe = test::sine(f, rate, 48000, 1e-3f);
      for (std::size_t n = 0; n < in.size(); ++n) in[n] += probe[n];
      FxSettings s = distortion(k_soft, 1.0f);
      s.dist_tone = c.tone;
      s.dist_presence = c.presence;
      const auto out = render(in, s, rate);
      const double measured = test::tone_amplitude(tail(out, 24000), f, rate) /
                              test::tone_amplitude(tail(out, 24000), reference, rate);
      const double expected = distortion_tone_response(c.tone, c.presence, f, rate) /
                              distortion_tone_response(c.tone, c.presence, reference, rate);
      EXPECT_NEAR(test::to_db(measured), test::to_db(expected), 0.2);
    }
  }
}

TEST(DistortionUnit, SoftShaperQuotientMatchesLnCoshAtLargeInputs) {
  // Far out, ln cosh x is |x| - ln 2 plus a vanishing term; the shaper's quotient must stay the
  // exact difference quotient there, across both sides of any cut-over inside.
  struct Case {
    float x0;
    float x1;
  };
  const Case cases[] = {{7.9f, 8.1f}, {-8.2f, -7.7f}, {7.0f, 9.5f}, {-3.0f, 12.0f}, {20.0f, 30.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << " to " << c.x1);
    const auto ln_cosh = [](double x) {
      return std::fabs(x) + std::log1p(std::exp(-2.0 * std::fabs(x))) - std::log(2.0);
    };
    const double expected = (ln_cosh(c.x1) - ln_cosh(c.x0)) / (double(c.x1) - double(c.x0));
    EXPECT_NEAR(adaa_shape(k_soft, c.x1, c.x0), expected, 1e-5);
  }
}

TEST(DistortionUnit, DisplayCurves) {
  EXPECT_FLOAT_EQ(distortion_transfer(k_fold, 20.0f, 0.0f, 0.1f),
                  std::sin(std::numbers::pi_v<float> / 2.0f * 0.8f));
  EXPECT_FLOAT_EQ(filter_response(5.0f, 100.0f, 48000.0f),
                  filter_response(20.0f, 100.0f, 48000.0f));
  for (float f : {20.0f, 150.0f, 1000.0f, 23000.0f}) {
    const CrossoverResponse r = crossover_response(150.0f, f, 48000.0f);
    EXPECT_NEAR(r.low + r.high, 1.0f, 1e-6f);
  }
  EXPECT_NEAR(crossover_response(150.0f, 150.0f, 48000.0f).low, 0.5f, 1e-5f);
}

TEST(DistortionUnit, SweptAndNonFiniteSettingsStayClean) {
  const auto in = test::noise(40000, 2.0f);
  DistortionUnit unit;
  FxSettings s = distortion(k_soft, 5.0f);
  float* fields[] = {&s.dist_drive,   &s.dist_tone,     &s.dist_mix,   &s.dist_bias,
                     &s.dist_low_cut, &s.dist_presence, &s.dist_xover, &s.dist_keep};
  const test_support::AllocationCounter allocations;
  std::size_t v = 0;
  for (std::size_t n = 0; n < in.size(); ++n) {
    if (n % 97 == 0) {
      for (float* f : fields) *f = test::k_sweep_values[v++ % std::size(test::k_sweep_values)];
      s.dist_shape = static_cast<std::uint8_t>(v % 5);
    }
    const float x = n < 30000 ? in[n] : 0.0f;
    const float y = unit.process(x, s, 44100.0f);
    ASSERT_TRUE(test::all_clean(std::span(&y, 1))) << n << " " << y;
  }
  EXPECT_EQ(allocations.count(), 0u);
}

TEST(DistortionUnit, PairGivesEachChannelsOwnOutput) {
  // Two channels run together must come out exactly as two units run one by one, through
  // shape crossfades and moving settings.
  const auto left = test::noise(6000, 1.5f, 3);
  const auto right = test::noise(6000, 0.7f, 11);
  std::array<DistortionUnit, 2> pair;
  DistortionUnit single_left;
  DistortionUnit single_right;
  FxSettings s = distortion(k_soft, 7.0f, 0.8f);
  s.dist_keep = 0.3f;
  s.dist_presence = 4.0f;
  for (std::size_t n = 0; n < left.size(); ++n) {
    s.dist_shape = static_cast<std::uint8_t>(n / 1500 % 3);
    s.dist_bias = n < 3000 ? 0.0f : 0.4f;
    const std::array<float, 2> out =
        DistortionUnit::process_pair(pair, {left[n], right[n]}, s, 48000.0f);
    ASSERT_EQ(out[0], single_left.process(left[n], s, 48000.0f)) << n;
    ASSERT_EQ(out[1], single_right.process(right[n], s, 48000.0f)) << n;
  }
}

// Loud, quiet, silent, then loud again.
std::vector<float> loud_quiet_silent_loud() {
  std::vector<float> in = test::noise(1500, 2.5f, 5);
  for (float x : test::noise(1000, 0.002f, 9)) in.push_back(x);
  in.resize(in.size() + 1200, 0.0f);
  for (float x : test::sine(330.0, 48000.0, 1500, 1.8f)) in.push_back(x);
  return in;
}

// Settings for sample n that move all the time: drive, bias, presence, keep and mix swept,
// the shape switched every 1000 samples (so its crossfade runs), tone and cutoffs moved.
FxSettings moving_distortion(std::size_t n) {
  FxSettings s = distortion(static_cast<std::uint8_t>(n / 1000 % 3), 1.0f + (n % 700) * 0.05f);
  s.dist_bias = (n / 300 % 5) * 0.3f - 0.6f;
  s.dist_presence = (n / 250 % 4) * 4.0f - 6.0f;
  s.dist_keep = (n % 900) / 900.0f;
  s.dist_mix = 0.2f + (n % 400) / 500.0f;
  s.dist_tone = (n % 1300) / 1300.0f;
  s.dist_low_cut = 20.0f + (n % 500);
  s.dist_xover = 100.0f + (n % 600);
  return s;
}

TEST(DistortionUnit, RunGivesWhatSingleSamplesGive) {
  // A run must give every sample bit for bit as process() does and leave the same state, so
  // that runs and single samples can follow each other in any order.
  struct Piece {
    std::size_t length;
    bool as_run;  // false: `length` process() calls
  };
  struct Case {
    const char* name;
    std::vector<Piece> pattern;  // repeated to the end of the signal
    std::size_t hold;            // samples in a row that are given the same settings object
  };
  const Case cases[] = {
      {"runs of 1, 5, 31, 32", {{1, true}, {5, true}, {31, true}, {32, true}}, 1},
      {"runs and single samples",
       {{32, true}, {1, false}, {31, true}, {3, false}, {5, true}, {32, true}},
       1},
      {"full runs", {{32, true}}, 1},
      {"full runs, standing settings", {{32, true}}, 45},
      {"runs of 1, 5, 31, 32, standing settings",
       {{1, true}, {5, true}, {31, true}, {32, true}},
       7},
  };
  const auto in = loud_quiet_silent_loud();
  std::vector<FxSettings> settings;
  for (std::size_t n = 0; n < in.size(); ++n) settings.push_back(moving_distortion(n));
  const float rate = 48000.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DistortionUnit single;
    DistortionUnit runs;
    const auto standing = [&c](std::size_t n) { return n - n % c.hold; };
    std::size_t n = 0;
    for (std::size_t piece = 0; n < in.size(); ++piece) {
      const Piece p = c.pattern[piece % c.pattern.size()];
      const std::size_t length = std::min(p.length, in.size() - n);
      std::array<float, DistortionUnit::k_max_run> got{};
      if (p.as_run) {
        std::array<const FxSettings*, DistortionUnit::k_max_run> refs{};
        for (std::size_t i = 0; i < length; ++i) refs[i] = &settings[standing(n + i)];
        runs.process_run(std::span(in).subspan(n, length), std::span(refs).first(length), rate,
                         std::span(got).first(length));
      } else {
        for (std::size_t i = 0; i < length; ++i)
          got[i] = runs.process(in[n + i], settings[standing(n + i)], rate);
      }
      for (std::size_t i = 0; i < length; ++i, ++n) {
        const float want = single.process(in[n], settings[standing(n)], rate);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(got[i]), std::bit_cast<std::uint32_t>(want))
            << "sample " << n << ": " << got[i] << " against " << want;
      }
    }
  }
}

TEST(DistortionUnit, ResetRestoresTheStartState) {
  const auto in = test::noise(2000);
  DistortionUnit unit;
  const FxSettings s = distortion(k_fold, 9.0f);
  const auto fresh = render(in, s, 44100.0f);
  for (float x : test::noise(500, 1.0f, 7)) unit.process(x, distortion(k_hard, 3.0f), 44100.0f);
  unit.reset();
  std::vector<float> again;
  for (float x : in) again.push_back(unit.process(x, s, 44100.0f));
  EXPECT_EQ(again, fresh);
}

}  // namespace
}  // namespace sigwork

#include "sigwork/effects/chorus.hpp"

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
#include "sigwork/dsp/one_pole.hpp"
#include "support/allocation_counter.hpp"
#include "support/flush_to_zero_mode.hpp"
#include "support/tone_measure.hpp"

namespace sigwork {
namespace {

FxSettings chorus_settings(std::uint8_t voices) {
  FxSettings s;
  s.chorus_rate = 0.8f;
  s.chorus_depth = 2.0f;
  s.chorus_delay = 12.0f;
  s.chorus_mix = 1.0f;
  s.chorus_spread = 1.0f;
  s.chorus_phase = 90.0f;
  s.chorus_tone = 20000.0f;
  s.chorus_drift = 0.0f;
  s.chorus_voices = voices;
  return s;
}

// A deterministic full-scale noise source, different on each channel.
struct Noise {
  std::uint32_t state = 0x2545f491;
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) * 0x1p-31f - 1.0f;
  }
};

std::vector<StereoSample> render(ChorusUnit& unit, const FxSettings& s, std::size_t length) {
  Noise noise;
  std::vector<StereoSample> out;
  for (std::size_t n = 0; n < length; ++n) {
    const float l = noise.next();
    const float r = noise.next();
    out.push_back(unit.process({l, r}, s));
  }
  return out;
}

TEST(ChorusUnit, VoiceCountsOutsideOneToFourActAsTheNearestLimit) {
  struct Case {
    std::uint8_t given;
    std::uint8_t acts_as;
  };
  const Case cases[] = {{0, 1}, {7, 4}, {255, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.given} << " voices");
    FxSettings given = chorus_settings(c.given);
    given.chorus_drift = 0.7f;
    FxSettings limit = given;
    limit.chorus_voices = c.acts_as;
    ChorusUnit a(48000.0f);
    ChorusUnit b(48000.0f);
    const auto out_a = render(a, given, 9600);
    const auto out_b = render(b, limit, 9600);
    EXPECT_TRUE(std::equal(out_a.begin(), out_a.end(), out_b.begin()));
  }
}

TEST(ChorusUnit, TwoVoicesAtFullSpreadSitHardLeftAndHardRight) {
  // Voice 0 reads the left line and voice 1 the right one, so a signal entering one side
  // only comes out on that side only.
  const float sr = 48000.0f;
  struct Case {
    const char* name;
    bool feed_left;
  };
  const Case cases[] = {{"left in", true}, {"right in", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChorusUnit unit(sr);
    const FxSettings s = chorus_settings(2);
    Noise noise;
    double same_side = 0.0;
    double other_side = 0.0;
    for (int n = 0; n < 9600; ++n) {
      const float x = noise.next();
      const StereoSample y =
          unit.process(c.feed_left ? StereoSample{x, 0.0f} : StereoSample{0.0f, x}, s);
      same_side = std::max<double>(same_side, std::fabs(c.feed_left ? y.left : y.right));
      other_side = std::max<double>(other_side, std::fabs(c.feed_left ? y.right : y.left));
    }
    EXPECT_GT(same_side, 0.5);
    EXPECT_LT(other_side, 1e-6 * same_side);
  }
}

TEST(ChorusUnit, WithoutSwingTheTapSitsAtTheBaseDelayAndToneOff) {
  // An impulse comes back as one sample at the base delay; the tone filter at 20 kHz and
  // above is bypassed, below it spreads the impulse.
  const float sr = 48000.0f;
  struct Case {
    float tone;
    bool bypassed;
  };
  const Case cases[] = {{20000.0f, true}, {30000.0f, true}, {19999.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tone " << c.tone);
    ChorusUnit unit(sr);
    FxSettings s = chorus_settings(1);
    s.chorus_depth = 0.0f;
    s.chorus_delay = 10.0f;  // 480 samples
    s.chorus_tone = c.tone;
    // Past the 10 ms input ramp first.
    for (int n = 0; n < 1000; ++n) unit.process({0.0f, 0.0f}, s);
    std::vector<float> out;
    for (int n = 0; n < 1000; ++n) {
      const float x = n == 0 ? 1.0f : 0.0f;
      out.push_back(unit.process({x, x}, s).left);
    }
    if (c.bypassed) {
      for (int n = 0; n < 1000; ++n) EXPECT_EQ(out[n], n == 480 ? 1.0f : 0.0f) << n;
    } else {
      EXPECT_LT(out[480], 0.999f);
      EXPECT_GT(out[481], 0.0f);
    }
  }
}

TEST(ChorusUnit, ToneFilterFollowsTheOnePoleResponse) {
  const float sr = 48000.0f;
  for (const double f : {200.0, 2000.0, 8000.0}) {
    SCOPED_TRACE(testing::Message() << f << " Hz");
    ChorusUnit unit(sr);
    FxSettings s = chorus_settings(1);
    s.chorus_depth = 0.0f;
    s.chorus_tone = 2000.0f;
    std::vector<float> out;
    for (int n = 0; n < 24000; ++n) {
      const auto x = static_cast<float>(std::sin(2.0 * std::numbers::pi * f * n / sr));
      const float y = unit.process({x, x}, s).left;
      if (n >= 4000) out.push_back(y);
    }
    const double measured = test::tone_amplitude(std::span<const float>(out), f, sr);
    EXPECT_NEAR(test::to_db(measured),
                test::to_db(one_pole_response(2000.0f, static_cast<float>(f), sr)), 0.05);
  }
}

// Frequency of each period (between upward zero crossings) of a sine-like signal.
std::vector<double> period_frequencies(std::span<const float> x, double sample_rate) {
  std::vector<double> out;
  double last = -1.0;
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
      const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
      if (last >= 0.0) out.push_back(sample_rate / (t - last));
      last = t;
    }
  }
  return out;
}

TEST(ChorusUnit, DelaySwingsAroundTheBaseDelayByTheDepth) {
  // The tap's delay D + W sin(2 pi r t) shifts a sine's frequency by up to
  // f0 * 2 pi r W / sr; the depth is kept below D - 1 samples.
  const float sr = 48000.0f;
  const double f0 = 1000.0;
  const double rate = 2.0;
  struct Case {
    float delay_ms;
    float depth_ms;
    double swing_samples;
  };
  const Case cases[] = {
      {12.0f, 3.0f, 144.0}, {7.0f, 1.0f, 48.0}, {2.0f, 5.0f, 95.0},  // limited to D - 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.delay_ms << " ms +- " << c.depth_ms << " ms");
    ChorusUnit unit(sr);
    FxSettings s = chorus_settings(1);
    s.chorus_rate = static_cast<float>(rate);
    s.chorus_delay = c.delay_ms;
    s.chorus_depth = c.depth_ms;
    std::vector<float> out;
    for (int n = 0; n < 48000; ++n) {
      const auto x = static_cast<float>(std::sin(2.0 * std::numbers::pi * f0 * n / sr));
      out.push_back(unit.process({x, x}, s).left);
    }
    const auto freqs = period_frequencies(std::span<const float>(out).subspan(4800), sr);
    const auto [lo, hi] = std::minmax_element(freqs.begin(), freqs.end());
    const double deviation = f0 * 2.0 * std::numbers::pi * rate * c.swing_samples / sr;
    EXPECT_NEAR(*hi - f0, deviation, 0.005 * deviation);
    EXPECT_NEAR(f0 - *lo, deviation, 0.005 * deviation);
  }
}

TEST(ChorusUnit, DriftOnlyUsesTheHeadroomTheSwingLeaves) {
  // With the swing at its limit (D - 1 samples) no drift is left; with room to spare the
  // drift moves the taps.
  struct Case {
    float delay_ms;
    float depth_ms;
    bool drifts;
  };
  const Case cases[] = {{5.0f, 5.0f, false}, {5.0f, 20.0f, false}, {12.0f, 2.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.delay_ms << " ms +- " << c.depth_ms << " ms");
    FxSettings still = chorus_settings(3);
    still.chorus_delay = c.delay_ms;
    still.chorus_depth = c.depth_ms;
    FxSettings drifting = still;
    drifting.chorus_drift = 1.0f;
    ChorusUnit a(48000.0f);
    ChorusUnit b(48000.0f);
    const auto out_a = render(a, still, 48000);
    const auto out_b = render(b, drifting, 48000);
    EXPECT_EQ(std::equal(out_a.begin(), out_a.end(), out_b.begin()), !c.drifts);
  }
}

TEST(ChorusUnit, VoiceCountChangeCrossfadesOverTenMilliseconds) {
  // Units held at 2 and at 4 voices bracket the one that switches from 2 to 4: in between
  // it must sit at the linear crossfade position, reaching 4 voices after 480 samples.
  const float sr = 48000.0f;
  ChorusUnit two(sr);
  ChorusUnit four(sr);
  ChorusUnit switching(sr);
  const FxSettings s2 = chorus_settings(2);
  const FxSettings s4 = chorus_settings(4);
  Noise noise;
  const int change = 2000;
  for (int n = 0; n < change + 600; ++n) {
    const StereoSample in{noise.next(), noise.next()};
    const StereoSample a = two.process(in, s2);
    const StereoSample b = four.process(in, s4);
    const StereoSample c = switching.process(in, n < change ? s2 : s4);
    if (n < change) {
      ASSERT_EQ(c, a) << n;
      continue;
    }
    const double position = std::min((n - change + 1) / 480.0, 1.0);
    EXPECT_NEAR(c.left, a.left + (b.left - a.left) * position, 1e-5) << n;
    EXPECT_NEAR(c.right, a.right + (b.right - a.right) * position, 1e-5) << n;
    if (n - change + 1 >= 480) {
      ASSERT_EQ(c, b) << n;
    }
  }
}

TEST(ChorusVoiceSpread, PositionsRunFromMinusToPlusSpread) {
  struct Case {
    std::uint8_t voices;
    unsigned index;
    float spread;
    float position;
  };
  const Case cases[] = {
      {3, 0, 1.0f, -1.0f}, {3, 1, 1.0f, 0.0f}, {3, 2, 1.0f, 1.0f}, {4, 1, 0.6f, -0.2f},
      {2, 1, 0.5f, 0.5f},  {1, 0, 1.0f, 0.0f}, {0, 3, 1.0f, 0.0f}, {1, 2, 0.7f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.voices} << " voices, index " << c.index);
    EXPECT_NEAR(chorus_voice_spread(c.voices, c.index, c.spread), c.position, 1e-6f);
  }
}

TEST(ChorusVoicePan, EveryVoiceCarriesTheSameEqualPowerShare) {
  for (std::uint8_t n = 1; n <= 4; ++n) {
    for (const float spread : {0.0f, 0.5f, 1.0f}) {
      SCOPED_TRACE(testing::Message() << int{n} << " voices, spread " << spread);
      const ChorusPanGains gains = chorus_voice_pan(n, spread);
      for (unsigned k = 0; k < 4; ++k) {
        const float power = gains[k].left * gains[k].left + gains[k].right * gains[k].right;
        EXPECT_NEAR(power, k < n ? 2.0f / n : 0.0f, 1e-6f) << k;
      }
    }
  }
}

TEST(ChorusUnit, ParameterSweepsAndResetsStayFiniteWithoutSubnormalsOrAllocation) {
  const float sr = 44100.0f;
  ChorusUnit unit(sr);
  const float nan = std::nanf("");
  const float inf = INFINITY;
  const float rates[] = {0.5f, 10.0f, nan, -3.0f, inf, 0.0f};
  const float depths[] = {2.0f, 50.0f, nan, -4.0f, 0.0f, inf};
  const float delays[] = {10.0f, 0.0f, 100.0f, nan, -5.0f, 40.0f, inf};
  const float tones[] = {20000.0f, 500.0f, 5.0f, nan, 1e9f, -inf};
  const float others[] = {0.0f, 1.0f, 0.5f, nan, -2.0f, inf};
  Noise noise;
  const test_support::AllocationCounter allocations;
  for (int n = 0; n < 6 * 44100; ++n) {
    if (n % 70001 == 70000) unit.reset();  // as the chain does when the slot restarts
    FxSettings s = chorus_settings(static_cast<std::uint8_t>((n / 2100) % 6));
    s.chorus_rate = rates[(n / 5000) % 6];
    s.chorus_depth = depths[(n / 4300) % 6];
    s.chorus_delay = delays[(n / 3900) % 7];
    s.chorus_tone = tones[(n / 6100) % 6];
    s.chorus_spread = others[(n / 3300) % 6];
    s.chorus_phase = others[(n / 2900) % 6] * 180.0f;
    s.chorus_drift = others[(n / 7100) % 6];
    s.chorus_shape = static_cast<std::uint8_t>((n / 1000) % 3);
    s.chorus_mix = 0.5f;
    const float x = (n / 20000) % 2 == 0 ? noise.next() : 0.0f;
    const StereoSample y = unit.process({x, x}, s);
    ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right)) << n;
    ASSERT_TRUE(y.left == 0.0f || std::isnormal(y.left)) << n;
    ASSERT_TRUE(y.right == 0.0f || std::isnormal(y.right)) << n;
  }
  EXPECT_EQ(allocations.count(), 0u);
}

// Under the host's flush-to-zero mode a one-pole state whose step underflows stops decaying
// short of zero; the tail must still end in exact zeros.
TEST(ChorusUnit, TailEndsInExactZerosUnderFlushToZero) {
  const float sr = 48000.0f;
  const float tones[] = {300.0f, 1000.0f, 6000.0f, 19000.0f};
  const test::FlushToZeroMode mode;
  for (const float tone : tones) {
    SCOPED_TRACE(tone);
    ChorusUnit unit(sr);
    FxSettings s = chorus_settings(3);
    s.chorus_tone = tone;
    s.chorus_drift = 0.5f;
    render(unit, s, 4800);
    std::size_t last_sound = 0;
    for (std::size_t n = 0; n < 96000; ++n) {
      const StereoSample y = unit.process({0.0f, 0.0f}, s);
      if (y.left != 0.0f || y.right != 0.0f) last_sound = n;
    }
    EXPECT_LT(last_sound, 48000u);
  }
}

TEST(ChorusUnit, TapSettingsMovedMidwayActAsIfSetFromTheStart) {
  // Delay, depth and phase only place the taps: once moved, the unit sounds exactly like one
  // that had the new value all along.
  const test::SettingMove moves[] = {
      {"delay", &FxSettings::chorus_delay, 12.0f, 20.0f},
      {"depth", &FxSettings::chorus_depth, 2.0f, 6.0f},
      {"phase", &FxSettings::chorus_phase, 90.0f, 30.0f},
  };
  const std::size_t moved_at = 4800;
  Noise noise;
  std::vector<StereoSample> in(2 * moved_at);
  for (StereoSample& x : in) x = {noise.next(), noise.next()};
  for (const test::SettingMove& move : moves) {
    SCOPED_TRACE(move.name);
    EXPECT_EQ(test::difference_after_move<ChorusUnit>(48000.0f, chorus_settings(4), move, in,
                                                      moved_at, moved_at),
              0.0);
  }
}

TEST(ChorusUnit, RateMovedToZeroHoldsTheTaps) {
  // With the LFO halted the taps stay put, so a periodic input comes out periodic.
  FxSettings s = chorus_settings(4);
  s.chorus_rate = 3.0f;
  s.chorus_depth = 6.0f;
  // The taps reach back at most delay + depth = 18 ms (864 samples) into the line.
  const test::PeriodicOutput out = test::periodic_output_around_stop<ChorusUnit>(
      48000.0f, s, &FxSettings::chorus_rate, 0.5f, 2000, 4800 + 900);
  EXPECT_EQ(out.held, 0.0);
  EXPECT_GT(out.running, 1e-3);
}

TEST(ChorusUnit, EveryVoiceSweepsByTheSineOfItsOwnPhase) {
  // A plain model of four sine-swept taps (voice k at LFO phase + k * phase / 360) must
  // match the unit sample for sample, however fast the LFO turns.
  struct Case {
    float rate;
    float phase;
  };
  // Past a turn between voices (500 degrees) each voice takes the sine of its own phase.
  const Case cases[] = {{0.8f, 90.0f}, {9.0f, 37.0f}, {3.3f, 180.0f}, {2.0f, 500.0f}};
  const float sr = 48000.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.phase << " degrees");
    FxSettings s = chorus_settings(4);
    s.chorus_rate = c.rate;
    s.chorus_phase = c.phase;
    s.chorus_depth = 8.0f;
    ChorusUnit unit(sr);
    DelayLine lines[2] = {DelayLine(2164), DelayLine(2164)};
    const ChorusPanGains gains = chorus_voice_pan(4, s.chorus_spread);
    const float delay = sr * s.chorus_delay / 1000.0f;
    const float depth = sr * s.chorus_depth / 1000.0f;
    const double step = c.phase / 360.0f;
    double lfo = 0.0;
    Noise noise;
    for (int n = 0; n < 96000; ++n) {
      // Silence while the unit's input ramp runs, so that the model needs none.
      const StereoSample in = n < 2000 ? StereoSample{} : StereoSample{noise.next(), noise.next()};
      const StereoSample y = unit.process(in, s);
      lines[0].write(in.left);
      lines[1].write(in.right);
      lfo += static_cast<double>(c.rate) / sr;
      lfo -= std::floor(lfo);
      StereoSample wet{};
      for (unsigned k = 0; k < 4; ++k) {
        const double phase = k * step + lfo;
        const auto sine = static_cast<float>(std::sin(2.0 * std::numbers::pi * phase));
        const float tap = lines[k % 2].read_cubic(sine * depth + delay);
        wet.left += tap * gains[k].left;
        wet.right += tap * gains[k].right;
      }
      const StereoSample expected{in.left + (wet.left - in.left) * s.chorus_mix,
                                  in.right + (wet.right - in.right) * s.chorus_mix};
      ASSERT_EQ(y, expected) << n;
    }
  }
}

// Settings of sample n for RunsMatchSingleSteps: `base`, or with every field moving at a rate
// of its own (voice count and spread too, so that some runs cannot stand), some not finite.
FxSettings run_case_settings(const FxSettings& base, bool moving, bool non_finite, std::size_t n) {
  FxSettings s = base;
  if (moving) {
    s.chorus_rate = 0.2f + static_cast<float>(n / 1900 % 5) * 2.3f;
    s.chorus_depth = static_cast<float>(n / 1300 % 4) * 4.0f;
    s.chorus_delay = 1.0f + static_cast<float>(n / 1700 % 5) * 6.0f;
    s.chorus_phase = static_cast<float>(n / 1100 % 4) * 75.0f;
    s.chorus_shape = static_cast<std::uint8_t>(n / 2300 % 2);
    s.chorus_drift = static_cast<float>(n / 2900 % 3) * 0.5f;
    s.chorus_tone =
        n / 3100 % 2 == 0 ? 20000.0f : 400.0f + static_cast<float>(n / 700 % 5) * 1500.0f;
    s.chorus_mix = static_cast<float>(n / 900 % 5) * 0.25f;
    s.chorus_spread = static_cast<float>(n / 2700 % 3) * 0.5f;
    s.chorus_voices = static_cast<std::uint8_t>(n / 3700 % 6);
  }
  if (non_finite) {
    const float nan = std::nanf("");
    const float inf = INFINITY;
    const float odd[] = {nan, inf, -inf};
    const float x = odd[n / 500 % 3];
    switch (n / 1500 % 9) {
      case 0:
        s.chorus_rate = x;
        break;
      case 1:
        s.chorus_depth = x;
        break;
      case 2:
        s.chorus_delay = x;
        break;
      case 3:
        s.chorus_phase = x;
        break;
      case 4:
        s.chorus_spread = x;
        break;
      case 5:
        s.chorus_drift = x;
        break;
      case 6:
        s.chorus_tone = x;
        break;
      case 7:
        s.chorus_mix = x;
        break;
      default:
        break;
    }
  }
  return s;
}

TEST(ChorusUnit, RunsMatchSingleSteps) {
  // Runs of the lengths in the pattern, repeated, against `process` sample by sample; both
  // units are reset together now and then, as the chain does when the slot restarts.
  struct Case {
    const char* name;
    float rate;
    FxSettings base;
    bool moving;
    bool non_finite;
    bool shared;
    std::vector<std::size_t> runs;
  };
  FxSettings one_voice = chorus_settings(1);
  one_voice.chorus_tone = 3000.0f;
  one_voice.chorus_drift = 0.7f;
  FxSettings triangle = chorus_settings(3);
  triangle.chorus_shape = to_byte(LfoShape::Triangle);
  triangle.chorus_mix = 0.5f;
  FxSettings short_line = chorus_settings(2);
  short_line.chorus_delay = 25.0f;
  short_line.chorus_depth = 15.0f;
  short_line.chorus_drift = 1.0f;
  const Case cases[] = {
      {"settled, four voices", 48000.0f, chorus_settings(4), false, false, true, {32}},
      {"settled, one voice with tone and drift", 44100.0f, one_voice, false, false, false, {32, 7}},
      {"settled, three voices on a triangle", 48000.0f, triangle, false, false, false, {5, 32, 1}},
      {"moving settings", 48000.0f, chorus_settings(4), true, false, false, {1, 5, 31, 32}},
      {"moving settings, shared", 48000.0f, chorus_settings(4), true, false, true, {25}},
      {"short line at a low rate", 2000.0f, short_line, true, false, false, {32, 7}},
      {"non-finite settings", 44100.0f, chorus_settings(4), true, true, true, {32, 3}},
  };
  const auto noise = test::noise(24000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<StereoSample> in;
    std::vector<FxSettings> settings;
    for (std::size_t n = 0; n < noise.size(); ++n) {
      in.push_back({noise[n], n % 5000 < 4000 ? -noise[n] : 0.0f});
      settings.push_back(run_case_settings(c.base, c.moving, c.non_finite, n));
    }
    // Every sample's own settings, or those of the first of its piece of 50 samples, as the
    // engine shares standing settings.
    std::vector<const FxSettings*> refs;
    for (std::size_t n = 0; n < settings.size(); ++n) {
      refs.push_back(&settings[c.shared ? n / 50 * 50 : n]);
    }
    ChorusUnit steps(c.rate);
    ChorusUnit runs(c.rate);
    std::vector<StereoSample> got(in.size());
    std::vector<std::size_t> resets;
    for (std::size_t n = 0, piece = 0; n < in.size(); n += c.runs[piece++ % c.runs.size()]) {
      if (piece % 200 == 199) {
        runs.reset();
        resets.push_back(n);
      }
      const std::size_t count = std::min(c.runs[piece % c.runs.size()], in.size() - n);
      runs.process_run(std::span(in).subspan(n, count), std::span(refs).subspan(n, count),
                       std::span(got).subspan(n, count));
    }
    for (std::size_t n = 0; n < in.size(); ++n) {
      if (std::find(resets.begin(), resets.end(), n) != resets.end()) steps.reset();
      const StereoSample want = steps.process(in[n], *refs[n]);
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

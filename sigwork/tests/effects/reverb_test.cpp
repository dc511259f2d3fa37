#include "sigwork/effects/reverb.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "support/allocation_counter.hpp"

namespace sigwork {
namespace {

FxSettings reverb_settings(ReverbType type) {
  FxSettings s;
  s.reverb_type = to_byte(type);
  s.reverb_size = 0.0f;
  s.reverb_damp = 0.4f;
  s.reverb_width = 1.0f;
  s.reverb_mix = 1.0f;
  return s;
}

struct ReverbNoise {
  std::uint32_t state = 0x6b8b4567;
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) * 0x1p-31f - 1.0f;
  }
};

// Impulse (left 1, right 0.5) at sample 0 into a fresh unit with the given pre-delay.
std::vector<StereoSample> impulse_response(float sample_rate, float predelay, const FxSettings& s,
                                           std::size_t length) {
  ReverbUnit unit(sample_rate);
  unit.set_predelay(predelay);
  std::vector<StereoSample> out;
  for (std::size_t n = 0; n < length; ++n) {
    out.push_back(unit.process(n == 0 ? StereoSample{1.0f, 0.5f} : StereoSample{}, s));
  }
  return out;
}

TEST(ReverbUnit, PreDelayIsWholeSamplesUpToAQuarterSecond) {
  struct Case {
    float sample_rate;
    float seconds;
    std::uint32_t samples;
  };
  const Case cases[] = {
      {48000.0f, 0.0104167f, 500}, {48000.0f, 0.3f, 12000},   {44100.0f, 0.25f, 11025},
      {44100.0f, 0.0000113f, 0},   {44100.0f, 0.0000114f, 1}, {48000.0f, -0.5f, 0},
      {1000.0f, 0.25f, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sample_rate << " Hz, " << c.seconds << " s");
    ReverbUnit unit(c.sample_rate);
    unit.set_predelay(c.seconds);
    EXPECT_EQ(unit.predelay_samples(), c.samples);
    // The Room engine does not move by itself: the delayed response is the plain one
    // shifted by exactly the pre-delay.
    const FxSettings s = reverb_settings(ReverbType::Room);
    const std::size_t length = c.samples + 3000;
    const auto plain = impulse_response(c.sample_rate, 0.0f, s, length);
    const auto delayed = impulse_response(c.sample_rate, c.seconds, s, length);
    for (std::size_t n = 0; n < c.samples; ++n) ASSERT_EQ(delayed[n], StereoSample{}) << n;
    for (std::size_t n = c.samples; n < length; ++n) {
      ASSERT_EQ(delayed[n], plain[n - c.samples]) << n;
    }
  }
}

TEST(ReverbUnit, PreDelayChangeCrossfadesTheReadPositionsOver20Ms) {
  // Moving the pre-delay from 0 to P samples at sample k fades the read from the old to the
  // new position over 960 samples (20 ms at 48 kHz). An impulse sent at 0 is read again
  // at P with the fade's weight at that moment, (P - k + 1) / 960, and the Room engine,
  // which does not move by itself, adds that much of its plain response shifted by P. A
  // change during a fade waits for its end (sample k + 960).
  const float sr = 48000.0f;
  const FxSettings s = reverb_settings(ReverbType::Room);
  struct Change {
    std::size_t at;
    std::size_t predelay;
  };
  struct Echo {
    std::size_t delay;
    double weight;
  };
  struct Case {
    std::vector<Change> changes;
    std::vector<Echo> echoes;
  };
  const Case cases[] = {
      {{{100, 580}}, {{580, 481.0 / 960.0}}},
      {{{1000, 1000}}, {{1000, 1.0 / 960.0}}},
      {{{50, 1500}}, {{1500, 1.0}}},
      {{{100, 580}, {300, 2000}}, {{580, 481.0 / 960.0}, {2000, 941.0 / 960.0}}},
  };
  const auto plain = impulse_response(sr, 0.0f, s, 6000);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first change at " << c.changes[0].at);
    ReverbUnit unit(sr);
    unit.set_predelay(0.0f);
    for (std::size_t n = 0; n < plain.size(); ++n) {
      for (const Change& change : c.changes) {
        if (n == change.at) unit.set_predelay(static_cast<float>(change.predelay) / sr);
      }
      const StereoSample y = unit.process(n == 0 ? StereoSample{1.0f, 0.5f} : StereoSample{}, s);
      StereoSample expected = plain[n];
      // The fade's position sums 1/960 steps in single precision, so it may end one sample
      // late: each echo's weight is allowed one step of slack.
      double slack = 1e-6;
      for (const Echo& echo : c.echoes) {
        if (n < echo.delay) continue;
        const StereoSample e = plain[n - echo.delay];
        expected.left += static_cast<float>(echo.weight) * e.left;
        expected.right += static_cast<float>(echo.weight) * e.right;
        slack += (std::fabs(e.left) + std::fabs(e.right)) / 960.0;
      }
      ASSERT_NEAR(y.left, expected.left, slack) << n;
      ASSERT_NEAR(y.right, expected.right, slack) << n;
    }
  }
}

TEST(ReverbUnit, NonFinitePreDelayKeepsTheLastOne) {
  ReverbUnit unit(48000.0f);
  unit.set_predelay(0.01f);
  unit.set_predelay(std::nanf(""));
  unit.set_predelay(INFINITY);
  EXPECT_EQ(unit.predelay_samples(), 480u);
}

TEST(ReverbUnit, WidthZeroIsMonoAtOnePointTwoTimesTheMid) {
  // The Hall keeps its sides apart, so a left-heavy impulse gives a wide wet pair at full
  // width; at width 0 both sides carry 1.2 times its mid.
  FxSettings wide = reverb_settings(ReverbType::Hall);
  FxSettings mono = wide;
  mono.reverb_width = 0.0f;
  const auto w = impulse_response(48000.0f, 0.0f, wide, 20000);
  const auto m = impulse_response(48000.0f, 0.0f, mono, 20000);
  double side = 0.0;
  for (std::size_t n = 0; n < w.size(); ++n) {
    ASSERT_EQ(m[n].left, m[n].right) << n;
    ASSERT_NEAR(m[n].left, 1.2f * (w[n].left + w[n].right) * 0.5f, 1e-6f) << n;
    side = std::max<double>(side, std::fabs(w[n].left - w[n].right));
  }
  EXPECT_GT(side, 1e-3);
}

TEST(ReverbUnit, ARoomThatCameToRestAnswersANewSoundLikeAFreshUnit) {
  // A unit whose tail died gives exact silence and keeps no trace of it: the next sound
  // comes back bit for bit as from a unit that never sounded, pre-delay or not.
  struct Case {
    float sample_rate;
    float predelay;
  };
  const Case cases[] = {{48000.0f, 0.0f}, {48000.0f, 0.01f}, {44100.0f, 0.25f}};
  const FxSettings s = reverb_settings(ReverbType::Room);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.predelay);
    ReverbUnit rested(c.sample_rate);
    rested.set_predelay(c.predelay);
    ReverbNoise noise;
    for (int n = 0; n < 2000; ++n) rested.process({noise.next(), noise.next()}, s);
    const auto rest = static_cast<std::size_t>(30.0f * c.sample_rate);
    for (std::size_t n = 0; n < rest; ++n) {
      const StereoSample out = rested.process({}, s);
      if (n + 1 == rest) {
        ASSERT_EQ(out.left, 0.0f);
        ASSERT_EQ(out.right, 0.0f);
      }
    }
    ReverbUnit fresh(c.sample_rate);
    fresh.set_predelay(c.predelay);
    ReverbNoise burst;
    for (std::size_t n = 0; n < static_cast<std::size_t>(c.sample_rate); ++n) {
      const StereoSample in = n < 500 ? StereoSample{burst.next(), burst.next()} : StereoSample{};
      const StereoSample a = rested.process(in, s);
      const StereoSample b = fresh.process(in, s);
      ASSERT_EQ(std::bit_cast<std::uint32_t>(a.left), std::bit_cast<std::uint32_t>(b.left)) << n;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(a.right), std::bit_cast<std::uint32_t>(b.right)) << n;
    }
  }
}

TEST(ReverbUnit, MixZeroReturnsTheDryInputExactly) {
  for (const ReverbType type : {ReverbType::Room, ReverbType::Hall, ReverbType::Plate}) {
    SCOPED_TRACE(enum_name(type));
    ReverbUnit unit(44100.0f);
    FxSettings s = reverb_settings(type);
    ReverbNoise noise;
    for (int n = 0; n < 20000; ++n) {
      // Full mix first, so the engines ring while the mix is 0.
      s.reverb_mix = n < 5000 ? 1.0f : 0.0f;
      const StereoSample in{noise.next(), noise.next() * 0.25f};
      const StereoSample out = unit.process(in, s);
      if (n >= 5000) {
        ASSERT_EQ(out, in) << n;
      }
    }
  }
}

TEST(ReverbUnit, TypeChangeCrossfadesAndTheOldEngineStopsAfterItsTail) {
  const float sr = 48000.0f;
  const auto fade = static_cast<std::size_t>(0.02f * sr);
  const auto silence_limit = static_cast<std::size_t>(0.1f * sr);
  ReverbUnit unit(sr);
  FxSettings s = reverb_settings(ReverbType::Room);
  const std::size_t change = 2400;
  std::size_t last_audible = 0;
  std::size_t stopped_at = 0;
  for (std::size_t n = 0; n < 4 * 48000 && stopped_at == 0; ++n) {
    if (n == change) s.reverb_type = to_byte(ReverbType::Hall);
    const StereoSample y = unit.process(n == 0 ? StereoSample{1.0f, 1.0f} : StereoSample{}, s);
    if (n == 0) {
      EXPECT_FALSE(unit.engine_running(ReverbType::Hall));
      EXPECT_FALSE(unit.engine_running(ReverbType::Plate));
    }
    if (n >= change && n < change + fade + 10) {
      const float expected = std::min(static_cast<float>(n - change + 1) / fade, 1.0f);
      EXPECT_NEAR(unit.type_weight(ReverbType::Hall), expected, 1e-4f) << n;
      EXPECT_NEAR(unit.type_weight(ReverbType::Room), 1.0f - expected, 1e-4f) << n;
    }
    // The Hall starts from silence and hears nothing after the impulse: what sounds is the
    // Room's tail.
    if (std::fabs(y.left) + std::fabs(y.right) >= 1e-5f) last_audible = n;
    if (n > change && !unit.engine_running(ReverbType::Room)) stopped_at = n;
  }
  EXPECT_GT(last_audible, change + fade + silence_limit);
  EXPECT_NEAR(static_cast<double>(stopped_at), static_cast<double>(last_audible + silence_limit),
              1.0);
  EXPECT_TRUE(unit.engine_running(ReverbType::Hall));

  // Back to the Room, which had stopped: it starts from silence.
  s.reverb_type = to_byte(ReverbType::Room);
  for (int n = 0; n < 4800; ++n) ASSERT_EQ(unit.process({}, s), StereoSample{}) << n;
}

TEST(ReverbUnit, QuickSwitchBackKeepsTheRunningTail) {
  const float sr = 48000.0f;
  FxSettings s = reverb_settings(ReverbType::Room);
  const auto plain = impulse_response(sr, 0.0f, s, 12000);
  ReverbUnit unit(sr);
  std::vector<StereoSample> switched;
  for (std::size_t n = 0; n < 12000; ++n) {
    s.reverb_type = to_byte(n >= 3000 && n < 6000 ? ReverbType::Hall : ReverbType::Room);
    switched.push_back(unit.process(n == 0 ? StereoSample{1.0f, 0.5f} : StereoSample{}, s));
  }
  // The impulse had passed before the switch, so the Room's tail is untouched throughout.
  for (std::size_t n = 0; n < 12000; ++n) ASSERT_EQ(switched[n], plain[n]) << n;
  // The Hall heard only silence: 0.1 s after its fade-out ended it was switched off.
  EXPECT_FALSE(unit.engine_running(ReverbType::Hall));
}

TEST(ReverbUnit, SizeGlidesOverFiftyMillisecondsInStepsOf32Samples) {
  const float sr = 48000.0f;
  ReverbUnit unit(sr);
  FxSettings s = reverb_settings(ReverbType::Plate);
  unit.process({}, s);
  s.reverb_size = 1.0f;
  float applied = unit.applied_size();
  int pushes = 0;
  // Counting the first sample, every 32nd one may push the smoothed size.
  for (int n = 2; n <= 2401; ++n) {
    unit.process({}, s);
    if (unit.applied_size() != applied) {
      EXPECT_EQ(n % 32, 0) << n;
      EXPECT_EQ(unit.applied_size(), unit.smoothed_size());
      applied = unit.applied_size();
      ++pushes;
    }
  }
  EXPECT_NEAR(unit.smoothed_size(), 1.0f - std::exp(-1.0f), 2e-3f);
  EXPECT_EQ(pushes, 2400 / 32);
}

TEST(ReverbUnit, ResetSilencesEveryEngine) {
  ReverbUnit unit(44100.0f);
  FxSettings s = reverb_settings(ReverbType::Room);
  ReverbNoise noise;
  for (int n = 0; n < 9000; ++n) {
    s.reverb_type = static_cast<std::uint8_t>(n / 3000);
    unit.process({noise.next(), noise.next()}, s);
  }
  unit.reset();
  for (int n = 0; n < 9000; ++n) {
    s.reverb_type = static_cast<std::uint8_t>(n / 3000);
    ASSERT_EQ(unit.process({}, s), StereoSample{}) << n;
  }
}

TEST(ReverbUnit, OutputDoesNotDependOnTheBlockSize) {
  // The chain hands the pre-delay in once per block; any block size gives the same audio.
  const float sr = 44100.0f;
  std::vector<std::vector<StereoSample>> renders;
  for (const std::size_t block : {1u, 37u, 512u}) {
    ReverbUnit unit(sr);
    FxSettings s = reverb_settings(ReverbType::Hall);
    ReverbNoise noise;
    std::vector<StereoSample> out;
    for (std::size_t n = 0; n < 12000; ++n) {
      if (n % block == 0) unit.set_predelay(0.02f);
      s.reverb_type = static_cast<std::uint8_t>((n / 4000) % 3);
      s.reverb_size = static_cast<float>(n) / 12000.0f;
      out.push_back(unit.process({noise.next(), noise.next()}, s));
    }
    renders.push_back(out);
  }
  EXPECT_EQ(renders[0], renders[1]);
  EXPECT_EQ(renders[0], renders[2]);
}

TEST(ReverbUnit, ParameterSweepsAndResetsStayFiniteWithoutSubnormalsOrAllocation) {
  const float sr = 44100.0f;
  ReverbUnit unit(sr);
  const float nan = std::nanf("");
  const float inf = INFINITY;
  const float values[] = {0.0f, 1.0f, 0.5f, nan, -3.0f, inf, 7.0f, 0.25f};
  const float predelays[] = {0.0f, 0.1f, nan, -1.0f, 9.0f, inf, 0.25f};
  ReverbNoise noise;
  const test_support::AllocationCounter allocations;
  for (int n = 0; n < 6 * 44100; ++n) {
    if (n % 70001 == 70000) unit.reset();  // as the chain does when the slot restarts
    if (n % 256 == 0) unit.set_predelay(predelays[(n / 7000) % 7]);
    FxSettings s = reverb_settings(ReverbType::Room);
    s.reverb_type = static_cast<std::uint8_t>((n / 11000) % 5);
    s.reverb_size = values[(n / 5000) % 8];
    s.reverb_damp = values[(n / 3700) % 8];
    s.reverb_width = values[(n / 2900) % 8];
    s.reverb_mix = 0.5f;
    const float x = (n / 30000) % 2 == 0 ? noise.next() : 0.0f;
    const StereoSample y = unit.process({x, n % 10007 == 0 ? nan : x}, s);
    if (n % 10007 == 0) continue;  // the dry path carries the NaN input itself
    ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right)) << n;
    ASSERT_TRUE(y.left == 0.0f || std::isnormal(y.left)) << n;
    ASSERT_TRUE(y.right == 0.0f || std::isnormal(y.right)) << n;
  }
  EXPECT_EQ(allocations.count(), 0u);
}

TEST(ReverbUnit, RunGivesWhatSingleSamplesGive) {
  // A run must give every sample bit for bit as process() does and leave the same state. The
  // Hall is selected most of the time (its size moving, so its coefficients change inside
  // runs), with a crossfade to the Plate and back, a silent stretch and a reset (the silence
  // skip), a pre-delay set between runs; at 8 kHz the input allpasses are shorter than 32.
  struct Case {
    const char* name;
    float rate;
    std::vector<std::size_t> pattern;  // run lengths (1: a process() call), repeated
  };
  const Case cases[] = {
      {"runs of 1, 5, 31, 32 at 48 kHz", 48000.0f, {1, 5, 31, 32}},
      {"full runs at 44.1 kHz", 44100.0f, {32}},
      {"runs of 7, 32 and 3 at 8 kHz", 8000.0f, {7, 32, 3}},
  };
  constexpr std::size_t k_length = 16000;
  constexpr std::size_t k_reset_at = 13005;
  std::vector<StereoSample> in;
  std::vector<FxSettings> settings;
  ReverbNoise noise;
  for (std::size_t n = 0; n < k_length; ++n) {
    const bool silent = n >= 11000 && n < 13100;
    const float left = noise.next();
    const float right = noise.next();
    in.push_back(silent ? StereoSample{} : StereoSample{left, right});
    FxSettings s = reverb_settings(n >= 4000 && n < 4700 ? ReverbType::Plate : ReverbType::Hall);
    s.reverb_size = 0.3f + 0.4f * static_cast<float>(n / 1500 % 2);
    s.reverb_damp = 0.2f + 0.1f * static_cast<float>(n / 2300 % 3);
    s.reverb_width = static_cast<float>(n % 500) / 499.0f;
    s.reverb_mix = 0.3f + 0.6f * static_cast<float>(n % 300) / 299.0f;
    settings.push_back(s);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReverbUnit single(c.rate);
    ReverbUnit runs(c.rate);
    std::size_t n = 0;
    bool reset_done = false;
    for (std::size_t piece = 0; n < k_length; ++piece) {
      if (!reset_done && n >= k_reset_at) {
        single.reset();
        runs.reset();
        reset_done = true;
      }
      const float predelay = n < 2500 ? 0.0f : 0.004f;
      single.set_predelay(predelay);
      runs.set_predelay(predelay);
      const std::size_t length = std::min(c.pattern[piece % c.pattern.size()], k_length - n);
      std::array<const FxSettings*, ReverbUnit::k_max_run> refs{};
      for (std::size_t i = 0; i < length; ++i) refs[i] = &settings[n + i];
      std::array<StereoSample, ReverbUnit::k_max_run> got{};
      runs.process_run(std::span(in).subspan(n, length), std::span(refs).first(length),
                       std::span(got).first(length));
      for (std::size_t i = 0; i < length; ++i, ++n) {
        const StereoSample want = single.process(in[n], settings[n]);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(got[i]), std::bit_cast<std::uint64_t>(want))
            << "sample " << n;
      }
    }
  }
}

}  // namespace
}  // namespace sigwork

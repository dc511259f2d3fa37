/*
 * Pins down a rotary speaker effect through its public calls alone: rotor motion is derived from
 * the angles it reports, and its sound from rendered tones and noise. Most tests start from one
 * settings helper and change a field or two. A unit keeps its rotor speeds and delay lines between
 * samples, so tests that need turning rotors first drive the same unit for some seconds and
 * measure afterwards. Comparisons of two sounds render each through its own fresh unit instead.
 * The last test ties the block call to the single-sample call, bit for bit.
 */
#include "sigwork/effects/rotary.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <span>
#include <vector>

#include "moved_settings.hpp"
#include "signal_probe.hpp"
#include "support/allocation_counter.hpp"
#include "support/tone_measure.hpp"

namespace sigwork {
namespace {

// Codes for the speed setting. The sweep test also sends 3 and 4, which have no name here.
constexpr std::uint8_t k_stop = 0;
constexpr std::uint8_t k_slow = 1;
constexpr std::uint8_t k_fast = 2;

// Fully wet, so a measured level is the rotor sound without dry signal. Balance keeps the default
// of FxSettings, which the balance test uses as its reference.
FxSettings rotary(std::uint8_t speed, bool brake = false) {
  FxSettings s;
  s.rotary_speed = speed;
  s.rotary_brake = brake;
  s.rotary_distance = 0.6f;
  s.rotary_spread = 120.0f;
  s.rotary_mix = 1.0f;
  return s;
}

// Angle change of one step, unwrapped, in turns.
double turned(double before, double after) {
  // Angles wrap after a full turn: from 0.9996 to 0.0004 the raw difference is -0.9992, and adding
  // 1 gives the true step of 0.0008. This holds while a real step is under half a turn; at 6.7
  // turns/s and 8 kHz it is about 0.0008. The sign survives, so backward rotation reads as
  // negative.
  double d = after - before;
  if (d < -0.5) d += 1.0;
  if (d > 0.5) d -= 1.0;
  return d;
}

// Signed turns per second. The drum turns against the horn, so its targets are negative.
struct Speeds {
  double horn = 0.0;
  double drum = 0.0;
};

// Runs `seconds` of silence and returns the rotor speeds of every sample (turns/s at the
// unit's working rate).
std::vector<Speeds> run(RotaryUnit& unit, const FxSettings& s, double seconds, float rate,
                        float working_rate) {
  // The unit keeps its state after the call, so consecutive runs on one unit continue the same
  // motion. The angles have to be read before process(), which advances them.
  std::vector<Speeds> speeds;
  const auto count = static_cast<std::size_t>(seconds * rate);
  for (std::size_t n = 0; n < count; ++n) {
    const double horn = unit.horn_angle();
    const double drum = unit.drum_angle();
    unit.process({0.0f, 0.0f}, s);
    speeds.push_back({turned(horn, unit.horn_angle()) * working_rate,
                      turned(drum, unit.drum_angle()) * working_rate});
  }
  return speeds;
}

TEST(RotaryUnit, RotorsSettleAtTheirTargetSpeeds) {
  struct Case {
    std::uint8_t speed;
    float rate;
    double horn;
    double drum;
  };
  const Case cases[] = {
      {k_slow, 8000.0f, 0.7333333333333333, -0.7},
      {k_fast, 8000.0f, 6.7, -6.2},
      {k_stop, 8000.0f, 0.0, 0.0},
      // below 8 kHz every coefficient is made for 8 kHz
      {k_fast, 1000.0f, 6.7, -6.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << int(c.speed) << " at " << c.rate);
    RotaryUnit unit(c.rate);
    // Below 8 kHz the rotors advance per sample as if at 8 kHz, so the run is stretched to the
    // same sample count: at 1 kHz it lasts 480 s, again 480000 samples. The speeds are scaled by
    // 8000 for the same reason.
    const auto speeds = run(unit, rotary(c.speed), 60.0 * 8000.0 / c.rate, c.rate, 8000.0f);
    EXPECT_NEAR(speeds.back().horn, c.horn, 1e-6);
    EXPECT_NEAR(speeds.back().drum, c.drum, 1e-6);
  }
}

// Seconds until the speed has covered 95 % of its change from the first sample's start.
double time_to_95(const std::vector<Speeds>& speeds, bool horn, double start, double target,
                  float rate) {
  // Entry n is the speed during sample n, reached after n + 1 samples, hence the n + 1 below. From
  // 0 to 6.7 the threshold is a change of 6.365. A speed that does not get there yields -1, which
  // fails the caller's check.
  for (std::size_t n = 0; n < speeds.size(); ++n) {
    const double v = horn ? speeds[n].horn : speeds[n].drum;
    if (std::fabs(v - start) >= 0.95 * std::fabs(target - start)) {
      return static_cast<double>(n + 1) / rate;
    }
  }
  return -1.0;
}

TEST(RotaryUnit, SpeedChangesGlideWithTheirTimes) {
  struct Case {
    const char* name;
    std::uint8_t before;
    std::uint8_t after;
    bool brake;
    double horn_target;
    double drum_target;
    double horn_seconds;
    double drum_seconds;
  };
  // Braking takes a quarter of the slow-down times: 2.4 / 4 = 0.6 s for the horn and 5.5 / 4 =
  // 1.375 s for the drum.
  const Case cases[] = {
      {"spin-up", k_stop, k_fast, false, 6.7, -6.2, 1.8, 7.0},
      {"slow-down", k_fast, k_slow, false, 0.7333333333333333, -0.7, 2.4, 5.5},
      {"brake", k_fast, k_fast, true, 0.0, 0.0, 0.6, 1.375},
  };
  const float rate = 8000.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RotaryUnit unit(rate);
    const auto before = run(unit, rotary(c.before), 4.0, rate, rate);
    const auto after = run(unit, rotary(c.after, c.brake), 12.0, rate, rate);
    // Progress counts from the speed actually reached, not from the nominal one: the drum needs 7
    // s for 95 % of its spin-up, so after 4 s at Fast it is still short of -6.2. The tolerance of
    // 1 ms is 8 samples.
    EXPECT_NEAR(time_to_95(after, true, before.back().horn, c.horn_target, rate), c.horn_seconds,
                0.001);
    EXPECT_NEAR(time_to_95(after, false, before.back().drum, c.drum_target, rate), c.drum_seconds,
                0.001);
  }
}

TEST(RotaryUnit, BrakeStopsTheRotorsExactly) {
  RotaryUnit unit(8000.0f);
  run(unit, rotary(k_fast), 10.0, 8000.0f, 8000.0f);
  const auto braking = run(unit, rotary(k_fast, true), 6.0, 8000.0f, 8000.0f);
  // Exact comparison works because an angle that stands still subtracts to exactly 0.
  EXPECT_EQ(braking.back().horn, 0.0);
  EXPECT_EQ(braking.back().drum, 0.0);
  // once below 0.01 turns per second the speed is exactly 0
  for (const Speeds& v : braking) {
    // The bound sits just under 0.01 because the speed is recovered from angle differences, which
    // carry rounding.
    ASSERT_TRUE(v.horn == 0.0 || std::fabs(v.horn) >= 0.0099);
  }
}

TEST(RotaryUnit, HornRotationModulatesTheSound) {
  // At Fast the horn's level at a microphone repeats 6.7 times a second.
  const float rate = 16000.0f;
  RotaryUnit unit(rate);
  // Lets the horn settle first; while it still sped up, the envelope would have no constant
  // period.
  run(unit, rotary(k_fast), 12.0, rate, rate);
  const auto in = test::sine(3000.0, rate, 16000);
  std::vector<double> env;
  double sum = 0.0;
  for (std::size_t n = 0; n < in.size(); ++n) {
    const float y = unit.process({in[n], in[n]}, rotary(k_fast)).left;
    sum += static_cast<double>(y) * y;
    // One envelope value per 16 samples, which is 1 ms and three whole cycles of the 3 kHz tone,
    // so the tone's own phase does not ripple the energy. The 16000 samples give 1000 values.
    if (n % 16 == 15) {
      env.push_back(sum);
      sum = 0.0;
    }
  }
  const double period_blocks = rate / 6.7 / 16.0;
  // The first envelope minimum after half a period, by lag correlation.
  double best = -2.0;
  double best_lag = 0.0;
  // One turn is 16000 / 6.7 / 16 = 149.25 blocks. Starting at 50 skips the short lags, where an
  // envelope resembles itself anyway, and stopping before 250 excludes the second repeat near 298.
  // The highest index read is 599 + 249 = 848.
  for (std::size_t lag = 50; lag < 250; ++lag) {
    double ab = 0.0, aa = 0.0, bb = 0.0, ma = 0.0, mb = 0.0;
    const std::size_t count = 600;
    for (std::size_t i = 0; i < count; ++i) {
      ma += env[i];
      mb += env[i + lag];
    }
    ma /= count;
    mb /= count;
    for (std::size_t i = 0; i < count; ++i) {
      ab += (env[i] - ma) * (env[i + lag] - mb);
      aa += (env[i] - ma) * (env[i] - ma);
      bb += (env[i + lag] - mb) * (env[i + lag] - mb);
    }
    // Normalised to -1..1, so the starting value of -2 loses to the first valid lag. A flat
    // envelope gives 0 / 0, and the NaN fails the comparison, leaving best at -2 and the test
    // failing.
    const double c = ab / std::sqrt(aa * bb);
    if (c > best) {
      best = c;
      best_lag = static_cast<double>(lag);
    }
  }
  EXPECT_GT(best, 0.9);
  EXPECT_NEAR(best_lag / period_blocks, 1.0, 0.02);
}

// Each call builds its own unit, so two renders differ only through their settings, not through
// leftover rotor or filter state.
std::vector<StereoSample> render_rotary(const std::vector<float>& in, const FxSettings& s,
                                        float rate) {
  RotaryUnit unit(rate);
  std::vector<StereoSample> out;
  for (float x : in) out.push_back(unit.process({x, x}, s));
  return out;
}

TEST(RotaryUnit, ZeroSpreadPutsBothMicrophonesOnOnePoint) {
  const auto in = test::noise(20000);
  FxSettings s = rotary(k_fast);
  s.rotary_spread = 0.0f;
  for (const StereoSample& y : render_rotary(in, s, 44100.0f)) ASSERT_EQ(y.left, y.right);
  // The counter-check: with the microphones apart the sides must differ, otherwise the equality
  // above would prove nothing.
  s.rotary_spread = 120.0f;
  double difference = 0.0;
  for (const StereoSample& y : render_rotary(in, s, 44100.0f))
    difference += std::fabs(y.left - y.right);
  EXPECT_GT(difference, 10.0);
}

TEST(RotaryUnit, BalanceMovesHornAgainstDrumAndLeavesTheBass) {
  struct Case {
    double freq;  // 4 kHz: horn band; 25 Hz: bass band
    float balance;
    double expected_db;
    double tolerance_db;  // the gentle band split lets a little of the drum band through
  };
  const Case cases[] = {
      {4000.0, 1.0f, 6.0, 0.1}, {4000.0, 0.5f, 3.0, 0.1}, {4000.0, -1.0f, -6.0, 0.5},
      {25.0, 1.0f, 0.0, 0.15},  {25.0, -1.0f, 0.0, 0.15},
  };
  const float rate = 44100.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.freq << " Hz balance " << c.balance);
    const auto in = test::sine(c.freq, rate, 44100);
    // Standing rotors keep the tone's level steady, so the RMS ratio shows the balance gain alone.
    FxSettings s = rotary(k_stop);
    const auto centred = render_rotary(in, s, rate);
    s.rotary_balance = c.balance;
    const auto moved = render_rotary(in, s, rate);
    std::vector<float> a;
    std::vector<float> b;
    // Only the second half second is measured, after the filters' onset has passed. Dividing by
    // the centred render cancels the unit's own gain at that frequency.
    for (std::size_t n = 22050; n < in.size(); ++n) {
      a.push_back(centred[n].left);
      b.push_back(moved[n].left);
    }
    EXPECT_NEAR(test::to_db(test::rms(b) / test::rms(a)), c.expected_db, c.tolerance_db);
  }
}

TEST(RotaryUnit, ResetSilencesTheLinesAndKeepsTheRotorsTurning) {
  RotaryUnit unit(44100.0f);
  for (float x : test::noise(44100)) unit.process({x, x}, rotary(k_fast));
  // Read ahead of reset(), so the check at the end spans both the reset and the one sample after
  // it.
  const double before = unit.horn_angle();
  unit.reset();
  const StereoSample y = unit.process({0.0f, 0.0f}, rotary(k_fast));
  EXPECT_EQ(y.left, 0.0f);
  EXPECT_EQ(y.right, 0.0f);
  EXPECT_GT(turned(before, unit.horn_angle()), 0.0);
}

TEST(RotaryUnit, SweptAndNonFiniteSettingsStayClean) {
  const auto in = test::noise(40000, 1.0f);
  RotaryUnit unit(44100.0f);
  FxSettings s = rotary(k_fast);
  // These point into s itself, so s has to be changed field by field in the loop and outlive it.
  float* fields[] = {&s.rotary_distance, &s.rotary_spread, &s.rotary_balance, &s.rotary_mix};
  // Created after the input and the unit, whose buffers are set up beforehand; the loop itself
  // must not allocate.
  const test_support::AllocationCounter allocations;
  std::size_t v = 0;
  for (std::size_t n = 0; n < in.size(); ++n) {
    if (n % 79 == 0) {
      for (float* f : fields) *f = test::k_sweep_values[v++ % std::size(test::k_sweep_values)];
      // v has grown by four since the last change, so the codes run 4, 3, 2, 1, 0, and the brake
      // is on at each seventh change.
      s.rotary_speed = static_cast<std::uint8_t>(v % 5);
      s.rotary_brake = v % 7 == 0;
    }
    // The last 10000 samples are silent, so the decaying tail is checked too while the settings
    // keep jumping.
    const float x = n < 30000 ? in[n] : 0.0f;
    const StereoSample y = unit.process({x, -x}, s);
    ASSERT_TRUE(test::all_clean(std::span(&y.left, 1))) << n << " " << y.left;
    ASSERT_TRUE(test::all_clean(std::span(&y.right, 1))) << n << " " << y.right;
  }
  EXPECT_EQ(allocations.count(), 0u);
}

TEST(RotaryUnit, MicrophonesMovedMidwaySoundAsIfPlacedThereFromTheStart) {
  // The microphone places set the travel delays and directivity only: after a move the unit
  // follows one that had them all along, as soon as the short directivity low passes forget.
  const test::SettingMove moves[] = {
      {"distance", &FxSettings::rotary_distance, 0.6f, 1.5f},
      {"spread", &FxSettings::rotary_spread, 120.0f, 30.0f},
  };
  std::vector<StereoSample> in;
  for (float x : test::noise(12000)) in.push_back({x, x});
  // The comparison starts 2000 samples after the move, about 45 ms at 44.1 kHz, which is the time
  // the low passes get to forget.
  const std::size_t moved_at = 4000;
  for (const test::SettingMove& move : moves) {
    SCOPED_TRACE(move.name);
    EXPECT_LT(test::difference_after_move<RotaryUnit>(44100.0f, rotary(k_fast), move, in, moved_at,
                                                      moved_at + 2000),
              1e-6);
  }
}

TEST(RotaryUnit, RunGivesWhatSingleSamplesGive) {
  // A run must give every sample bit for bit as process() does and leave the same state, so
  // that runs and single samples can follow each other in any order. The settings move
  // within runs: speeds (so the rotors glide), brake, microphones, balance and mix.
  struct Case {
    const char* name;
    float rate;
    std::vector<std::size_t> pattern;  // run lengths (1: a process() call), repeated
  };
  const Case cases[] = {
      {"runs of 1, 5, 31, 32 at 44.1 kHz", 44100.0f, {1, 5, 31, 32}},
      {"full runs at 48 kHz", 48000.0f, {32}},
      {"runs of 7 and 32 at 8 kHz", 8000.0f, {7, 32, 3}},
      // every run length modulo four: the aims run four samples at a time
      {"runs of 2, 6 and 30 at 96 kHz", 96000.0f, {2, 6, 30, 4}},
  };
  const auto left = test::noise(9000, 0.8f, 3);
  const auto right = test::noise(9000, 0.8f, 11);
  std::vector<FxSettings> settings;
  for (std::size_t n = 0; n < left.size(); ++n) {
    // Each setting changes on its own period, and these are not multiples of the run lengths, so
    // changes fall inside runs. The brake holds from sample 5800 to 8699 and is released at Fast,
    // so the rotors also spin up again.
    FxSettings s = rotary(static_cast<std::uint8_t>(n / 1700 % 3), n / 2900 % 3 == 2);
    s.rotary_distance = 0.5f + (n / 130 % 9) * 0.15f;
    s.rotary_spread = (n / 170 % 7) * 30.0f;
    s.rotary_balance = (n / 110 % 5) * 0.5f - 1.0f;
    s.rotary_mix = (n % 300) / 299.0f;
    settings.push_back(s);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RotaryUnit single(c.rate);
    RotaryUnit runs(c.rate);
    std::size_t n = 0;
    for (std::size_t piece = 0; n < left.size(); ++piece) {
      // The last piece is cut to what remains: with full runs of 32, 281 of them cover 8992
      // samples and the final one has 8.
      const std::size_t length = std::min(c.pattern[piece % c.pattern.size()], left.size() - n);
      std::array<StereoSample, RotaryUnit::k_max_run> in{};
      std::array<const FxSettings*, RotaryUnit::k_max_run> refs{};
      for (std::size_t i = 0; i < length; ++i) {
        in[i] = {left[n + i], right[n + i]};
        // Pointers into settings stay valid because the vector no longer grows here.
        refs[i] = &settings[n + i];
      }
      std::array<StereoSample, RotaryUnit::k_max_run> got{};
      runs.process_run(std::span(in).first(length), std::span(refs).first(length),
                       std::span(got).first(length));
      for (std::size_t i = 0; i < length; ++i, ++n) {
        const StereoSample want = single.process(in[i], settings[n]);
        // Comparing the bits checks both channels at once and, unlike a float comparison, tells
        // -0.0 from 0.0.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(got[i]), std::bit_cast<std::uint64_t>(want))
            << "sample " << n;
      }
    }
    // Equal output alone could hide a drift in rotor position, so the angles are compared exactly
    // as well.
    EXPECT_EQ(runs.horn_angle(), single.horn_angle());
    EXPECT_EQ(runs.drum_angle(), single.drum_angle());
  }
}

}  // namespace
}  // namespace sigwork

#include "sigwork/effects/delay.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "support/allocation_counter.hpp"
#include "support/flush_to_zero_mode.hpp"
#include "support/tone_measure.hpp"

namespace sigwork {
namespace {

constexpr float k_max_time = 2.5f;

FxSettings delay_settings(DelayType type, float time, float feedback) {
  FxSettings s;
  s.delay_type = to_byte(type);
  s.delay_time = time;
  s.delay_feedback = feedback;
  s.delay_mix = 1.0f;
  s.delay_low_cut = 20.0f;
  s.delay_high_cut = 20000.0f;
  return s;
}

struct Render {
  std::vector<float> left;
  std::vector<float> right;
};

// An impulse of 1 on both channels at sample 0, then silence.
Render impulse_response(DelayUnit& unit, const FxSettings& s, std::size_t length) {
  Render out;
  for (std::size_t n = 0; n < length; ++n) {
    const float x = n == 0 ? 1.0f : 0.0f;
    const StereoSample y = unit.process({x, x}, s);
    out.left.push_back(y.left);
    out.right.push_back(y.right);
  }
  return out;
}

// Sum of the samples within +-6 of `centre`: an interpolated impulse keeps its sum.
double echo_sum(const std::vector<float>& x, double centre) {
  const auto c = static_cast<std::ptrdiff_t>(std::lround(centre));
  double sum = 0.0;
  for (std::ptrdiff_t i = c - 6; i <= c + 6; ++i) {
    if (i >= 0 && i < static_cast<std::ptrdiff_t>(x.size())) sum += x[static_cast<std::size_t>(i)];
  }
  return sum;
}

std::size_t peak_index(const std::vector<float>& x, std::size_t from, std::size_t to) {
  std::size_t best = from;
  for (std::size_t i = from; i < to && i < x.size(); ++i) {
    if (std::fabs(x[i]) > std::fabs(x[best])) best = i;
  }
  return best;
}

TEST(DelayUnit, EchoesLandAtTheDelayTimeAndEachRepeatIsFeedbackQuieter) {
  struct Case {
    float sample_rate;
    float time;
    float feedback;
  };
  const Case cases[] = {
      {44100.0f, 0.25f, 0.5f},
      {48000.0f, 0.1234567f, 0.8f},
      {96000.0f, 0.0105f, 0.3f},
      {48000.0f, 0.0f, 0.5f},  // 0 s is used as 1 ms
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sample_rate << " Hz, " << c.time << " s");
    DelayUnit unit(c.sample_rate, k_max_time);
    const FxSettings s = delay_settings(DelayType::Digital, c.time, c.feedback);
    const double period = std::max(c.time, 0.001f) * c.sample_rate;
    const Render r = impulse_response(unit, s, static_cast<std::size_t>(period * 4.5));
    // Nothing before the first echo but the dry impulse, which the full mix removes.
    for (std::size_t n = 0; n + 2 < static_cast<std::size_t>(period); ++n)
      ASSERT_EQ(r.left[n], 0.0f);
    double previous = 0.0;
    for (int k = 1; k <= 4; ++k) {
      const double centre = period * k;
      const std::size_t peak = peak_index(r.left, static_cast<std::size_t>(centre - 6),
                                          static_cast<std::size_t>(centre + 7));
      EXPECT_NEAR(static_cast<double>(peak), centre, 1.0) << "echo " << k;
      const double sum = echo_sum(r.left, centre);
      EXPECT_NEAR(sum, std::pow(c.feedback, k - 1), 1e-3) << "echo " << k;
      if (k > 1) {
        EXPECT_NEAR(sum / previous, c.feedback, 2e-3) << "echo " << k;
      }
      previous = sum;
      EXPECT_NEAR(echo_sum(r.right, centre), sum, 1e-6);
    }
  }
}

TEST(DelayUnit, PingPongEchoesAlternateStartingOnTheLeft) {
  const float sr = 48000.0f;
  DelayUnit unit(sr, k_max_time);
  const FxSettings s = delay_settings(DelayType::PingPong, 0.1f, 0.6f);
  const Render r = impulse_response(unit, s, 25000);
  const double period = 0.1 * sr;
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(testing::Message() << "echo " << k);
    const bool on_left = k % 2 == 1;
    const double expected = std::pow(0.6, k - 1);
    EXPECT_NEAR(echo_sum(on_left ? r.left : r.right, period * k), expected, 1e-3);
    EXPECT_EQ(echo_sum(on_left ? r.right : r.left, period * k), 0.0);
  }
}

// Upward zero crossings per second of a sine-like signal over [from, to).
double zero_crossing_rate(std::span<const float> x, double sample_rate) {
  double first = -1.0;
  double last = -1.0;
  int crossings = 0;
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
      const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
      if (first < 0.0) {
        first = t;
      } else {
        ++crossings;
      }
      last = t;
    }
  }
  return crossings / (last - first) * sample_rate;
}

TEST(DelayUnit, TimeGlidesAtHalfASecondPerSecondAndBendsThePitch) {
  const float sr = 48000.0f;
  DelayUnit unit(sr, k_max_time);
  FxSettings s = delay_settings(DelayType::Digital, 0.3f, 0.0f);
  const double f = 1000.0;
  std::vector<float> out;
  const auto total = static_cast<std::size_t>(2.0 * sr);
  const auto change = static_cast<std::size_t>(0.5 * sr);
  for (std::size_t n = 0; n < total; ++n) {
    if (n == change) s.delay_time = 0.6f;
    const auto x = static_cast<float>(std::sin(2.0 * std::numbers::pi * f * n / sr));
    out.push_back(unit.process({x, x}, s).left);
    if (n == change + static_cast<std::size_t>(0.3 * sr)) {
      EXPECT_NEAR(unit.time(), 0.45f, 1e-3f);
    }
    if (n == change + static_cast<std::size_t>(0.6 * sr) + 2) {
      EXPECT_FLOAT_EQ(unit.time(), 0.6f);
    }
  }
  // While the read position falls behind at half a second per second, the echo plays at
  // half speed: one octave down. Before and after, the echo keeps the input's pitch.
  const std::span<const float> all(out);
  EXPECT_NEAR(zero_crossing_rate(all.subspan(change + 4800, 19200), sr), f * 0.5, 1.0);
  EXPECT_NEAR(zero_crossing_rate(all.subspan(15000, 9000), sr), f, 0.5);
  EXPECT_NEAR(zero_crossing_rate(all.subspan(change + 36000, 19200), sr), f, 0.5);
}

TEST(DelayUnit, BbdEchoFollowsTheGlidingTimeBothSides) {
  // Each new time moves the bucket-brigade read position too: the echo of a tone well
  // below the voice's band limit drops an octave while the time glides, on both channels.
  const float sr = 48000.0f;
  DelayUnit unit(sr, k_max_time);
  FxSettings s = delay_settings(DelayType::Bbd, 0.3f, 0.0f);
  const double f = 300.0;
  std::vector<float> left;
  std::vector<float> right;
  const auto total = static_cast<std::size_t>(2.0 * sr);
  const auto change = static_cast<std::size_t>(0.5 * sr);
  for (std::size_t n = 0; n < total; ++n) {
    if (n == change) s.delay_time = 0.6f;
    const auto x = static_cast<float>(std::sin(2.0 * std::numbers::pi * f * n / sr));
    const StereoSample y = unit.process({x, x}, s);
    left.push_back(y.left);
    right.push_back(y.right);
  }
  for (const std::vector<float>& out : {left, right}) {
    const std::span<const float> all(out);
    EXPECT_NEAR(zero_crossing_rate(all.subspan(15000, 9000), sr), f, 0.5);
    EXPECT_NEAR(zero_crossing_rate(all.subspan(change + 4800, 19200), sr), f * 0.5, 1.0);
    EXPECT_NEAR(zero_crossing_rate(all.subspan(change + 36000, 19200), sr), f, 0.5);
  }
}

TEST(DelayUnit, CharactersCrossfadeOverTheirOwnTimes) {
  // A constant input of 2 shows each crossfade without the modulation getting in the way:
  // the tape saturation of what is written blends in with the tape amount, and the BBD
  // voices' DC blocker passes nothing, so the clean echo fades out with the BBD amount.
  const float input = 2.0f;
  const float saturated = std::tanh(1.2f * input) / 1.2f;
  struct Case {
    const char* name;
    DelayType type;
    float seconds;
    float (*amount)(float wet, float saturated);
  };
  const Case cases[] = {
      {"tape", DelayType::Tape, 0.2f,
       [](float wet, float sat) { return (2.0f - wet) / (2.0f - sat); }},
      {"bbd", DelayType::Bbd, 0.02f, [](float wet, float) { return 1.0f - wet / 2.0f; }},
  };
  const float sr = 48000.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DelayUnit unit(sr, k_max_time);
    FxSettings s = delay_settings(DelayType::Digital, 0.1f, 0.0f);
    const auto lag = static_cast<std::size_t>(0.1f * sr);
    const auto change = static_cast<std::size_t>(0.3f * sr);
    const auto ramp = static_cast<std::size_t>(c.seconds * sr);
    std::vector<float> amounts;
    for (std::size_t n = 0; n < change + 2 * ramp + lag; ++n) {
      if (n == change) s.delay_type = to_byte(c.type);
      const float wet = unit.process({input, input}, s).left;
      // The BBD amount acts on the output at once; the tape amount on what is written, so
      // it shows one delay time later.
      const std::size_t shown = c.type == DelayType::Tape ? change + lag : change;
      if (n >= shown) amounts.push_back(c.amount(wet, saturated));
    }
    for (const float fraction : {0.25f, 0.5f, 0.75f}) {
      const auto i = static_cast<std::size_t>(fraction * static_cast<float>(ramp));
      EXPECT_NEAR(amounts[i], fraction, 0.02f) << "at " << fraction;
    }
    // (The tape's read wanders up to 1.65 ms around the nominal time.)
    EXPECT_NEAR(amounts[ramp + 100], 1.0f, 0.005f);
    EXPECT_NEAR(amounts[2 * ramp - 1], 1.0f, 0.005f);
  }
}

// Largest deviation from f0 of the per-period frequency of a sine-like signal.
double largest_frequency_deviation(std::span<const float> x, double sample_rate, double f0) {
  double largest = 0.0;
  double last = -1.0;
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
      const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
      if (last >= 0.0) largest = std::max(largest, std::fabs(sample_rate / (t - last) - f0));
      last = t;
    }
  }
  return largest;
}

TEST(DelayUnit, TapeWowAndFlutterShrinkBelowThreePointThreeMilliseconds) {
  // Wow (0.6 Hz, 1.5 ms) and flutter (7 Hz, 0.15 ms) bend a sine's pitch by a few hertz at
  // full depth; at 1.65 ms the depth is half, and with it every pitch deviation.
  const float sr = 48000.0f;
  const double f0 = 1000.0;
  struct Case {
    float time;
    double depth;
  };
  const Case cases[] = {{0.01f, 1.0}, {0.0033f, 1.0}, {0.00165f, 0.5}};
  const double full = f0 * 2.0 * std::numbers::pi * (0.6 * 0.0015 + 7.0 * 0.00015);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.time << " s");
    DelayUnit unit(sr, k_max_time);
    const FxSettings s = delay_settings(DelayType::Tape, c.time, 0.0f);
    std::vector<float> out;
    for (int n = 0; n < 2 * 48000; ++n) {
      const auto x = static_cast<float>(0.3 * std::sin(2.0 * std::numbers::pi * f0 * n / sr));
      out.push_back(unit.process({x, x}, s).left);
    }
    const double deviation =
        largest_frequency_deviation(std::span<const float>(out).subspan(4800), sr, f0);
    // Wow and flutter peak together only now and then: within two seconds they come
    // close to the sum of their deviations.
    EXPECT_NEAR(deviation, c.depth * full, 0.03 * c.depth * full);
  }
}

TEST(DelayUnit, FeedbackUpToTheLimitStaysBounded) {
  const float sr = 44100.0f;
  const DelayType types[] = {DelayType::Digital, DelayType::PingPong, DelayType::Tape,
                             DelayType::Bbd};
  for (const DelayType type : types) {
    for (const float feedback : {0.95f, 7.0f}) {
      SCOPED_TRACE(testing::Message() << enum_name(type) << ", feedback " << feedback);
      DelayUnit unit(sr, k_max_time);
      FxSettings s = delay_settings(type, 0.005f, feedback);
      std::uint32_t noise = 22222;
      float peak = 0.0f;
      for (int n = 0; n < 3 * 44100; ++n) {
        noise = noise * 1664525u + 1013904223u;
        const float x = static_cast<float>(noise >> 8) * 0x1p-23f - 1.0f;
        const StereoSample y = unit.process({x, x}, s);
        ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right));
        peak = std::max({peak, std::fabs(y.left), std::fabs(y.right)});
      }
      // Echoes of a full-scale input add up to at most 1 / (1 - 0.95) = 20.
      EXPECT_LT(peak, 20.0f);
      EXPECT_GT(peak, 0.3f);
    }
  }
}

TEST(DelayUnit, FeedbackFiltersMatchTheLoopResponse) {
  const float sr = 48000.0f;
  const float low_cut = 300.0f;
  const float high_cut = 2500.0f;
  const DelayCutCoefficients coefficients = delay_cut_coefficients(low_cut, high_cut, sr);
  for (const double f : {60.0, 300.0, 1000.0, 2500.0, 8000.0}) {
    SCOPED_TRACE(testing::Message() << f << " Hz");
    DelayUnit unit(sr, k_max_time);
    FxSettings s = delay_settings(DelayType::Digital, 0.01f, 0.0f);
    s.delay_low_cut = low_cut;
    s.delay_high_cut = high_cut;
    std::vector<float> out;
    for (int n = 0; n < 24000; ++n) {
      const auto x = static_cast<float>(std::sin(2.0 * std::numbers::pi * f * n / sr));
      const float y = unit.process({x, x}, s).left;
      if (n >= 8000) out.push_back(y);
    }
    const double measured = test::tone_amplitude(std::span<const float>(out), f, sr);
    const double expected = delay_loop_response(coefficients, static_cast<float>(f), sr);
    EXPECT_NEAR(test::to_db(measured), test::to_db(expected), 0.05);
  }
}

TEST(DelayLoopResponse, TransparentCoefficientsPassEveryFrequency) {
  const DelayCutCoefficients open = delay_cut_coefficients(20.0f, 20000.0f, 48000.0f);
  EXPECT_EQ(open, (DelayCutCoefficients{1.0f, 0.0f}));
  for (const float f : {1.0f, 20.0f, 1000.0f, 20000.0f, 23999.0f}) {
    EXPECT_NEAR(delay_loop_response(open, f, 48000.0f), 1.0f, 1e-6f) << f;
  }
  EXPECT_EQ(delay_loop_response({0.0f, 0.0f}, 1000.0f, 48000.0f), 0.0f);
}

// Under the host's flush-to-zero mode a one-pole state whose step underflows stops decaying
// short of zero; the echoes of the clean lines must still end in exact zeros (the BBD keeps
// its clock noise and bleed).
TEST(DelayUnit, TailEndsInExactZerosUnderFlushToZero) {
  const float sr = 48000.0f;
  const struct Case {
    DelayType type;
    float low_cut;
    float high_cut;
  } cases[] = {
      {DelayType::Digital, 20.0f, 20000.0f},   {DelayType::Digital, 300.0f, 2000.0f},
      {DelayType::PingPong, 20.0f, 800.0f},    {DelayType::Tape, 100.0f, 5000.0f},
      {DelayType::PingPong, 300.0f, 20000.0f},
  };
  const test::FlushToZeroMode mode;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(c.type) << " " << c.low_cut << ".." << c.high_cut);
    DelayUnit unit(sr, k_max_time);
    FxSettings s = delay_settings(c.type, 0.05f, 0.4f);
    s.delay_low_cut = c.low_cut;
    s.delay_high_cut = c.high_cut;
    std::uint32_t noise = 0x2545f491;
    for (int n = 0; n < 4800; ++n) {
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      const float x = static_cast<float>(noise) * 0x1p-31f - 1.0f;
      unit.process({x, -x}, s);
    }
    std::size_t last_sound = 0;
    for (std::size_t n = 0; n < 6 * 48000; ++n) {
      const StereoSample y = unit.process({0.0f, 0.0f}, s);
      if (y.left != 0.0f || y.right != 0.0f) last_sound = n;
    }
    EXPECT_LT(last_sound, 5u * 48000u);
  }
}

// A held organ-like note: a 220 Hz pulse of quarter duty (with DC and most of its energy
// below 2 kHz), so that a 2 kHz low cut's low pass holds a large value when the note ends.
float pulse_note(std::size_t n, float sample_rate) {
  const double phase = std::fmod(220.0 * static_cast<double>(n) / sample_rate, 1.0);
  return phase < 0.25 ? 0.6f : -0.1f;
}

TEST(DelayUnit, LowCutTurnedOffLeavesNoOffsetOnceTheEchoesDie) {
  // A note echoes through a 2 kHz low cut, which then goes down to 20 Hz (off), in one step
  // or as a ramp under the note's second half. Ten seconds after the note the output is
  // silent, and a new note echoes as in a unit whose low cut was off all along.
  struct Case {
    DelayType type;
    bool ramp;
  };
  const Case cases[] = {
      {DelayType::Digital, false}, {DelayType::PingPong, false}, {DelayType::Tape, false},
      {DelayType::Bbd, false},     {DelayType::Digital, true},   {DelayType::Bbd, true},
  };
  const float sr = 44100.0f;
  const auto note = static_cast<std::size_t>(sr);
  const auto ramp_from = note / 2;
  const auto quiet_until = note + static_cast<std::size_t>(10.0f * sr);
  const auto measured = static_cast<std::size_t>(0.5f * sr);
  const auto second_note = static_cast<std::size_t>(0.1f * sr);
  const std::size_t total = quiet_until + measured + static_cast<std::size_t>(sr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << enum_name(c.type) << (c.ramp ? ", ramp" : ", step"));
    DelayUnit unit(sr, k_max_time);
    DelayUnit never_cut(sr, k_max_time);
    FxSettings s = delay_settings(c.type, 0.3f, 0.5f);
    const FxSettings open = s;
    double sum = 0.0;
    float largest_difference = 0.0f;
    for (std::size_t n = 0; n < total; ++n) {
      const std::size_t ramped = c.ramp ? std::clamp(n, ramp_from, note) - ramp_from : 0;
      const float down = c.ramp ? static_cast<float>(ramped) / static_cast<float>(note - ramp_from)
                                : (n < note ? 0.0f : 1.0f);
      s.delay_low_cut = 2000.0f + (20.0f - 2000.0f) * down;
      const bool sounding =
          n < note || (n >= quiet_until + measured && n < quiet_until + measured + second_note);
      const float x = sounding ? pulse_note(n, sr) : 0.0f;
      const StereoSample y = unit.process({x, x}, s);
      const StereoSample reference = never_cut.process({x, x}, open);
      if (n >= quiet_until && n < quiet_until + measured) {
        sum += static_cast<double>(y.left) + y.right;
      } else if (n >= quiet_until + measured) {
        largest_difference = std::max({largest_difference, std::fabs(y.left - reference.left),
                                       std::fabs(y.right - reference.right)});
      }
    }
    EXPECT_LT(std::fabs(sum / (2.0 * static_cast<double>(measured))), 1e-4);
    EXPECT_LT(largest_difference, 1e-4f);
  }
}

// FNV-1a over the bit patterns of the samples.
std::uint64_t bits_hash(std::span<const StereoSample> x) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const StereoSample& y : x) {
    for (const float v : {y.left, y.right}) {
      hash ^= std::bit_cast<std::uint32_t>(v);
      hash *= 0x100000001b3u;
    }
  }
  return hash;
}

TEST(DelayUnit, LowCutsAboveTheMinimumRenderAsPinned) {
  // A note and its echoes under a low cut that moves but never reaches 20 Hz, where the cut
  // stage is taken out: the renders' bits are pinned, so that nothing about the stage's way
  // out may move them.
  struct Case {
    DelayType type;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {DelayType::Digital, 0x1c72d197b5850fa1u},
      {DelayType::PingPong, 0x371a2c4f5ea9cdecu},
      {DelayType::Tape, 0xe864be126ca6a8e8u},
      {DelayType::Bbd, 0x004fb82d005a43deu},
  };
  const float sr = 48000.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(enum_name(c.type));
    DelayUnit unit(sr, k_max_time);
    FxSettings s = delay_settings(c.type, 0.05f, 0.7f);
    s.delay_high_cut = 6000.0f;
    s.delay_mix = 0.6f;
    std::vector<StereoSample> out;
    for (std::size_t n = 0; n < 24000; ++n) {
      // 2 kHz down to just above the minimum and up again, in steps.
      s.delay_low_cut = n < 8000 ? 2000.0f : n < 16000 ? 20.5f : 300.0f;
      const float x = n < 12000 ? pulse_note(n, sr) : 0.0f;
      out.push_back(unit.process({x, 0.5f * x}, s));
    }
    EXPECT_EQ(bits_hash(out), c.expected) << std::hex << bits_hash(out);
  }
}

TEST(DelayUnit, ResetForgetsOldEchoes) {
  DelayUnit unit(48000.0f, k_max_time);
  const FxSettings s = delay_settings(DelayType::Tape, 0.05f, 0.9f);
  for (int n = 0; n < 4800; ++n) unit.process({0.5f, -0.5f}, s);
  unit.reset();
  for (int n = 0; n < 48000; ++n) {
    const StereoSample y = unit.process({0.0f, 0.0f}, s);
    ASSERT_EQ(y.left, 0.0f) << n;
    ASSERT_EQ(y.right, 0.0f) << n;
  }
}

TEST(DelayUnit, ParameterSweepsAndResetsStayFiniteWithoutSubnormalsOrAllocation) {
  const float sr = 44100.0f;
  DelayUnit unit(sr, k_max_time);
  const float nan = std::nanf("");
  const float inf = INFINITY;
  const float times[] = {0.3f, 0.0f, 5.0f, nan, 0.0007f, 2.5f, -1.0f, inf};
  const float feedbacks[] = {0.5f, 0.95f, nan, -3.0f, 2.0f, inf};
  const float cuts[] = {20.0f, 5.0f, 500.0f, 30000.0f, nan, -inf, 1e9f};
  std::uint32_t noise = 1;
  const test_support::AllocationCounter allocations;
  for (int n = 0; n < 8 * 44100; ++n) {
    if (n % 70001 == 70000) unit.reset();  // as the chain does when the slot restarts
    FxSettings s = delay_settings(DelayType::Digital, 0.3f, 0.5f);
    s.delay_type = static_cast<std::uint8_t>((n / 3000) % 5);
    s.delay_time = times[(n / 7000) % 8];
    s.delay_feedback = feedbacks[(n / 5000) % 6];
    s.delay_low_cut = cuts[(n / 4000) % 7];
    s.delay_high_cut = cuts[(n / 6100) % 7];
    s.delay_mix = 0.5f;
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    const float x = (n / 20000) % 2 == 0 ? static_cast<float>(noise) * 0x1p-32f - 0.5f : 0.0f;
    const StereoSample y = unit.process({x, n % 9000 == 0 ? nan : x}, s);
    if (n % 9000 == 0) continue;  // the dry path carries the NaN input itself
    ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right)) << n;
    ASSERT_TRUE(y.left == 0.0f || std::isnormal(y.left)) << n;
    ASSERT_TRUE(y.right == 0.0f || std::isnormal(y.right)) << n;
  }
  EXPECT_EQ(allocations.count(), 0u);
}

TEST(DelayUnit, RunsMatchSingleSteps) {
  // Each case switches the settings at `change` (inside a run unless it falls on a run's
  // start) and runs in runs of `run` samples, the last one shorter; both units see the same
  // stereo noise with an impulse now and then.
  struct Case {
    const char* name;
    float rate;
    DelayType type;
    float time;
    float feedback;
    DelayType next_type;
    float next_time;
    float next_high_cut;
    std::size_t run;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {"settled BBD", 48000.0f, DelayType::Bbd, 0.3f, 0.35f, DelayType::Bbd, 0.3f, 20000.0f, 32},
      {"BBD, new high cut", 48000.0f, DelayType::Bbd, 0.3f, 0.9f, DelayType::Bbd, 0.3f, 3000.0f,
       32},
      {"shortest BBD", 48000.0f, DelayType::Bbd, 0.001f, 0.95f, DelayType::Bbd, 0.001f, 20000.0f,
       32},
      {"BBD shorter than a run", 8000.0f, DelayType::Bbd, 0.002f, 0.5f, DelayType::Bbd, 0.02f,
       20000.0f, 32},
      {"BBD gliding", 48000.0f, DelayType::Bbd, 0.2f, 0.5f, DelayType::Bbd, 0.15f, 20000.0f, 29},
      {"BBD time not finite", 44100.0f, DelayType::Bbd, 0.1f, 0.5f, DelayType::Bbd, nan, 20000.0f,
       32},
      {"BBD feedback not finite", 44100.0f, DelayType::Bbd, 0.1f, nan, DelayType::Bbd, 0.1f,
       20000.0f, 17},
      {"into BBD", 48000.0f, DelayType::Tape, 0.05f, 0.6f, DelayType::Bbd, 0.05f, 20000.0f, 32},
      {"out of BBD", 48000.0f, DelayType::Bbd, 0.05f, 0.6f, DelayType::PingPong, 0.05f, 20000.0f,
       32},
      {"digital, short runs", 96000.0f, DelayType::Digital, 0.01f, 0.5f, DelayType::Bbd, 0.01f,
       8000.0f, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DelayUnit steps(c.rate, k_max_time);
    DelayUnit runs(c.rate, k_max_time);
    const FxSettings first = [&] {
      FxSettings s = delay_settings(c.type, c.time, c.feedback);
      s.delay_mix = 0.7f;
      return s;
    }();
    const FxSettings second = [&] {
      FxSettings s = first;
      s.delay_type = to_byte(c.next_type);
      s.delay_time = c.next_time;
      s.delay_high_cut = c.next_high_cut;
      return s;
    }();
    const auto length = static_cast<std::size_t>(0.8f * c.rate);
    const std::size_t change = length / 2 + 3;
    std::vector<StereoSample> in(length);
    std::vector<const FxSettings*> settings(length);
    std::uint32_t noise = 7;
    for (std::size_t n = 0; n < length; ++n) {
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      const float x = static_cast<float>(noise) * 0x1p-32f - 0.5f;
      const float impulse = n % 10007 == 0 ? 1.0f : 0.0f;
      in[n] = {0.1f * x + impulse, 0.1f * (x * x - 0.25f)};
      settings[n] = n < change ? &first : &second;
    }
    std::vector<StereoSample> expected(length);
    for (std::size_t n = 0; n < length; ++n) expected[n] = steps.process(in[n], *settings[n]);
    std::vector<StereoSample> got(length);
    for (std::size_t n = 0; n < length; n += c.run) {
      const std::size_t count = std::min(c.run, length - n);
      runs.process_run(std::span(in).subspan(n, count), std::span(settings).subspan(n, count),
                       std::span(got).subspan(n, count));
    }
    for (std::size_t n = 0; n < length; ++n) {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(got[n].left),
                std::bit_cast<std::uint32_t>(expected[n].left))
          << n;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(got[n].right),
                std::bit_cast<std::uint32_t>(expected[n].right))
          << n;
    }
  }
}

}  // namespace
}  // namespace sigwork

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "effects/decay_measure.hpp"
#include "sigwork/effects/hall_reverb.hpp"
#include "sigwork/effects/plate_reverb.hpp"
#include "sigwork/effects/reverb.hpp"
#include "sigwork/effects/room_reverb.hpp"

namespace sigwork {
namespace {

TEST(RoomReverb, LineLengthsFollowTheTuningScaledFrom44100Hz) {
  const std::array<std::uint32_t, 16> combs{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617,
                                            1139, 1211, 1300, 1379, 1445, 1514, 1580, 1640};
  const std::array<std::uint32_t, 8> allpasses{556, 441, 341, 225, 579, 464, 364, 248};
  const RoomReverb at_44k(44100.0f);
  for (std::size_t i = 0; i < combs.size(); ++i) EXPECT_EQ(at_44k.comb_delay(i), combs[i]) << i;
  for (std::size_t i = 0; i < allpasses.size(); ++i) {
    EXPECT_EQ(at_44k.allpass_delay(i), allpasses[i]) << i;
  }
  const RoomReverb at_48k(48000.0f);
  EXPECT_EQ(at_48k.comb_delay(0), 1215u);
  EXPECT_EQ(at_48k.comb_delay(8), 1240u);  // round(1139 * 48000 / 44100) = round(1239.7)
  EXPECT_EQ(at_48k.allpass_delay(7), 270u);
  const RoomReverb at_1k(1000.0f);
  EXPECT_EQ(at_1k.allpass_delay(3), 5u);
}

TEST(RoomReverb, EngineAtRestAnswersAsAFreshOne) {
  // After its tail has died to exact zeros the engine holds nothing: a new sound (at any
  // later time) comes out bit for bit as from an engine that never sounded.
  struct Case {
    float sample_rate;
    float size;
    std::size_t rest;  // zeros after the tail has gone silent
  };
  const Case cases[] = {{48000.0f, 0.3f, 0}, {48000.0f, 0.9f, 1}, {44100.0f, 0.5f, 7919}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    RoomReverb used(c.sample_rate);
    RoomReverb fresh(c.sample_rate);
    used.update(c.size, 0.5f, c.sample_rate);
    fresh.update(c.size, 0.5f, c.sample_rate);
    std::size_t silent = 0;
    for (std::size_t n = 0; n < 60 * 48000 && silent < 48000; ++n) {
      const StereoSample y = used.process(n < 300 ? 0.8f : 0.0f);
      silent = y.left == 0.0f && y.right == 0.0f ? silent + 1 : 0;
    }
    ASSERT_EQ(silent, 48000u);
    for (std::size_t n = 0; n < c.rest; ++n) used.process(0.0f);
    for (std::size_t n = 0; n < 8000; ++n) {
      const float x = n < 500 ? std::sin(0.05f * static_cast<float>(n)) : 0.0f;
      const StereoSample a = used.process(x);
      const StereoSample b = fresh.process(x);
      ASSERT_EQ(a.left, b.left) << n;
      ASSERT_EQ(a.right, b.right) << n;
    }
  }
}

// One sample of either modulated engine: the Hall takes (x, -x), the Plate x.
template <typename Engine>
StereoSample engine_step(Engine& engine, float x) {
  if constexpr (std::is_same_v<Engine, HallReverb>) {
    return engine.process(x, -x);
  } else {
    return engine.process(x);
  }
}

// The Hall and the Plate at rest: after a tail has died to exact zeros, a new sound comes out
// bit for bit as from an engine that kept sounding for as long and was then cleared (its
// modulation oscillators, which run on through a clear, at the same phase).
template <typename Engine>
void expect_rest_answers_as_cleared(float sample_rate, float size, std::size_t rest) {
  Engine used(sample_rate);
  Engine cleared(sample_rate);
  used.update(size, 0.5f, sample_rate);
  cleared.update(size, 0.5f, sample_rate);
  std::size_t silent = 0;
  std::size_t steps = 0;
  for (; steps < 60 * 48000 && silent < 48000; ++steps) {
    const StereoSample y = engine_step(used, steps < 300 ? 0.8f : 0.0f);
    silent = y.left == 0.0f && y.right == 0.0f ? silent + 1 : 0;
  }
  ASSERT_EQ(silent, 48000u);
  for (std::size_t n = 0; n < rest; ++n) engine_step(used, 0.0f);
  for (std::size_t n = 0; n < steps + rest; ++n) {
    engine_step(cleared, std::sin(0.37f * static_cast<float>(n)) * 0.5f);
  }
  cleared.clear();
  for (std::size_t n = 0; n < 20000; ++n) {
    const float x = n < 500 ? std::sin(0.05f * static_cast<float>(n)) : 0.0f;
    const StereoSample a = engine_step(used, x);
    const StereoSample b = engine_step(cleared, x);
    ASSERT_EQ(a.left, b.left) << n;
    ASSERT_EQ(a.right, b.right) << n;
  }
}

TEST(ReverbEngines, HallAndPlateAtRestAnswerAsClearedOnes) {
  struct Case {
    ReverbType type;
    float sample_rate;
    float size;
    std::size_t rest;  // zeros after the tail has gone silent
  };
  const Case cases[] = {{ReverbType::Hall, 48000.0f, 0.0f, 0},
                        {ReverbType::Hall, 44100.0f, 0.2f, 7919},
                        {ReverbType::Plate, 48000.0f, 0.0f, 1},
                        {ReverbType::Plate, 96000.0f, 0.3f, 30011}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << enum_name(c.type) << " at " << c.sample_rate << " Hz, rest " << c.rest);
    if (c.type == ReverbType::Hall) {
      expect_rest_answers_as_cleared<HallReverb>(c.sample_rate, c.size, c.rest);
    } else {
      expect_rest_answers_as_cleared<PlateReverb>(c.sample_rate, c.size, c.rest);
    }
  }
}

TEST(HallReverb, NetworkLinesArePrimesScaledFrom44100Hz) {
  const HallReverb at_44k(44100.0f);
  const std::array<std::uint32_t, 8> tuning{1201, 1361, 1559, 1693, 1873, 2027, 2251, 2399};
  const std::array<std::uint32_t, 8> allpasses{210, 159, 562, 410, 233, 173, 541, 389};
  for (std::size_t k = 0; k < 8; ++k) {
    EXPECT_EQ(at_44k.line_delay(k), tuning[k]) << k;
    EXPECT_EQ(at_44k.allpass_delay(k), allpasses[k]) << k;
  }
  const HallReverb at_48k(48000.0f);
  const std::array<std::uint32_t, 8> primes{1307, 1481, 1697, 1847, 2039, 2207, 2459, 2617};
  for (std::size_t k = 0; k < 8; ++k) {
    EXPECT_EQ(at_48k.line_delay(k), primes[k]) << k;
    // Room for the 0.25 ms modulation (12 samples) and the interpolation.
    EXPECT_EQ(at_48k.line_length(k), primes[k] + 16u) << k;
  }
}

TEST(HallReverb, OneSidedInputReverberatesOnBothSides) {
  // Every line feeds every other through the mix, so the left input alone reaches the
  // right output too, and the other way round.
  for (const bool left : {true, false}) {
    SCOPED_TRACE(left ? "left in" : "right in");
    HallReverb hall(48000.0f);
    hall.update(0.5f, 0.5f, 48000.0f);
    double energy_left = 0.0;
    double energy_right = 0.0;
    for (int n = 0; n < 48000; ++n) {
      const float x = n == 0 ? 1.0f : 0.0f;
      const StereoSample y = left ? hall.process(x, 0.0f) : hall.process(0.0f, x);
      energy_left += static_cast<double>(y.left) * y.left;
      energy_right += static_cast<double>(y.right) * y.right;
    }
    EXPECT_GT(energy_left, 0.1);
    EXPECT_GT(energy_right, 0.1);
    EXPECT_NEAR(energy_left / energy_right, 1.0, 0.5);
  }
}

TEST(HallReverb, RunGivesWhatSingleSamplesGiveAsTheTailDiesOut) {
  // A run counts its quiet steps from its last sounding sample back: through a tail that dies
  // to exact zeros and on into the silence skip, runs must give every sample as process() does.
  struct Case {
    float sample_rate;
    std::size_t run;
  };
  const Case cases[] = {{11025.0f, 32}, {11025.0f, 7}, {16000.0f, 29}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sample_rate << " Hz, runs of " << c.run);
    HallReverb single(c.sample_rate);
    HallReverb runs(c.sample_rate);
    single.update(0.0f, 0.3f, c.sample_rate);
    runs.update(0.0f, 0.3f, c.sample_rate);
    const auto limit = static_cast<std::size_t>(40.0f * c.sample_rate);
    const std::size_t enough = 3 * runs.line_length(HallReverb::k_lines - 1);
    std::array<StereoSample, HallReverb::k_max_run> in{};
    std::array<StereoSample, HallReverb::k_max_run> got{};
    std::size_t zeros = 0;
    std::size_t n = 0;
    while (n < limit && zeros < enough) {
      for (std::size_t i = 0; i < c.run; ++i) {
        const float x = n + i < 64 ? 0.9f : 0.0f;
        in[i] = {x, -0.5f * x};
      }
      runs.process_run(std::span(in).first(c.run), got);
      for (std::size_t i = 0; i < c.run; ++i, ++n) {
        const StereoSample want = single.process(in[i].left, in[i].right);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(got[i]), std::bit_cast<std::uint64_t>(want))
            << "sample " << n;
        zeros = want.left == 0.0f && want.right == 0.0f ? zeros + 1 : 0;
      }
    }
    EXPECT_GE(zeros, enough) << "still ringing after " << n << " samples";
  }
}

TEST(PlateReverb, DelaysAreTheTuningScaledFrom29761Hz) {
  const PlateReverb at_tuning(29761.0f);
  const std::array<std::uint32_t, 4> diffusers{142, 107, 379, 277};
  const std::array<std::array<std::uint32_t, 4>, 2> tank{
      {{672, 4453, 1800, 3720}, {908, 4217, 2656, 3163}}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(at_tuning.diffuser_delay(i), diffusers[i]) << i;
    EXPECT_EQ(at_tuning.tank_delay(0, i), tank[0][i]) << i;
    EXPECT_EQ(at_tuning.tank_delay(1, i), tank[1][i]) << i;
  }
  EXPECT_FLOAT_EQ(at_tuning.excursion(), 16.0f);
  const PlateReverb at_48k(48000.0f);
  EXPECT_EQ(at_48k.diffuser_delay(0), 229u);
  EXPECT_EQ(at_48k.tank_delay(1, 1), 6801u);  // round(4217 * 48000 / 29761) = round(6801.4)
  EXPECT_NEAR(at_48k.excursion(), 25.806f, 1e-3f);
}

TEST(PlateReverb, DecayGainAndDiffusionFollowTheSize) {
  struct Case {
    float size;
    float decay;
    float diffusion;
  };
  const Case cases[] = {{0.0f, 0.1758f, 0.3258f}, {1.0f, 0.8404f, 0.5f}, {0.5f, 0.5771f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size);
    PlateReverb plate(48000.0f);
    const ReverbEngineGain gain = plate.update(c.size, 0.5f, 48000.0f);
    EXPECT_NEAR(plate.coefficients().decay, c.decay, 1e-4f);
    EXPECT_NEAR(plate.coefficients().diffusion, c.diffusion, 1e-4f);
    const float t = PlateReverb::decay_time(c.size);
    EXPECT_NEAR(gain.energy_root, std::sqrt(0.354f * t + 0.82f), 1e-6f);
    EXPECT_NEAR(gain.output_gain * gain.energy_root, 1.0f, 1e-6f);
  }
}

// Impulse response of one engine type through the Reverb unit (mix 1, width 1), left plus
// right.
std::vector<double> unit_impulse_response(ReverbType type, float size, float sample_rate,
                                          double seconds) {
  ReverbUnit unit(sample_rate);
  FxSettings s;
  s.reverb_type = to_byte(type);
  s.reverb_size = size;
  s.reverb_damp = 0.5f;
  s.reverb_width = 1.0f;
  s.reverb_mix = 1.0f;
  std::vector<double> out(static_cast<std::size_t>(seconds * sample_rate));
  for (std::size_t n = 0; n < out.size(); ++n) {
    const float x = n == 0 ? 1.0f : 0.0f;
    const StereoSample y = unit.process({x, x}, s);
    out[n] = static_cast<double>(y.left) + y.right;
  }
  return out;
}

TEST(ReverbEngines, LowBandDecayMatchesTheDecayTime) {
  // T is the 60 dB time at low frequencies, where the damping takes nothing away. For the
  // Plate, g = 10^(-0.60390586 / T) acts four times per round of the tank (decay and
  // cross-feed in each half), whose low band circulates in about 0.8 s: 60 dB in T again.
  // Measured below 250 Hz, fitted from -15 dB to -45 dB, past the diffusers' build-up.
  const float sr = 48000.0f;
  struct Case {
    ReverbType type;
    float size;
    double t60;
  };
  const Case cases[] = {
      {ReverbType::Room, 0.0f, 0.6052}, {ReverbType::Room, 0.5f, 1.2380},
      {ReverbType::Room, 1.0f, 10.684}, {ReverbType::Hall, 0.0f, 1.0},
      {ReverbType::Hall, 0.5f, 3.4641}, {ReverbType::Hall, 1.0f, 12.0},
      {ReverbType::Plate, 0.0f, 0.8},   {ReverbType::Plate, 0.5f, 2.5298},
      {ReverbType::Plate, 1.0f, 8.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << enum_name(c.type) << ", size " << c.size);
    const double formula = c.type == ReverbType::Room   ? RoomReverb::decay_time(c.size)
                           : c.type == ReverbType::Hall ? HallReverb::decay_time(c.size)
                                                        : PlateReverb::decay_time(c.size);
    EXPECT_NEAR(formula, c.t60, 1e-3 * c.t60);
    const std::vector<double> response = unit_impulse_response(c.type, c.size, sr, c.t60 + 0.5);
    const double measured =
        test::decay_time_60(test::low_passed(response, 250.0, sr), sr, -15.0, -45.0);
    EXPECT_NEAR(measured, c.t60, 0.15 * c.t60);
  }
}

TEST(ReverbEngines, TailsDecayToExactZeros) {
  const float sr = 48000.0f;
  for (const ReverbType type : {ReverbType::Room, ReverbType::Hall, ReverbType::Plate}) {
    SCOPED_TRACE(enum_name(type));
    ReverbUnit unit(sr);
    FxSettings s;
    s.reverb_type = to_byte(type);
    s.reverb_size = 0.0f;
    s.reverb_damp = 0.3f;
    s.reverb_width = 0.7f;
    s.reverb_mix = 1.0f;
    const auto limit = static_cast<std::size_t>(40.0f * sr);
    std::size_t zeros = 0;
    std::size_t n = 0;
    for (; n < limit && zeros < static_cast<std::size_t>(sr); ++n) {
      const float x = n < 64 ? 0.9f : 0.0f;
      const StereoSample y = unit.process({x, -x}, s);
      ASSERT_TRUE(y.left == 0.0f || std::isnormal(y.left)) << n;
      ASSERT_TRUE(y.right == 0.0f || std::isnormal(y.right)) << n;
      zeros = y.left == 0.0f && y.right == 0.0f ? zeros + 1 : 0;
    }
    EXPECT_EQ(zeros, static_cast<std::size_t>(sr)) << "still ringing after " << n << " samples";
  }
}

}  // namespace
}  // namespace sigwork

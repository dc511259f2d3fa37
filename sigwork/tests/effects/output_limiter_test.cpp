/*
 * Checks OutputLimiter with the flag of process_sample() off and on. Off, samples pass bit for bit
 * and leave no trace in the limiter. On, they come out window() - 1 calls late, held to k_ceiling
 * by a gain that recovers after a peak.
 */
#include "sigwork/effects/output_limiter.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace sigwork {
namespace {

// As floats, a NaN is unequal to itself and -0 equals 0, so == would miss or invent differences.
bool same_bits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Every kind of float the output can carry, including NaN payloads, infinities, signed zeros,
// subnormals and values far past full scale.
std::vector<float> awkward_samples() {
  std::vector<float> v = {0.0f,
                          -0.0f,
                          1.0f,
                          -1.0f,
                          0.8912509f,
                          4.0f,
                          1e30f,
                          -1e30f,
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::denorm_min(),
                          -std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(),
                          std::bit_cast<float>(0x7FC00001u),
                          std::bit_cast<float>(0xFFA00000u)};
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> wide(-8.0f, 8.0f);
  for (int n = 0; n < 2000; ++n) v.push_back(wide(rng));
  return v;
}

TEST(OutputLimiter, DisengagedPassesEverySampleBitExactly) {
  const float rates[] = {44100.0f,      48000.0f, 96000.0f, 8000.0f,
                         std::nanf(""), 0.0f,     -1.0f,    std::numeric_limits<float>::infinity()};
  const std::vector<float> samples = awkward_samples();
  for (const float rate : rates) {
    SCOPED_TRACE(rate);
    OutputLimiter limiter(rate);
    for (int pass = 0; pass < 2; ++pass) {  // as built, and after a reset
      for (std::size_t n = 0; n < samples.size(); ++n) {
        const StereoSample in{samples[n], samples[samples.size() - 1 - n]};
        const StereoSample out = limiter.process_sample(false, in);
        ASSERT_TRUE(same_bits(out.left, in.left) && same_bits(out.right, in.right)) << n;
      }
      limiter.reset();
    }
  }
}

TEST(OutputLimiter, DisengagedCallsLeaveTheStateUntouched) {
  OutputLimiter used(44100.0f);
  for (const float x : awkward_samples()) used.process_sample(false, {x, -x});
  OutputLimiter fresh(44100.0f);
  for (int n = 0; n < 3000; ++n) {
    // An amplitude of 1.5 is over the ceiling, so the gain is at work and a trace left by the
    // earlier NaNs or infinities would show.
    const float x = 1.5f * std::sin(0.01f * n);
    const StereoSample a = used.process_sample(true, {x, 0.5f * x});
    const StereoSample b = fresh.process_sample(true, {x, 0.5f * x});
    ASSERT_EQ(a, b) << n;
  }
}

TEST(OutputLimiter, WindowFollowsTheRate) {
  struct Case {
    float rate;
    std::size_t window;
  };
  // The window is about 5 ms: 0.005 * 44100 = 220.5 becomes 221. A rate too low for one sample,
  // negative or NaN gives a window of 1.
  const Case cases[] = {{44100.0f, 221},    {48000.0f, 240}, {96000.0f, 480},
                        {std::nanf(""), 1}, {100.0f, 1},     {-5.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(OutputLimiter(c.rate).window(), c.window);
  }
}

TEST(OutputLimiter, EngagedDelaysQuietSignalsByTheWindow) {
  OutputLimiter limiter(48000.0f);
  const std::size_t w = limiter.window();
  std::vector<float> in;
  std::vector<float> out;
  for (int n = 0; n < 4000; ++n) {
    const float x = 0.7f * std::sin(0.037f * n);
    in.push_back(x);
    out.push_back(limiter.process_sample(true, {x, -x}).left);
  }
  // A sample emerges on the call that completes its window: at 48000 Hz in[0] comes out as
  // out[239]. Exact equality also needs a gain of exactly 1 throughout this 0.7 sine.
  for (std::size_t n = w - 1; n < in.size(); ++n) ASSERT_EQ(out[n], in[n - (w - 1)]) << n;
}

TEST(OutputLimiter, EngagedHoldsAFullScalePeakAtTheCeiling) {
  OutputLimiter limiter(44100.0f);
  const std::size_t w = limiter.window();
  std::vector<float> out;
  for (int n = 0; n < 20000; ++n) {
    const float x = n == 100 ? 1.0f : 0.0f;
    out.push_back(limiter.process_sample(true, {x, x}).right);
  }
  // Put in at step 100, the peak leaves at 100 + 221 - 1 = 320, already scaled down.
  EXPECT_NEAR(out[100 + w - 1], OutputLimiter::k_ceiling, 1e-6f);
  for (const float y : out) EXPECT_LE(std::fabs(y), OutputLimiter::k_ceiling + 1e-6f);
  // Afterwards a quiet probe comes back toward unity with the 50 ms release.
  OutputLimiter probe(44100.0f);
  probe.process_sample(true, {2.0f, 0.0f});
  float last = 0.0f;
  // One second is twenty times the release, long enough for the reduction left by the 2.0 peak to
  // fade below the tolerance.
  for (int n = 0; n < 44100; ++n) last = probe.process_sample(true, {0.5f, 0.0f}).left;
  EXPECT_NEAR(last, 0.5f, 1e-4f);
}

TEST(OutputLimiter, OneSampleWindowScalesTheCurrentSample) {
  OutputLimiter limiter(100.0f);
  ASSERT_EQ(limiter.window(), 1u);
  const StereoSample out = limiter.process_sample(true, {2.0f, -1.0f});
  // Both channels share one gain, set by the louder: k_ceiling / 2 brings 2.0 to the ceiling and
  // -1.0 to minus half of it. With a window of 1 the result comes out in the same call.
  EXPECT_NEAR(out.left, OutputLimiter::k_ceiling, 1e-6f);
  EXPECT_NEAR(out.right, -OutputLimiter::k_ceiling / 2.0f, 1e-6f);
}

}  // namespace
}  // namespace sigwork
